/*
 * Looks a program up along a search path and starts it through two forks, so that the caller waits
 * only for the short-lived middle child. A close-on-exec pipe carries the outcome back: an errno
 * value from whichever later step failed, or end of file with no bytes once the exec has
 * succeeded.
 */
#include "app/detached_start.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace velutra {

// A name with a slash bypasses the search. Otherwise "a::b" and program x try a/x, ./x and b/x in
// that order; an empty search path tries ./x alone.
std::optional<std::string> find_program(std::string_view program, std::string_view search_path) {
  if (program.find('/') != std::string_view::npos) {
    const std::string path(program);
    if (::access(path.c_str(), X_OK) == 0) return path;
    return std::nullopt;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = search_path.find(':', start);
    std::string folder(search_path.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + std::string(program);
    struct stat info {};
    // Directories usually carry the execute bit too, so access alone would accept a folder of that
    // name.
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    start = colon + 1;
  }
}

namespace {

// Reads the whole of `fd` into `bytes` (at most `size`), through EINTR.
ssize_t read_all(int fd, void* bytes, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, static_cast<char*>(bytes) + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

// In the grandchild, between fork and exec: async-signal-safe calls only.
[[noreturn]] void become(const char* file, char* const* args, int report_fd) {
  ::setsid();
  const int null = ::open("/dev/null", O_RDONLY);
  // With standard input closed, open may return 0 itself; closing it then would undo the
  // redirection.
  if (null >= 0 && null != STDIN_FILENO) {
    ::dup2(null, STDIN_FILENO);
    ::close(null);
  }
  // Everything but the three standard streams and the report pipe goes,
  // close-on-exec or not: the X connection, the engine's pipes.
  if (report_fd != 3) {
    ::dup2(report_fd, 3);
    ::fcntl(3, F_SETFD, FD_CLOEXEC);
  }
  ::closefrom(4);
  // dup2 clears close-on-exec on the copy, so it is set again above; otherwise the started program
  // would hold the pipe open and the parent's read would not end.
  report_fd = 3;
  // A signal mask survives exec, so blocked signals would stay blocked in the new program.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(file, args, environ);
  const int error = errno;
  ssize_t ignored = ::write(report_fd, &error, sizeof error);
  (void)ignored;
  ::_exit(127);
}

}  // namespace

std::optional<std::string> start_detached(const std::vector<std::string>& argv) {
  if (argv.empty()) return std::string(std::strerror(EINVAL));
  std::vector<char*> args;
  // The pointers borrow from argv, and the array is built before the fork because allocating in
  // the child is not async-signal-safe.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The grandchild's exec closes the pipe's write end; a failed exec writes
  // its error there first.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return std::string(std::strerror(errno));
  const pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    ::close(report[0]);
    ::close(report[1]);
    return std::string(std::strerror(error));
  }
  if (child == 0) {
    ::close(report[0]);
    const pid_t grandchild = ::fork();
    if (grandchild == 0) become(args[0], args.data(), report[1]);
    if (grandchild < 0) {
      const int error = errno;
      ssize_t ignored = ::write(report[1], &error, sizeof error);
      (void)ignored;
    }
    ::_exit(0);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  // Blocks until the last write end closes, which is why the parent closed its own copy first.
  const ssize_t n = read_all(report[0], &error, sizeof error);
  ::close(report[0]);
  if (n == static_cast<ssize_t>(sizeof error)) return std::string(std::strerror(error));
  return std::nullopt;
}

}  // namespace velutra
