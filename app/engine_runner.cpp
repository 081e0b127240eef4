#include "app/engine_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#include "app/engine_group.hpp"
#include "base/utf8.hpp"

namespace velutra {

// ---- StreamTail ----

void StreamTail::append(const char* bytes, std::size_t n) {
  total_ += n;
  if (n >= kKept) {
    bytes_.assign(bytes + (n - kKept), kKept);
    return;
  }
  // Grows to twice what is kept before dropping the front, so each byte is
  // moved at most once more.
  if (bytes_.size() + n > 2 * kKept) bytes_.erase(0, bytes_.size() - (kKept - n));
  bytes_.append(bytes, n);
}

std::string_view StreamTail::view() const {
  std::string_view all(bytes_);
  return all.size() > kKept ? all.substr(all.size() - kKept) : all;
}

// ---- ProgressLines ----

namespace {

std::optional<double> progress_fraction(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  constexpr std::string_view kWord = "progress ";
  if (line.substr(0, kWord.size()) != kWord) return std::nullopt;
  line.remove_prefix(kWord.size());
  double value = 0;
  // from_chars reads the C locale's form whatever the process's locale is.
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value,
                                            std::chars_format::fixed);
  if (error != std::errc() || end != line.data() + line.size()) return std::nullopt;
  if (!(value >= 0.0 && value <= 1.0)) return std::nullopt;
  return value;
}

}  // namespace

const contract::WrittenFile* EngineReport::file(contract::RunFile kind) const {
  for (const contract::WrittenFile& f : files) {
    if (f.kind == kind) return &f;
  }
  return nullptr;
}

void ProgressLines::take(std::string_view line) {
  if (const std::optional<double> f = progress_fraction(line)) {
    if (!furthest_ || *f > *furthest_) furthest_ = f;
  } else if (std::optional<contract::ReportedFolder> folder = contract::parse_folder_report(line)) {
    // A folder line begins the report of a set: what came before is not
    // this set's.
    report_.folder = std::move(folder);
    report_.files.clear();
  } else if (std::optional<contract::WrittenFile> file = contract::parse_wrote_report(line)) {
    if (report_.folder) report_.files.push_back(std::move(*file));
  }
}

void ProgressLines::feed(const char* bytes, std::size_t n) {
  const char* end = bytes + n;
  while (bytes < end) {
    const char* lf = static_cast<const char*>(std::memchr(bytes, '\n', static_cast<std::size_t>(end - bytes)));
    const char* stop = lf ? lf : end;
    if (!skipping_) {
      const std::size_t piece = static_cast<std::size_t>(stop - bytes);
      if (line_.size() + piece > contract::kLongestReportLine) {
        skipping_ = true;
        line_.clear();
      } else {
        line_.append(bytes, piece);
      }
    }
    if (!lf) break;
    if (!skipping_) take(line_);
    line_.clear();
    skipping_ = false;
    bytes = lf + 1;
  }
}

// ---- messages ----

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Valid UTF-8 without control characters.
std::string shown_text(std::string_view bytes) {
  std::string text = repair_utf8(bytes);
  for (char& c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = ' ';
  }
  return text;
}

// Byte offset of character `n` of valid UTF-8 text (its size past the end).
std::size_t offset_of_char(std::string_view text, std::size_t n) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_continuation(text[i])) continue;
    if (chars++ == n) return i;
  }
  return text.size();
}

// A line longer than `max_chars` characters keeps its beginning and its
// end, where a message says why (after a path, say), with "…" between.
std::string shortened_line(std::string_view line, std::size_t max_chars) {
  // No more than a box can show is worked on: a character is at most four
  // bytes, so the line's first and last 4 × max_chars bytes hold all of it.
  const std::size_t bound = 4 * max_chars;
  if (line.size() <= 2 * bound) {
    std::string text = shown_text(line);
    if (utf8_length(text) <= max_chars) return text;
  }
  std::string_view tail_bytes = line.substr(line.size() > bound ? line.size() - bound : 0);
  if (line.size() > bound) {
    // A character cut at the front of the tail is passed over.
    for (int k = 0; k < 3 && !tail_bytes.empty() && is_continuation(tail_bytes.front()); ++k) tail_bytes.remove_prefix(1);
  }
  const std::string head = shown_text(line.substr(0, std::min(line.size(), bound)));
  const std::string tail = shown_text(tail_bytes);
  const std::size_t keep_head = (max_chars - 1) / 3, keep_tail = max_chars - 1 - keep_head;
  const std::size_t tail_chars = utf8_length(tail);
  return head.substr(0, offset_of_char(head, keep_head)) + "\xE2\x80\xA6" +  // U+2026
         tail.substr(offset_of_char(tail, tail_chars > keep_tail ? tail_chars - keep_tail : 0));
}

}  // namespace

std::string last_error_line(std::string_view errors, bool cut_at_front, std::size_t max_chars) {
  if (cut_at_front) {
    for (int k = 0; k < 3 && !errors.empty() && is_continuation(errors.front()); ++k) errors.remove_prefix(1);
  }
  // LF and CR both end a line: a program that redraws a line with CR leaves
  // its latest text after the last CR.
  std::string_view line;
  std::size_t end = errors.size();
  while (end > 0) {
    const std::size_t start = errors.find_last_of("\r\n", end - 1);
    const std::size_t from = start == std::string_view::npos ? 0 : start + 1;
    std::string_view candidate = errors.substr(from, end - from);
    while (!candidate.empty() && is_blank(candidate.front())) candidate.remove_prefix(1);
    while (!candidate.empty() && is_blank(candidate.back())) candidate.remove_suffix(1);
    if (!candidate.empty()) {
      line = candidate;
      break;
    }
    if (start == std::string_view::npos) break;
    end = start;
  }
  if (line.empty()) return {};
  return shortened_line(line, max_chars);
}

std::string signal_end_text(int signal) {
  return "the engine stopped on signal " + std::to_string(signal) + ", " + ::strsignal(signal);
}

std::string start_failure_detail(const std::string& program, int error) {
  if (error != ENOENT) return {};
  const int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};  // the program itself is missing: the system says so
  char head[512];
  const ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  if (n < 3 || head[0] != '#' || head[1] != '!') return {};
  std::string_view line(head + 2, static_cast<std::size_t>(n - 2));
  line = line.substr(0, line.find('\n'));
  while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
  std::string_view name = line.substr(0, std::min(line.find(' '), line.find('\t')));
  if (name.empty()) return {};
  const bool carriage_return = name.back() == '\r';
  if (carriage_return) name.remove_suffix(1);
  const std::string interpreter = repair_utf8(name);
  struct stat info {};
  if (carriage_return && ::stat(std::string(name).c_str(), &info) == 0) {
    return "its first line ends in a carriage return (a Windows line end), so its interpreter " +
           interpreter + " cannot be found";
  }
  return "interpreter " + interpreter + " is missing";
}

// ---- EngineProcess ----

namespace {

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The pipe ends must not be 0, 1 or 2 themselves: the child's dup2 onto 1 and
// 2 would then overwrite one with the other. That happens only when the
// window was started with a standard stream closed.
bool lift_above_standard_streams(int& fd) {
  if (fd > 2) return true;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (moved < 0) return false;
  ::close(fd);
  fd = moved;
  return true;
}

struct Pipe {
  int read = -1;
  int write = -1;
  int open() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return errno;
    read = ends[0];
    write = ends[1];
    if (!lift_above_standard_streams(read) || !lift_above_standard_streams(write)) return errno;
    // A larger pipe lets a verbose engine write longer between our reads.
    // Best effort: the system may cap the size.
    (void)::fcntl(read, F_SETPIPE_SZ, 1 << 20);
    return 0;
  }
  ~Pipe() {
    close_fd(read);
    close_fd(write);
  }
};

constexpr std::size_t kChunk = 1 << 18;

}  // namespace

// While a run lasts, the engine's end must be collectable: a process that
// ignores SIGCHLD (a disposition it may have inherited) has its children
// reaped by the system and could never learn their exit status.
struct EngineProcess::Collectable {
  Collectable() {
    struct sigaction current {};
    if (::sigaction(SIGCHLD, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
      struct sigaction fallback {};
      fallback.sa_handler = SIG_DFL;
      sigemptyset(&fallback.sa_mask);
      restore = ::sigaction(SIGCHLD, &fallback, &old) == 0;
    }
  }
  ~Collectable() {
    if (restore) ::sigaction(SIGCHLD, &old, nullptr);
  }
  struct sigaction old {};
  bool restore = false;
};

EngineProcess::EngineProcess() = default;

EngineProcess::~EngineProcess() {
  close(Stream::output);
  close(Stream::errors);
  if (pid_ > 0 && !reaped_) {
    signal_group(group_, SIGKILL);
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
  }
  end_group(group_);
}

int EngineProcess::start(const std::vector<std::string>& argv) {
  const auto fail = [this](int error, const std::string& program) {
    run_.end = EngineRun::End::not_run;
    run_.error = error;
    const std::string detail = start_failure_detail(program, error);
    run_.error_text = detail.empty() ? std::strerror(error) : detail;
    return error;
  };
  if (argv.empty()) return fail(EINVAL, {});

  collectable_ = std::make_unique<Collectable>();
  Pipe out, err;
  if (int e = out.open()) return fail(e, argv[0]);
  if (int e = err.open()) return fail(e, argv[0]);
  buffer_.reset(new char[kChunk]);

  if (int e = start_engine_group(argv, out.write, err.write, group_)) return fail(e, argv[0]);
  pid_ = group_.engine;
  // Only the child writes: our copies of the write ends must go, or the
  // pipes would never reach their end.
  fds_[0] = std::exchange(out.read, -1);
  fds_[1] = std::exchange(err.read, -1);
  return 0;
}

int EngineProcess::fd(Stream stream) const { return fds_[stream == Stream::output ? 0 : 1]; }

bool EngineProcess::read(Stream stream) {
  const int fd = this->fd(stream);
  if (fd < 0) return false;
  for (;;) {
    const ssize_t n = ::read(fd, buffer_.get(), kChunk);
    if (n > 0) {
      if (stream == Stream::output) {
        run_.output_bytes += static_cast<std::uint64_t>(n);
        progress_.feed(buffer_.get(), static_cast<std::size_t>(n));
      } else {
        run_.errors.append(buffer_.get(), static_cast<std::size_t>(n));
      }
      return true;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return true;
    if (failure_ == 0) failure_ = errno;
    return false;
  }
}

void EngineProcess::close(Stream stream) { close_fd(fds_[stream == Stream::output ? 0 : 1]); }

bool EngineProcess::ended() {
  if (reaped_) return true;
  if (pid_ <= 0) return false;
  for (;;) {
    const pid_t got = ::waitpid(pid_, &status_, WNOHANG);
    if (got == pid_) break;
    if (got == 0) return false;
    if (errno == EINTR) continue;
    if (failure_ == 0) failure_ = errno;  // lost the child: its end cannot be known
    break;
  }
  reaped_ = true;
  ended_at_ = std::chrono::steady_clock::now();
  return true;
}

void EngineProcess::send(int signal) {
  // The group's number is the engine's until it is collected, and stays
  // taken after that while the watcher lives.
  if (pid_ > 0 && (!reaped_ || group_.watcher > 0)) signal_group(group_, signal);
}

EngineRun EngineProcess::result() {
  run_.report = progress_.report();
  EngineRun run = std::move(run_);
  if (pid_ <= 0) return run;  // never started: `start` filled it in
  const auto not_run = [&run](int error) {
    run.end = EngineRun::End::not_run;
    run.error = error;
    run.error_text = std::strerror(error);
    return std::move(run);
  };
  if (failure_ != 0) return not_run(failure_);
  if (!reaped_) return not_run(ECHILD);
  // What the engine left behind in its group ends with its run.
  end_group(group_);
  if (WIFEXITED(status_)) {
    run.end = EngineRun::End::exited;
    run.exit_status = WEXITSTATUS(status_);
  } else if (WIFSIGNALED(status_)) {
    run.end = EngineRun::End::signalled;
    run.signal = WTERMSIG(status_);
  } else {
    return not_run(ECHILD);
  }
  return run;
}

// ---- run_engine_process ----

EngineRun run_engine_process(const std::vector<std::string>& argv) {
  using Clock = std::chrono::steady_clock;
  EngineProcess engine;
  if (engine.start(argv) != 0) return engine.result();

  using Stream = EngineProcess::Stream;
  const Stream streams[2] = {Stream::output, Stream::errors};
  while (engine.reading()) {
    pollfd fds[2];
    for (int i = 0; i < 2; ++i) fds[i] = {engine.fd(streams[i]), POLLIN, 0};
    // Until the engine has ended, its end is looked for every 100 ms; then
    // the pipes are read for at most kReadAfterEnd more.
    int timeout = 100;
    if (engine.ended()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          *engine.ended_at() + kReadAfterEnd - Clock::now());
      if (left.count() <= 0) break;
      timeout = static_cast<int>(left.count());
    }
    const int ready = ::poll(fds, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      if (!engine.read(streams[i])) engine.close(streams[i]);
    }
  }
  engine.close(Stream::output);
  engine.close(Stream::errors);
  while (!engine.ended()) ::poll(nullptr, 0, 10);
  return engine.result();
}

}  // namespace velutra
