// The results folder of the running user, opened once and used through its
// descriptor.
//
// The folder is found by the rule of the contract (VLT_Results beside the
// executables when the user can have it there, else VelutraDesk/VLT_Results
// in the user's data folder) and opened by walking its path one component at
// a time from the root, never following a link but one of the user's own or
// root's, and refusing a folder on the way that another user owns or that
// others may write without the sticky bit. Every create, write, rename and
// read of a run is then made relative to the descriptor, so nobody can swap
// the folder, or a folder above it, for a link while the run goes on.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "base/contract.hpp"

namespace velutra {

// A file descriptor that is closed with its owner.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  ~UniqueFd();
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

// What identifies an opened file or folder, from fstat.
contract::FileIdentity identity_of(const struct stat& st);

// Opens the regular file `name` of the open folder `folder_fd` for reading:
// never through a link, never blocking on a FIFO or a device, judged on the
// opened descriptor. Gives the descriptor (blocking again) and its identity,
// or one line saying why not ("it is not a regular file", "it is a symbolic
// link", the system's message).
struct OpenedFile {
  UniqueFd fd;
  contract::FileIdentity identity;
};
std::variant<OpenedFile, std::string> open_regular_at(int folder_fd, std::string_view name);

// Opens the folder at the absolute `path`, one component at a time from
// "/": each component must be a folder owned by the running user or root
// that others cannot write (unless its sticky bit is set); a symbolic link
// is followed only when the user or root owns it. With `create`, missing
// folders are made, open to the user alone. Gives the descriptor, or one
// line saying which component was refused and why.
std::variant<UniqueFd, std::string> open_folder_safely(const std::string& path, bool create);

class ResultsFolder {
 public:
  // Finds, opens and checks the results folder (making it as needed), with
  // `data_home` as the user's data folder. A folder of the user's own that
  // others can read or write is made private (0700) first, and `note`, when
  // given, receives one line saying so. Gives the folder or one line saying
  // why no folder can take the results.
  static std::variant<ResultsFolder, std::string> open(const std::string& executable_folder,
                                                       const std::string& data_home,
                                                       std::string* note = nullptr);
  // The same with the data folder of the running user.
  static std::variant<ResultsFolder, std::string> open(const std::string& executable_folder,
                                                       std::string* note = nullptr);

  // The folder at `path` itself, made when missing, with the same checks:
  // for tests, benchmarks and callers that were given a folder.
  static std::variant<ResultsFolder, std::string> at(const std::string& path, std::string* note = nullptr);

  int fd() const { return fd_.get(); }
  // The path it was found at, for messages and the report lines only: the
  // files are reached through `fd()`.
  const std::string& path() const { return path_; }
  bool beside_executables() const { return beside_executables_; }
  contract::ReportedFolder reported() const;

  // The identity of the entry `name` (a link is not followed), or nothing
  // when there is none.
  std::optional<contract::FileIdentity> identity(std::string_view name) const;

  // Opens the regular file `name` of the folder, as open_regular_at.
  using OpenedFile = velutra::OpenedFile;
  std::variant<OpenedFile, std::string> open_regular(std::string_view name) const {
    return open_regular_at(fd_.get(), name);
  }

  // Opens the folder `name` of the folder (not through a link).
  std::variant<UniqueFd, std::string> open_subfolder(std::string_view name) const;

 private:
  ResultsFolder(UniqueFd fd, std::string path, bool beside) : fd_(std::move(fd)), path_(std::move(path)), beside_executables_(beside) {}
  UniqueFd fd_;
  std::string path_;
  bool beside_executables_ = false;
};

}  // namespace velutra
