#include "app/engine_group.hpp"

#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

extern char** environ;

namespace velutra {
namespace {

// Every child here starts with clone on a stack of its own: the engine's in
// the window's memory until its exec (as posix_spawn does it, but with room
// for the steps posix_spawn cannot take), the watcher's in a copy of it.
// Linux stacks grow down on every platform this program builds for.
class ChildStack {
 public:
  static constexpr std::size_t kSize = std::size_t(64) << 10;
  ChildStack()
      : base_(::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0)) {}
  ~ChildStack() {
    if (ok()) ::munmap(base_, kSize);
  }
  ChildStack(const ChildStack&) = delete;
  ChildStack& operator=(const ChildStack&) = delete;
  bool ok() const { return base_ != MAP_FAILED; }
  void* top() const { return static_cast<char*>(base_) + kSize; }

 private:
  void* base_;
};

// No signal reaches this thread while a child is being started, so no
// handler of the window can run in a child that shares its memory.
class AllSignalsBlocked {
 public:
  AllSignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old_);
  }
  ~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  AllSignalsBlocked(const AllSignalsBlocked&) = delete;
  AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

// What follows runs in the children, which call only async-signal-safe
// functions: the window may have other threads holding locks at the moment
// of the clone.

// Every signal the window handles goes back to its default action; ignored
// ones stay ignored, but for SIGPIPE, which an engine writing to a closed
// pipe must die of.
void default_signal_actions() {
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction action {};
    if (::sigaction(sig, nullptr, &action) != 0) continue;
    if (action.sa_handler == SIG_DFL || (action.sa_handler == SIG_IGN && sig != SIGPIPE)) continue;
    action.sa_handler = SIG_DFL;
    action.sa_flags = 0;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
  }
}

// Closes every descriptor from `first` up, whether or not it was opened
// close-on-exec (the X connection, the toolkit's files).
void close_from(int first) {
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, first, ~0U, 0) == 0) return;
#endif
  rlimit limit{};
  int last = 65536;
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    last = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, INT_MAX));
  }
  for (int fd = first; fd < last; ++fd) ::close(fd);
}

struct EnginePlan {
  const char* program;
  char* const* argv;
  int out_fd, err_fd;
  pid_t window;
  int error = 0;  // written by the child: why the engine did not start
};

[[noreturn]] void engine_failed(EnginePlan& plan) {
  plan.error = errno;
  ::_exit(127);
}

// The engine's side. The window is suspended until the exec succeeds or the
// child ends, so `plan` is read back intact.
int engine_child(void* data) {
  EnginePlan& plan = *static_cast<EnginePlan*>(data);
  default_signal_actions();
  if (::setpgid(0, 0) != 0) engine_failed(plan);
  if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) engine_failed(plan);
  // A window killed before the line above took effect is already gone.
  if (::getppid() != plan.window) ::_exit(127);
  if (::dup2(plan.out_fd, STDOUT_FILENO) < 0 || ::dup2(plan.err_fd, STDERR_FILENO) < 0) engine_failed(plan);
  close_from(3);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(plan.program, plan.argv, environ);
  engine_failed(plan);
}

struct WatcherPlan {
  pid_t group;
  pid_t window;
};

// The watcher: every signal stays blocked (as the clone left them), and the
// one the kernel sends when the window dies is waited for. sigwaitinfo,
// nanosleep and kill are plain system calls.
int watcher_child(void* data) {
  const WatcherPlan& plan = *static_cast<const WatcherPlan*>(data);
  // None of the window's descriptors stays open here: not the engine's pipes,
  // which would never reach their end, nor the X connection.
  close_from(0);
  if (::setpgid(0, plan.group) != 0) ::_exit(0);  // the group is gone already
  ::prctl(PR_SET_NAME, "velutra-watch");
  if (::prctl(PR_SET_PDEATHSIG, SIGUSR1) != 0) ::_exit(0);
  if (::getppid() == plan.window) {
    sigset_t wake;
    sigemptyset(&wake);
    sigaddset(&wake, SIGUSR1);
    while (::sigwaitinfo(&wake, nullptr) < 0 && errno == EINTR) {
    }
  }
  ::kill(-plan.group, SIGTERM);
  timespec grace{static_cast<time_t>(kWatcherGrace.count()), 0};
  while (::nanosleep(&grace, &grace) != 0 && errno == EINTR) {
  }
  ::kill(-plan.group, SIGKILL);  // the watcher with the rest
  ::_exit(0);
}

}  // namespace

int start_engine_group(const std::vector<std::string>& argv, int out_fd, int err_fd, EngineGroup& group) {
  group = {};
  if (argv.empty()) return EINVAL;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ChildStack stack;
  if (!stack.ok()) return errno;

  EnginePlan plan{args[0], args.data(), out_fd, err_fd, ::getpid()};
  const AllSignalsBlocked blocked;
  const pid_t engine = ::clone(&engine_child, stack.top(), CLONE_VM | CLONE_VFORK | SIGCHLD, &plan);
  if (engine < 0) return errno;
  if (plan.error != 0) {
    while (::waitpid(engine, nullptr, 0) < 0 && errno == EINTR) {
    }
    return plan.error;
  }
  group.engine = engine;
  // Without its watcher the engine still gets the kernel's SIGTERM when the
  // window dies: no reason to refuse the run.
  WatcherPlan watch{engine, plan.window};
  group.watcher = ::clone(&watcher_child, stack.top(), SIGCHLD, &watch);
  return 0;
}

void signal_group(const EngineGroup& group, int signal) {
  if (group.engine > 0) ::kill(-group.engine, signal);
}

void end_group(EngineGroup& group) {
  if (group.watcher > 0) {
    // The watcher holds the group's number, so this reaches no other group.
    ::kill(-group.engine, SIGKILL);
    while (::waitpid(group.watcher, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  group = {};
}

}  // namespace velutra
