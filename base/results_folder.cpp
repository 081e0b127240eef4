/*
 * Finds, opens and checks the folder that takes the results, and hands it out as an open
 * descriptor. ResultsFolder::open tries the folder of the executables first and falls back to the
 * user's data folder; both routes, and ResultsFolder::at, go through own_folder, which calls
 * open_folder_safely and then checks owner and mode. open_folder_safely keeps its state in a Walk,
 * and step takes one component at a time from it until none is left. Failures travel back as text
 * in the variant or optional returned, so errno has to be read before another call can change it.
 */
#include "base/results_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace velutra {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this test a self-assignment would close the descriptor and then keep its stale number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

contract::FileIdentity identity_of(const struct stat& st) {
  contract::FileIdentity id;
  id.device = static_cast<unsigned long long>(st.st_dev);
  id.inode = static_cast<unsigned long long>(st.st_ino);
  // A folder's st_size depends on the file system and its entries, so folders report 0 and size
  // tells only other entries apart.
  id.size = S_ISDIR(st.st_mode) ? 0 : static_cast<unsigned long long>(st.st_size);
  // Status-change time rather than modification time, since a program can set the latter at will.
  // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
  id.changed_ns = static_cast<long long>(st.st_ctim.tv_sec) * 1'000'000'000LL + st.st_ctim.tv_nsec;
  return id;
}

std::variant<OpenedFile, std::string> open_regular_at(int folder_fd, std::string_view name) {
  const std::string entry(name);
  // A slash would let openat leave the folder, and an absolute name would ignore folder_fd
  // altogether. "." and ".." get past this test but fail the regular-file test below.
  if (entry.empty() || entry.find('/') != std::string::npos) return std::string("it is not a file name");
  // Without blocking: a FIFO put in its place would hold the open until a
  // writer came.
  UniqueFd fd(::openat(folder_fd, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) {
    // Saved at once, because building the strings below may change errno.
    const int error = errno;
    return error == ELOOP ? std::string("it is a symbolic link") : std::string(std::strerror(error));
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::string(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return std::string("it is not a regular file");
  // O_NONBLOCK was wanted only for the open; it is cleared once the file is known to be regular,
  // so the caller gets an ordinary blocking descriptor.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return std::string(std::strerror(errno));
  return OpenedFile{std::move(fd), identity_of(st)};
}

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// More links than this on one path is a loop.
constexpr int kMostLinks = 40;

std::string system_message(int error) { return std::strerror(error); }

bool trusted_owner(uid_t owner) { return owner == ::geteuid() || owner == 0; }

// Why a folder on the way cannot be trusted, or nothing when it can.
std::optional<std::string> untrusted(const struct stat& st) {
  if (!trusted_owner(st.st_uid)) return std::string("it belongs to another user");
  // With the sticky bit, users who can write the folder still cannot rename or remove each other's
  // entries. So mode 1777, as /tmp usually has, passes and 0777 is refused.
  if ((st.st_mode & S_IWOTH) && !(st.st_mode & S_ISVTX)) return std::string("others can write it");
  return std::nullopt;
}

// The components of `path`, empty ones and "." left out.
std::vector<std::string> components_of(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The bound includes path.size() so that the last component is handled too; the step past its
  // end then stops the loop. "/a/./b//c" gives a, b, c.
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = slash + 1;
  }
  return parts;
}

// The walk: a stack of opened, trusted folders from the root down, and the
// components still to go, nearest first.
struct Walk {
  // The root stays at the bottom, and shown holds one name for each folder above it, so the two
  // are pushed and popped together.
  std::vector<UniqueFd> folders;
  std::vector<std::string> shown;  // the path walked so far, for messages
  std::vector<std::string> todo;   // reversed: the next component is at the back
  int links = 0;

  std::string where() const {
    std::string path;
    for (const std::string& part : shown) path += "/" + part;
    return path.empty() ? "/" : path;
  }
  void push_path(const std::string& path) {
    const std::vector<std::string> parts = components_of(path);
    todo.insert(todo.end(), parts.rbegin(), parts.rend());
  }
};

std::optional<std::string> open_root(Walk& walk) {
  walk.folders.clear();
  walk.shown.clear();
  UniqueFd root(::open("/", kFolderFlags));
  struct stat st {};
  if (!root || ::fstat(root.get(), &st) != 0) return "cannot open /: " + system_message(errno);
  if (auto why = untrusted(st)) return "cannot use /: " + *why;
  walk.folders.push_back(std::move(root));
  return std::nullopt;
}

// Takes one component: a folder is opened and judged, a trusted link is
// replaced by its target, ".." steps back up.
std::optional<std::string> step(Walk& walk, bool create) {
  const std::string part = walk.todo.back();
  walk.todo.pop_back();
  if (part == "..") {
    // At the root ".." changes nothing, as in the system's own path lookup. Elsewhere the parent
    // is the descriptor already on the stack, so it needs no new open or check.
    if (walk.folders.size() > 1) {
      walk.folders.pop_back();
      walk.shown.pop_back();
    }
    return std::nullopt;
  }
  const int parent = walk.folders.back().get();
  const std::string here = walk.where() == "/" ? "/" + part : walk.where() + "/" + part;
  struct stat st {};
  if (::fstatat(parent, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT || !create) return "cannot use " + here + ": " + system_message(errno);
    // EEXIST is accepted because another process may have made the entry since the look above; the
    // second fstatat then judges whatever is there.
    if (::mkdirat(parent, part.c_str(), 0700) != 0 && errno != EEXIST) {
      return "cannot create " + here + ": " + system_message(errno);
    }
    if (::fstatat(parent, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      return "cannot use " + here + ": " + system_message(errno);
    }
  }
  if (S_ISLNK(st.st_mode)) {
    if (!trusted_owner(st.st_uid)) return "cannot use " + here + ": it is a symbolic link of another user's";
    // Counted over the whole walk, so the 41st link is refused wherever it lies.
    if (++walk.links > kMostLinks) return "cannot use " + here + ": " + system_message(ELOOP);
    std::vector<char> target(4096);
    const ssize_t n = ::readlinkat(parent, part.c_str(), target.data(), target.size());
    // readlinkat cuts a long target without an error and adds no terminating zero, so a completely
    // filled buffer may be a cut one. The longest target accepted is 4095 bytes.
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
      return "cannot use " + here + ": " + system_message(n < 0 ? errno : ENAMETOOLONG);
    }
    const std::string to(target.data(), static_cast<std::size_t>(n));
    if (!to.empty() && to.front() == '/') {
      if (auto failed = open_root(walk)) return failed;
    }
    // The folder stack is left as it is for a relative target, which therefore starts from the
    // folder holding the link. In /home/u a link to "../y" steps back to /home and then enters y.
    walk.push_path(to);
    return std::nullopt;
  }
  // O_NOFOLLOW makes this fail if the entry became a link after fstatat saw a folder.
  UniqueFd opened(::openat(parent, part.c_str(), kFolderFlags));
  if (!opened) {
    const int error = errno;
    return "cannot use " + here + ": " +
           (error == ENOTDIR || error == ELOOP ? std::string("it is not a folder") : system_message(error));
  }
  // Judged on what was opened, so nothing put in its place since counts.
  if (::fstat(opened.get(), &st) != 0) return "cannot use " + here + ": " + system_message(errno);
  if (auto why = untrusted(st)) return "cannot use " + here + ": " + *why;
  walk.folders.push_back(std::move(opened));
  walk.shown.push_back(part);
  return std::nullopt;
}

bool under(const std::string& path, std::string_view tree) {
  // Needs a slash right after the prefix, so "/usrx" is not under "/usr", and neither is "/usr"
  // itself.
  return path.size() > tree.size() && path.compare(0, tree.size(), tree) == 0 && path[tree.size()] == '/';
}

std::string joined(const std::string& folder, std::string_view name) {
  std::string path = folder == "/" ? std::string() : folder;
  path += '/';
  path += name;
  return path;
}

// Opens (making it when missing) the folder `name` in `parent`, which is to
// be the user's own: owned by the user, open to its owner, made private when
// others could read or write it.
std::variant<UniqueFd, std::string> own_folder(const std::string& parent_path, const std::string& name,
                                               std::string* note) {
  const std::string path = joined(parent_path, name);
  auto opened = open_folder_safely(path, true);
  if (auto* failed = std::get_if<std::string>(&opened)) return *failed;
  UniqueFd fd = std::move(std::get<UniqueFd>(opened));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return "cannot use " + path + ": " + system_message(errno);
  // Stricter than the walk, which also accepts folders of root's.
  if (st.st_uid != ::geteuid()) return "cannot use " + path + ": it belongs to another user";
  if ((st.st_mode & S_IRWXU) != S_IRWXU) return "cannot use " + path + ": its owner cannot write it";
  if (st.st_mode & (S_IRWXG | S_IRWXO)) {
    // Changed through the descriptor, so it applies to the very folder checked above. A folder of
    // mode 0755 becomes 0700 and the note reports 0755.
    if (::fchmod(fd.get(), 0700) != 0) return "cannot make " + path + " private: " + system_message(errno);
    if (note) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
      *note += (note->empty() ? "" : "\n") + std::string("made ") + path + " private (0700): it was " + mode +
               ", open to others";
    }
  }
  return fd;
}

}  // namespace

std::variant<UniqueFd, std::string> open_folder_safely(const std::string& path, bool create) {
  if (path.empty() || path.front() != '/') return "cannot use " + path + ": it is not an absolute path";
  Walk walk;
  if (auto failed = open_root(walk)) return *failed;
  walk.push_path(path);
  while (!walk.todo.empty()) {
    if (auto failed = step(walk, create)) return *failed;
  }
  // The stack still holds at least the root, so back() is valid, and the path "/" yields the root
  // itself. The other descriptors close with the walk.
  return std::move(walk.folders.back());
}

std::variant<ResultsFolder, std::string> ResultsFolder::open(const std::string& executable_folder,
                                                             const std::string& data_home, std::string* note) {
  const std::string results(contract::results_folder_name);
  // Why the first place was refused. It reaches the caller only if the data folder fails as well;
  // otherwise it is dropped.
  std::string beside_problem;
  if (executable_folder.empty() || executable_folder.front() != '/') {
    beside_problem = "the folder of the executables is not known";
  } else if (under(executable_folder, "/usr") && !under(executable_folder, "/usr/local")) {
    beside_problem = executable_folder + " belongs to the system";
  } else {
    auto exe = open_folder_safely(executable_folder, false);
    if (auto* failed = std::get_if<std::string>(&exe)) {
      // Made relative to the folder just opened. An existing entry is no failure here, since
      // own_folder opens and judges it next.
      beside_problem = *failed;
    } else if (::mkdirat(std::get<UniqueFd>(exe).get(), results.c_str(), 0700) != 0 && errno != EEXIST) {
      beside_problem = "cannot create " + joined(executable_folder, results) + ": " + system_message(errno);
    } else {
      auto own = own_folder(executable_folder, results, note);
      if (auto* fd = std::get_if<UniqueFd>(&own)) {
        return ResultsFolder(std::move(*fd), joined(executable_folder, results), true);
      }
      beside_problem = std::get<std::string>(own);
    }
  }

  if (data_home.empty() || data_home.front() != '/') return beside_problem + ", and the user has no data folder";
  // Makes a missing data folder; the descriptor is dropped, as own_folder walks the path again
  // from the root.
  if (auto home = open_folder_safely(data_home, true); std::holds_alternative<std::string>(home)) {
    return beside_problem + "; " + std::get<std::string>(home);
  }
  const std::string parent = joined(data_home, contract::data_folder_name);
  // The enclosing folder comes first, so it is already the user's own and private before the
  // results folder is made in it.
  if (auto made = own_folder(data_home, std::string(contract::data_folder_name), note);
      std::holds_alternative<std::string>(made)) {
    return beside_problem + "; " + std::get<std::string>(made);
  }
  auto own = own_folder(parent, results, note);
  if (auto* failed = std::get_if<std::string>(&own)) return beside_problem + "; " + *failed;
  return ResultsFolder(std::move(std::get<UniqueFd>(own)), joined(parent, results), false);
}

std::variant<ResultsFolder, std::string> ResultsFolder::open(const std::string& executable_folder,
                                                             std::string* note) {
  return open(executable_folder, contract::user_data_home(), note);
}

std::variant<ResultsFolder, std::string> ResultsFolder::at(const std::string& path, std::string* note) {
  const std::size_t slash = path.find_last_of('/');
  // A trailing slash leaves no last name to split off, so "/data/out/" is refused. "/data/out"
  // splits into "/data" and "out", and "/out" into "/" and "out".
  if (path.empty() || path.front() != '/' || slash + 1 == path.size()) {
    return "cannot use " + path + ": it is not an absolute path to a folder";
  }
  const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  auto own = own_folder(parent, path.substr(slash + 1), note);
  if (auto* failed = std::get_if<std::string>(&own)) return *failed;
  return ResultsFolder(std::move(std::get<UniqueFd>(own)), path, false);
}

contract::ReportedFolder ResultsFolder::reported() const {
  contract::ReportedFolder folder;
  folder.path = path_;
  struct stat st {};
  // If fstat fails, the path is still reported and device and inode keep their initial values.
  if (::fstat(fd_.get(), &st) == 0) {
    folder.device = static_cast<unsigned long long>(st.st_dev);
    folder.inode = static_cast<unsigned long long>(st.st_ino);
  }
  return folder;
}

std::optional<contract::FileIdentity> ResultsFolder::identity(std::string_view name) const {
  const std::string entry(name);
  struct stat st {};
  // Any failure gives nothing, not only a missing entry. For a link, the identity is that of the
  // link itself.
  if (::fstatat(fd_.get(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return identity_of(st);
}

std::variant<UniqueFd, std::string> ResultsFolder::open_subfolder(std::string_view name) const {
  const std::string entry(name);
  // "." and ".." would open this folder or its parent instead of a subfolder.
  if (entry.empty() || entry.find('/') != std::string::npos || entry == "." || entry == "..") {
    return std::string("it is not a folder name");
  }
  UniqueFd fd(::openat(fd_.get(), entry.c_str(), kFolderFlags));
  if (!fd) {
    const int error = errno;
    return error == ENOTDIR || error == ELOOP ? std::string("it is not a folder") : system_message(error);
  }
  return fd;
}

}  // namespace velutra
