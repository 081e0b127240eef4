// The files of the newest run the results pane shows: what the pane's menu
// opens and saves.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/contract.hpp"
#include "base/results_folder.hpp"

namespace velutra {

struct ShownRun {
  // The results folder, opened once: the window reads and copies the run's
  // files through its descriptor.
  std::shared_ptr<const ResultsFolder> results;
  // Its path, for messages and for the desktop's application.
  std::string folder;
  // Each file as it was when the run ended: as the engine reported it, or,
  // for an engine that does not report, as found under its name.
  std::vector<contract::WrittenFile> files;

  const contract::WrittenFile* file(contract::RunFile kind) const {
    for (const contract::WrittenFile& f : files) {
      if (f.kind == kind) return &f;
    }
    return nullptr;
  }
};

}  // namespace velutra

namespace velutra {

// The summary of a run, taken hold of as soon as the engine has ended: the
// opened file, whatever later replaces it under its name, or why it cannot
// be shown.
struct TakenSummary {
  enum class State {
    opened,   // `fd` is the summary, checked to be this run's
    missing,  // nothing to show; the console says so, as for an engine of old
    refused,  // not shown: `refusal` says why, in a box
  };
  State state = State::missing;
  std::string path;     // the summary's path, for the console and the notes
  bool something_there = false;  // whether anything is at `path`
  std::string error;    // what failed when it could not be opened
  std::string refusal;  // why it is not shown, for the box
  ShownRun run;         // the run's files, when opened

  TakenSummary() = default;
  TakenSummary(TakenSummary&& other) noexcept;
  TakenSummary& operator=(TakenSummary&& other) noexcept;
  ~TakenSummary();
  int fd() const { return fd_; }
  void hold(int fd);

 private:
  int fd_ = -1;
};

}  // namespace velutra
