#include "app/engine_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

extern char** environ;

namespace velutra {

void ByteStore::Free::operator()(char* p) const { std::free(p); }

void ByteStore::append(const char* bytes, std::size_t n) {
  if (n == 0) return;
  if (n > capacity_ - size_) {
    std::size_t wanted = capacity_ < 4096 ? 4096 : capacity_ * 2;
    if (wanted < size_ + n) wanted = size_ + n;
    // realloc moves large blocks by remapping their pages instead of copying
    // them, and pages never written cost no memory.
    char* grown = static_cast<char*>(std::realloc(data_.get(), wanted));
    if (!grown) throw std::bad_alloc();
    data_.release();
    data_.reset(grown);
    capacity_ = wanted;
  }
  std::memcpy(data_.get() + size_, bytes, n);
  size_ += n;
}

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

EngineRun not_run(EngineRun run, int error) {
  run.end = EngineRun::End::not_run;
  run.error = error;
  run.error_text = std::strerror(error);
  return run;
}

// Starts the child with its standard output and standard error on the pipes.
// Every other descriptor of this process is closed in the child, whether or
// not it was opened close-on-exec (the X connection, files of the toolkit).
int spawn(const std::vector<std::string>& argv, const Pipe& out, const Pipe& err, pid_t& pid) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  int rc = posix_spawn_file_actions_init(&actions);
  if (rc != 0) return rc;
  posix_spawnattr_t attr;
  rc = posix_spawnattr_init(&attr);
  if (rc != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return rc;
  }

  if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
  if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  // The engine starts with no blocked signals and with the default action on
  // a broken pipe, whatever this process inherited itself.
  sigset_t none, pipe_only;
  sigemptyset(&none);
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  if (rc == 0) rc = posix_spawnattr_setsigmask(&attr, &none);
  if (rc == 0) rc = posix_spawnattr_setsigdefault(&attr, &pipe_only);
  if (rc == 0) rc = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // glibc reports a failed exec (missing file, no permission, not a program)
  // as the result of posix_spawn itself.
  if (rc == 0) rc = posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);

  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return rc;
}

// Reads both pipes until both are closed. Returns 0, or the error of a read
// or poll that failed (the pipes are closed then all the same).
int drain(Pipe& out, Pipe& err, EngineRun& run) {
  static constexpr std::size_t kChunk = 1 << 18;
  std::unique_ptr<char[]> buffer(new char[kChunk]);
  pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
  int failure = 0;
  while (failure == 0 && (fds[0].fd >= 0 || fds[1].fd >= 0)) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      failure = errno;
      break;
    }
    for (int i = 0; i < 2 && failure == 0; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      if (fds[i].revents & POLLNVAL) {
        failure = EBADF;
        break;
      }
      const ssize_t n = ::read(fds[i].fd, buffer.get(), kChunk);
      if (n > 0) {
        if (i == 0) {
          run.output_bytes += static_cast<std::uint64_t>(n);
        } else {
          try {
            run.errors.append(buffer.get(), static_cast<std::size_t>(n));
          } catch (const std::bad_alloc&) {
            failure = ENOMEM;
          }
        }
      } else if (n == 0) {
        fds[i].fd = -1;  // end of this stream; poll skips negative entries
      } else if (errno != EINTR && errno != EAGAIN) {
        failure = errno;
      }
    }
  }
  close_fd(out.read);
  close_fd(err.read);
  return failure;
}

// While a run lasts, the engine's end must be collectable: a process that
// ignores SIGCHLD (a disposition it may have inherited) has its children
// reaped by the system and could never learn their exit status.
class ChildEndsCollectable {
 public:
  ChildEndsCollectable() {
    struct sigaction current {};
    if (::sigaction(SIGCHLD, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
      struct sigaction fallback {};
      fallback.sa_handler = SIG_DFL;
      sigemptyset(&fallback.sa_mask);
      restore_ = ::sigaction(SIGCHLD, &fallback, &old_) == 0;
    }
  }
  ~ChildEndsCollectable() {
    if (restore_) ::sigaction(SIGCHLD, &old_, nullptr);
  }
  ChildEndsCollectable(const ChildEndsCollectable&) = delete;
  ChildEndsCollectable& operator=(const ChildEndsCollectable&) = delete;

 private:
  struct sigaction old_ {};
  bool restore_ = false;
};

}  // namespace

EngineRun run_engine(const std::vector<std::string>& argv) {
  EngineRun run;
  if (argv.empty()) return not_run(std::move(run), EINVAL);

  const ChildEndsCollectable collectable;
  Pipe out, err;
  if (int e = out.open()) return not_run(std::move(run), e);
  if (int e = err.open()) return not_run(std::move(run), e);

  pid_t pid = -1;
  if (int e = spawn(argv, out, err, pid)) return not_run(std::move(run), e);
  // Only the child writes: our copies of the write ends must go, or the
  // pipes would never reach their end.
  close_fd(out.write);
  close_fd(err.write);

  const int drain_error = drain(out, err, run);

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return not_run(std::move(run), errno);
  }
  if (drain_error != 0) return not_run(std::move(run), drain_error);

  if (WIFEXITED(status)) {
    run.end = EngineRun::End::exited;
    run.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.end = EngineRun::End::signalled;
    run.signal = WTERMSIG(status);
  } else {
    return not_run(std::move(run), ECHILD);
  }
  return run;
}

}  // namespace velutra
