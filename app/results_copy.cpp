/*
 * Copies listed files and folders from one open directory to another, looking names up relative to
 * the two descriptors, which stay the caller's to close. copy_run_files opens and checks the
 * single files first and keeps them open, then copies item by item; a folder item is opened only
 * when its turn comes. Both kinds end in copy_into, which fills a temporary file and renames it.
 * Errors travel up as text, with an empty optional for success, and the outer functions put the
 * file's name in front.
 */
#include "app/results_copy.hpp"

#include "base/results_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>

namespace velutra {

namespace {

std::string system_error(int error) { return std::strerror(error); }

// Writes all of `from` into `to`.
std::optional<std::string> copy_bytes(int from, int to) {
  std::unique_ptr<char[]> buffer(new char[1 << 20]);
  for (;;) {
    const ssize_t n = ::read(from, buffer.get(), 1 << 20);
    // A signal can interrupt the call before any byte is moved; that is no failure, so the read is
    // tried again, as is the write below.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return "cannot be read: " + system_error(errno);
    if (n == 0) return std::nullopt;
    // write may take fewer bytes than it is given. With n = 1000 and a first write of 600, done
    // becomes 600 and the next call offers the remaining 400.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, buffer.get() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return "cannot be written: " + system_error(errno);
      done += w;
    }
  }
}

// Copies the opened file `from` to `name` in `target_fd`, through a
// temporary file renamed into place.
std::optional<std::string> copy_into(int from, int target_fd, const std::string& name) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  std::string temporary;
  int to = -1;
  // Only a name that is already taken leads to another attempt; any other error would meet the
  // next name too and ends the copy at once.
  for (int attempt = 0; attempt < 100 && to < 0; ++attempt) {
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    // The cut keeps the temporary name within the usual limit of 255 bytes even for a long file
    // name: 1 + 200 + 1 + 16 digits is at most 218.
    temporary = "." + name.substr(0, 200) + "." + suffix;
    // O_EXCL makes the call fail when the name exists, so no file already there is opened or
    // emptied. The mode 0666 is narrowed by the process's umask.
    to = ::openat(target_fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (to < 0 && errno != EEXIST) return "cannot be written there: " + system_error(errno);
  }
  if (to < 0) return std::string("cannot be written there: no free temporary name");
  std::optional<std::string> failed = copy_bytes(from, to);
  // Some file systems report a failed write only at close, so its result counts as well, before
  // the rename. An earlier error is kept, being the first cause.
  if (::close(to) != 0 && !failed) failed = "cannot be written: " + system_error(errno);
  if (!failed && ::renameat(target_fd, temporary.c_str(), target_fd, name.c_str()) != 0) {
    failed = "cannot be put in place: " + system_error(errno);
  }
  // On failure the temporary file is removed; the old file under `name` has not been touched,
  // since the rename is the last step.
  if (failed) ::unlinkat(target_fd, temporary.c_str(), 0);
  return failed;
}

// The regular files of the open folder `folder` (a descriptor of its own is
// taken for the listing).
std::optional<std::vector<std::string>> regular_files_in(int folder, std::string& error) {
  // Opening "." gives a separate read position and a descriptor that closedir can close while
  // `folder` stays open for the fstatat calls.
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) {
    error = system_error(errno);
    return std::nullopt;
  }
  // On success the stream owns `listing` and closedir closes it; on failure it must be closed by
  // hand.
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    error = system_error(errno);
    ::close(listing);
    return std::nullopt;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    // Links are examined themselves rather than followed, so a link to a regular file is left out,
    // as are subfolders and entries that cannot be examined.
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
      names.push_back(name);
    }
  }
  ::closedir(dir);
  return names;
}

// Copies one level only. Files in the target folder that the source lacks stay there, and a
// failure part way leaves the files already copied in place.
std::optional<std::string> copy_folder(int from_fd, int target_fd, const CopyItem& item) {
  const int source = ::openat(from_fd, item.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (source < 0) return item.name + " is no longer in the results folder (" + system_error(errno) + ")";
  const UniqueFd source_fd(source);
  if (::mkdirat(target_fd, item.name.c_str(), 0777) != 0 && errno != EEXIST) {
    return item.name + " cannot be made there: " + system_error(errno);
  }
  // mkdirat also reports EEXIST when the name belongs to a file or a link; O_DIRECTORY and
  // O_NOFOLLOW turn those away here.
  const int target = ::openat(target_fd, item.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (target < 0) return item.name + " there is not a folder (" + system_error(errno) + ")";
  const UniqueFd target_folder(target);
  std::string error;
  const std::optional<std::vector<std::string>> names = regular_files_in(source, error);
  if (!names) return item.name + " cannot be read: " + error;
  for (const std::string& name : *names) {
    auto from = open_regular_at(source, name);
    if (auto* why = std::get_if<std::string>(&from)) return item.name + "/" + name + " cannot be read: " + *why;
    if (std::optional<std::string> failed = copy_into(std::get<OpenedFile>(from).fd.get(), target, name)) {
      return item.name + "/" + name + " " + *failed;
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> names_already_in(int target_fd, const std::vector<CopyItem>& items) {
  std::vector<std::string> present;
  for (const CopyItem& item : items) {
    struct stat info {};
    // Without following links, even a link that points nowhere counts as present.
    if (::fstatat(target_fd, item.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) present.push_back(item.name);
  }
  return present;
}

std::optional<std::string> copy_run_files(int from_fd, int target_fd, const std::vector<CopyItem>& items) {
  // Every file is checked before any is copied: a run whose files are not
  // all its own is not saved in part.
  std::vector<UniqueFd> opened;
  for (const CopyItem& item : items) {
    if (item.folder) {
      // The placeholder keeps opened[i] in step with items[i]: a file, a folder and a file give a
      // descriptor, -1 and a descriptor.
      opened.emplace_back(-1);
      continue;
    }
    auto file = open_regular_at(from_fd, item.name);
    if (auto* why = std::get_if<std::string>(&file)) {
      // The reason is compared as text, so this message depends on open_regular_at giving the
      // plain strerror wording for a missing file.
      if (*why == system_error(ENOENT)) return item.name + " is no longer in the results folder";
      return item.name + " cannot be read: " + *why;
    }
    OpenedFile& found = std::get<OpenedFile>(file);
    opened.push_back(std::move(found.fd));
    if (item.written && found.identity != *item.written) {
      return item.name + " has been replaced since this run (by a later run on a file of the same name)";
    }
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    const CopyItem& item = items[i];
    // A single file is copied from the descriptor that was checked above, so a file put under the
    // same name in the meantime is not picked up.
    std::optional<std::string> failed =
        item.folder ? copy_folder(from_fd, target_fd, item) : copy_into(opened[i].get(), target_fd, item.name);
    // copy_folder's messages already name the item, while copy_into's begin with the verb. The
    // first failure ends the copying; items before it remain copied.
    if (failed) return item.folder ? *failed : item.name + " " + *failed;
  }
  return std::nullopt;
}

}  // namespace velutra
