#include "engine/run_set.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

namespace velutra::engine {

using contract::RunFile;

namespace {

constexpr std::string_view kStagingPrefix = ".VTRun.";
// In a staging folder: the mark that its set is complete, listing what to
// keep and what to drop, and the place of an earlier run's folder of files
// while it is replaced.
constexpr const char* kCompleteMark = ".complete";
constexpr std::string_view kOldPrefix = ".old.";

std::string system_message(int error) { return std::strerror(error); }

// The staging folder being written, for the thread that answers SIGTERM.
struct Current {
  std::mutex lock;  // held while a set is put in place
  int results_fd = -1;
  std::string staging;
  // Set by a stopping signal: the staging folder is being removed while the
  // run may still write into it, so nothing of it may be put in place.
  bool stopped = false;
};
Current& current() {
  static Current c;
  return c;
}

// The results folder locked against other engines while a staging folder
// is made, a set is put in place or stopped runs are tidied: a lock on a
// descriptor of its own, so it is released when that is closed.
class FolderLock {
 public:
  explicit FolderLock(int results_fd) : fd_(::openat(results_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_) {
      while (::flock(fd_.get(), LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }

 private:
  UniqueFd fd_;  // closing it releases the lock
};

bool exists_at(int folder, const std::string& name, struct stat& st) {
  return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Removes the entry `name` of `folder` and, for a folder, everything in it,
// never following a link.
void remove_tree(int folder, const std::string& name) {
  struct stat st {};
  if (!exists_at(folder, name, st)) return;
  if (!S_ISDIR(st.st_mode)) {
    ::unlinkat(folder, name.c_str(), 0);
    return;
  }
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    if (DIR* dir = ::fdopendir(fd)) {
      std::vector<std::string> entries;
      while (const dirent* e = ::readdir(dir)) {
        const std::string entry = e->d_name;
        if (entry != "." && entry != "..") entries.push_back(entry);
      }
      for (const std::string& entry : entries) remove_tree(::dirfd(dir), entry);
      ::closedir(dir);
    } else {
      ::close(fd);
    }
  }
  ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
}

std::optional<std::string> write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return system_message(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

// Writes the new file `name` of `folder` from `produce`, through to the disk.
std::optional<std::string> write_new_file(int folder, const std::string& name, const Producer& produce) {
  UniqueFd fd(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd) return "cannot write " + name + ": " + system_message(errno);
  std::optional<std::string> failed;
  produce([&](std::string_view chunk) {
    if (!failed) failed = write_all(fd.get(), chunk);
  });
  if (!failed && ::fsync(fd.get()) != 0) failed = system_message(errno);
  const int fd_number = fd.release();
  if (::close(fd_number) != 0 && !failed) failed = system_message(errno);
  if (failed) return "cannot write " + name + ": " + *failed;
  return std::nullopt;
}

std::string random_suffix() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[8] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    const auto seed = static_cast<unsigned long>(::getpid()) ^ static_cast<unsigned long>(::time(nullptr));
    for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
  }
  std::string suffix;
  for (const unsigned char b : bytes) suffix += kLetters[b % (sizeof kLetters - 1)];
  return suffix;
}

// ---- The mark of a complete set ----
//
// One line per kind of file, in the order they are put in place:
// "keep WORD NAME" for a file of the set, "drop WORD NAME" for a file of
// that kind that an earlier run may have left and this one did not write.
struct MarkEntry {
  bool keep = false;
  bool folder = false;  // a folder of files (RunFile::tables)
  std::string name;
};

MarkEntry mark_entry(const contract::RunFileRule& rule, bool keep, std::string_view input_file) {
  return {keep, rule.folder, contract::run_file_name(rule.kind, input_file)};
}

std::string mark_text(const std::vector<MarkEntry>& entries) {
  std::string text;
  for (const MarkEntry& e : entries) {
    text += std::string(e.keep ? "keep " : "drop ") + (e.folder ? "folder " : "file ") + contract::escaped(e.name) + "\n";
  }
  return text;
}

std::optional<std::vector<MarkEntry>> read_mark(int staging) {
  UniqueFd fd(::openat(staging, kCompleteMark, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 64 * 1024) return std::nullopt;
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  if (::read(fd.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) return std::nullopt;
  std::vector<MarkEntry> entries;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) return std::nullopt;  // cut short: never complete
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    const bool keep = line.starts_with("keep ");
    if (!keep && !line.starts_with("drop ")) return std::nullopt;
    std::string_view rest = line.substr(5);
    const bool folder = rest.starts_with("folder ");
    if (!folder && !rest.starts_with("file ")) return std::nullopt;
    rest.remove_prefix(folder ? 7 : 5);
    auto name = contract::unescaped(rest);
    if (!name || name->empty() || name->find('/') != std::string::npos || *name == "." || *name == "..") {
      return std::nullopt;
    }
    entries.push_back({keep, folder, std::move(*name)});
  }
  return entries;
}

// Moves an earlier run's entry out of the results folder: a file is
// removed, a folder of files goes into the staging folder and with it.
// Anything of the other kind under that name is not the engine's, and is
// left alone.
std::optional<std::string> move_aside(int results, int staging, const MarkEntry& e) {
  const std::string& name = e.name;
  struct stat st {};
  if (!exists_at(results, name, st) || S_ISDIR(st.st_mode) != e.folder) return std::nullopt;
  if (!e.folder) {
    if (::unlinkat(results, name.c_str(), 0) != 0 && errno != ENOENT) return system_message(errno);
    return std::nullopt;
  }
  for (int n = 0;; ++n) {
    const std::string aside = std::string(kOldPrefix) + std::to_string(n);
    if (::renameat(results, name.c_str(), staging, aside.c_str()) == 0) return std::nullopt;
    if (errno != EEXIST && errno != ENOTEMPTY) return system_message(errno);
  }
}

// Puts the marked set in place: drops first, then each kept file, the
// summary last. Done again after a stop it finishes what is left, since each
// step checks what is still to do.
std::optional<std::string> apply_mark(int results, int staging, const std::vector<MarkEntry>& entries) {
  for (const MarkEntry& e : entries) {
    if (e.keep) continue;
    if (auto failed = move_aside(results, staging, e)) return "cannot remove " + e.name + ": " + *failed;
  }
  for (const MarkEntry& e : entries) {
    if (!e.keep) continue;
    struct stat staged {};
    if (!exists_at(staging, e.name, staged)) continue;  // already in place
    // A file replaces a file in one rename; a folder of files is moved
    // aside first.
    if (e.folder) {
      if (auto failed = move_aside(results, staging, e)) return "cannot replace " + e.name + ": " + *failed;
    }
    if (::renameat(staging, e.name.c_str(), results, e.name.c_str()) != 0) {
      return "cannot put " + e.name + " in place: " + system_message(errno);
    }
  }
  return std::nullopt;
}

}  // namespace

struct RunSet::Staging {
  UniqueFd fd;  // locked while this run lives
  std::string name;
  std::vector<RunFile> written;
  UniqueFd tables;
  bool committed = false;

  bool has(RunFile kind) const { return std::find(written.begin(), written.end(), kind) != written.end(); }
};

RunSet::RunSet(const ResultsFolder& folder, std::string_view input_file) : folder_(folder), stem_input_(input_file) {
  const FolderLock hold(folder.fd());
  auto staging = std::make_unique<Staging>();
  for (int attempt = 0; attempt < 100 && staging->name.empty(); ++attempt) {
    const std::string name = std::string(kStagingPrefix) + random_suffix();
    if (::mkdirat(folder.fd(), name.c_str(), 0700) == 0) {
      staging->name = name;
    } else if (errno != EEXIST) {
      problem_ = "cannot write in " + folder.path() + ": " + system_message(errno);
      return;
    }
  }
  staging->fd = UniqueFd(::openat(folder.fd(), staging->name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (staging->name.empty() || !staging->fd || ::flock(staging->fd.get(), LOCK_EX | LOCK_NB) != 0) {
    problem_ = "cannot write in " + folder.path() + ": " + system_message(errno);
    if (!staging->name.empty()) remove_tree(folder.fd(), staging->name);
    return;
  }
  {
    Current& c = current();
    const std::lock_guard<std::mutex> lock(c.lock);
    c.results_fd = folder.fd();
    c.staging = staging->name;
  }
  staging_ = std::move(staging);
}

RunSet::~RunSet() {
  if (!staging_ || staging_->committed) return;
  {
    Current& c = current();
    const std::lock_guard<std::mutex> lock(c.lock);
    if (c.staging == staging_->name) c.staging.clear();
  }
  staging_->tables = UniqueFd();
  remove_tree(folder_.fd(), staging_->name);
}

std::optional<std::string> RunSet::write(RunFile kind, const Producer& produce) {
  return write_fd(kind, [&produce](int fd) -> std::optional<std::string> {
    std::optional<std::string> failed;
    produce([&](std::string_view chunk) {
      if (!failed) failed = write_all(fd, chunk);
    });
    return failed;
  });
}

std::optional<std::string> RunSet::write_fd(RunFile kind,
                                            const std::function<std::optional<std::string>(int fd)>& write_to) {
  if (!staging_) return problem_;
  if (staging_->has(kind) || contract::rule_of(kind).folder) return "the run wrote " + contract::run_file_name(kind, stem_input_) + " twice";
  const std::string name = contract::run_file_name(kind, stem_input_);
  UniqueFd fd(::openat(staging_->fd.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd) return "cannot write " + name + ": " + system_message(errno);
  std::optional<std::string> failed = write_to(fd.get());
  if (!failed && ::fsync(fd.get()) != 0) failed = system_message(errno);
  const int fd_number = fd.release();
  if (::close(fd_number) != 0 && !failed) failed = system_message(errno);
  if (failed) return "cannot write " + name + ": " + *failed;
  staging_->written.push_back(kind);
  return std::nullopt;
}

std::string RunSet::path_for(RunFile kind) {
  if (!staging_) return {};
  return "/proc/self/fd/" + std::to_string(staging_->fd.get()) + "/" + contract::run_file_name(kind, stem_input_);
}

std::optional<std::string> RunSet::finish_path(RunFile kind) {
  if (!staging_) return problem_;
  const std::string name = contract::run_file_name(kind, stem_input_);
  if (staging_->has(kind)) return "the run wrote " + name + " twice";
  UniqueFd fd(::openat(staging_->fd.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0) return "cannot write " + name + ": " + system_message(errno);
  if (!S_ISREG(st.st_mode)) return "cannot write " + name + ": it is not a regular file";
  if (::fsync(fd.get()) != 0) return "cannot write " + name + ": " + system_message(errno);
  staging_->written.push_back(kind);
  return std::nullopt;
}

std::optional<std::string> RunSet::write_in(RunFile kind, std::string_view name, const Producer& produce) {
  if (!staging_) return problem_;
  const std::string entry(name);
  if (!contract::rule_of(kind).folder) return "cannot write " + entry + ": " + contract::run_file_name(kind, stem_input_) + " is a file";
  if (entry.empty() || entry.find('/') != std::string::npos || entry == "." || entry == ".." || entry.front() == '.') {
    return "cannot write " + entry + ": it is not a plain file name";
  }
  const std::string folder_name = contract::run_file_name(kind, stem_input_);
  if (!staging_->has(kind)) {
    if (::mkdirat(staging_->fd.get(), folder_name.c_str(), 0777) != 0) {
      return "cannot write " + folder_name + ": " + system_message(errno);
    }
    staging_->tables = UniqueFd(::openat(staging_->fd.get(), folder_name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!staging_->tables) return "cannot write " + folder_name + ": " + system_message(errno);
    staging_->written.push_back(kind);
  }
  if (auto failed = write_new_file(staging_->tables.get(), entry, produce)) return folder_name + "/: " + *failed;
  return std::nullopt;
}

std::variant<RunSet::Committed, std::string> RunSet::commit() {
  if (!staging_) return problem_;
  if (!staging_->has(RunFile::summary)) return std::string("the run has no summary to put in place");
  std::vector<MarkEntry> entries;
  for (const contract::RunFileRule& rule : contract::run_files) {
    entries.push_back(mark_entry(rule, staging_->has(rule.kind), stem_input_));
    // Something else under a name of the set is the user's: it is kept, and
    // so is the earlier run's set.
    struct stat st {};
    if (entries.back().keep && exists_at(folder_.fd(), entries.back().name, st) && S_ISDIR(st.st_mode) != rule.folder) {
      return "cannot write " + folder_.path() + "/" + entries.back().name + ": " + (rule.folder ? "a file" : "a folder") +
             " of that name is in the way";
    }
  }
  if (staging_->tables && ::fsync(staging_->tables.get()) != 0) return "cannot write in " + folder_.path() + ": " + system_message(errno);
  staging_->tables = UniqueFd();
  // A stopping signal removes the staging folder while this run may still
  // write into it; from here on it waits, and once it has come no mark is
  // written, so a half-removed folder is never put in place.
  Current& c = current();
  const std::lock_guard<std::mutex> lock(c.lock);
  if (c.stopped) return std::string("the run was stopped");
  // The mark goes to the disk with everything it names before any file
  // moves: from here on the set is finished, by this run or the next.
  if (auto failed = write_new_file(staging_->fd.get(), kCompleteMark,
                                   [&entries](const ChunkSink& sink) { sink(mark_text(entries)); })) {
    return *failed;
  }
  if (::fsync(staging_->fd.get()) != 0) return "cannot write in " + folder_.path() + ": " + system_message(errno);

  Committed done;
  {
    const FolderLock hold(folder_.fd());
    if (auto failed = apply_mark(folder_.fd(), staging_->fd.get(), entries)) return *failed;
    ::fsync(folder_.fd());
    staging_->committed = true;
    if (c.staging == staging_->name) c.staging.clear();
    for (const contract::RunFileRule& rule : contract::run_files) {
      if (!staging_->has(rule.kind)) continue;
      const std::string name = contract::run_file_name(rule.kind, stem_input_);
      if (const auto id = folder_.identity(name)) done.files.push_back({rule.kind, name, *id});
    }
    remove_tree(folder_.fd(), staging_->name);
  }
  done.folder = folder_.reported();
  return done;
}

void tidy_stopped_runs(const ResultsFolder& folder) {
  const FolderLock hold(folder.fd());
  const int copy = ::dup(folder.fd());
  DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
  if (!dir) {
    if (copy >= 0) ::close(copy);
    return;
  }
  struct Stopped {
    std::string name;
    long long marked_ns;  // when it was marked complete; -1 for never
  };
  std::vector<Stopped> stopped;
  const auto now = ::time(nullptr);
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    // Earlier builds wrote each file under a temporary name of this form; one
    // an hour old is left by a stopped run.
    struct stat st {};
    if (name.starts_with(".VTSummary.") && exists_at(folder.fd(), name, st) && S_ISREG(st.st_mode) &&
        now - st.st_mtime > 3600) {
      ::unlinkat(folder.fd(), name.c_str(), 0);
      continue;
    }
    if (!name.starts_with(kStagingPrefix)) continue;
    UniqueFd staging(::openat(folder.fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // A staging folder whose lock is held belongs to a run still going.
    if (!staging || ::flock(staging.get(), LOCK_EX | LOCK_NB) != 0) continue;
    struct stat mark {};
    const bool marked = exists_at(staging.get(), kCompleteMark, mark);
    stopped.push_back({name, marked ? identity_of(mark).changed_ns : -1});
  }
  ::closedir(dir);
  // Finished in the order they were marked, so the newest set ends in place.
  std::sort(stopped.begin(), stopped.end(), [](const Stopped& a, const Stopped& b) { return a.marked_ns < b.marked_ns; });
  for (const Stopped& s : stopped) {
    UniqueFd staging(::openat(folder.fd(), s.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!staging || ::flock(staging.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (s.marked_ns >= 0) {
      if (const auto entries = read_mark(staging.get())) apply_mark(folder.fd(), staging.get(), *entries);
    }
    remove_tree(folder.fd(), s.name);
  }
}

void remove_staging_on_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, s);
  // Blocked here and so in every thread started later; the one thread below
  // takes them.
  if (::pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return;
  std::thread([signals] {
    int received = 0;
    while (::sigwait(&signals, &received) != 0) {
    }
    {
      Current& c = current();
      // Waits for a set being put in place: it is finished, never half-moved.
      const std::lock_guard<std::mutex> lock(c.lock);
      c.stopped = true;
      if (!c.staging.empty()) remove_tree(c.results_fd, c.staging);
    }
    std::signal(received, SIG_DFL);
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, received);
    ::pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
    ::raise(received);
    ::_exit(128 + received);
  }).detach();
}

}  // namespace velutra::engine
