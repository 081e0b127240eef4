// Copies the files of one run out of the results folder into a folder the
// user chose, each checked to be the file the run wrote.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/contract.hpp"

namespace velutra {

// One file of a run, or one folder of files (the CSV tables), as named in
// the results folder, with what identified it when the run wrote it (none
// for a folder or for a file an engine did not report).
struct CopyItem {
  std::string name;
  bool folder = false;
  std::optional<contract::FileIdentity> written;
};

// The names of `items` that `target_fd`, an open folder, already holds.
std::vector<std::string> names_already_in(int target_fd, const std::vector<CopyItem>& items);

// Copies every item from the open folder `from_fd` into the open folder
// `target_fd`, replacing files of the same name; the files of a folder item
// go into a folder of the same name, made when missing. Each file is first
// checked (a regular file, not a link, the one the run wrote), then written
// under a temporary name and renamed over the old one, so a copy that fails
// leaves what was there whole. Gives one line saying which file failed and
// why, or nothing.
std::optional<std::string> copy_run_files(int from_fd, int target_fd, const std::vector<CopyItem>& items);

}  // namespace velutra
