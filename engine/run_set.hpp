// The files of one run, written as one set.
//
// Every file is first written into a staging folder of the run's own inside
// the results folder (".VTRun.XXXXXX"), under its final name. When all are
// written, `commit` marks the staging folder as complete and moves each file
// into the results folder, the summary last, then removes the staging
// folder. A run stopped before the mark leaves the earlier run's set whole;
// one stopped by SIGTERM removes its staging folder; what a SIGKILL leaves is
// tidied by the next run (`tidy_stopped_runs`): an unmarked staging folder is
// removed, a marked one is moved into place, so the set left is wholly the
// old run's or wholly the new one's.
//
// Two engines of one user that commit at the same moment take turns (a lock
// on the results folder), so their files never mix either.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/contract.hpp"
#include "base/results_folder.hpp"

namespace velutra::engine {

// Takes each piece of a file as it is made, so a large file is never held
// whole in memory.
using ChunkSink = std::function<void(std::string_view)>;
using Producer = std::function<void(const ChunkSink&)>;

class RunSet {
 public:
  // A staging folder for the run on `input_file` in `folder`. Check `problem`
  // before writing.
  RunSet(const ResultsFolder& folder, std::string_view input_file);
  // A set not committed is removed with its staging folder.
  ~RunSet();
  RunSet(const RunSet&) = delete;
  RunSet& operator=(const RunSet&) = delete;

  // Why the staging folder could not be made; empty when it was.
  const std::string& problem() const { return problem_; }

  // Writes the file `kind` of the set from the pieces `produce` hands on.
  // Returns the message of what failed, or nothing.
  std::optional<std::string> write(contract::RunFile kind, const Producer& produce);

  // Writes through a descriptor of the staged file, for libraries that write
  // to a file themselves: `write_to` is given a descriptor open for writing
  // and returns the message of what failed, or nothing.
  std::optional<std::string> write_fd(contract::RunFile kind,
                                      const std::function<std::optional<std::string>(int fd)>& write_to);

  // The path at which the staged file `kind` can be written by a library that
  // only takes a path (reached through this process's descriptor of the
  // staging folder, /proc/self/fd/N/NAME, never by the results folder's own
  // path). `finish_path` then checks it and makes it part of the set.
  std::string path_for(contract::RunFile kind);
  std::optional<std::string> finish_path(contract::RunFile kind);

  // Writes the file `name` (a plain name, no folder) into the folder of
  // files `kind` (RunFile::tables).
  std::optional<std::string> write_in(contract::RunFile kind, std::string_view name, const Producer& produce);

  // Puts the set in place, the summary last, and gives what was written, in
  // that order, for the report lines; or the message of what failed (the
  // earlier run's set then stays whole).
  struct Committed {
    contract::ReportedFolder folder;
    std::vector<contract::WrittenFile> files;
  };
  std::variant<Committed, std::string> commit();

 private:
  struct Staging;
  const ResultsFolder& folder_;
  std::string stem_input_;
  std::string problem_;
  std::unique_ptr<Staging> staging_;
};

// Finishes or removes what runs stopped by a signal left in `folder`: a
// staging folder whose run is gone (its lock is free) is moved into place
// when it was marked complete, else removed. A running engine's staging
// folder is left alone.
void tidy_stopped_runs(const ResultsFolder& folder);

// Makes SIGTERM, SIGINT and SIGHUP remove the staging folder of the set
// being written before the engine ends (the status of an end by that
// signal); a set being moved into place is finished first. Call once, before
// any thread starts.
void remove_staging_on_signals();

}  // namespace velutra::engine
