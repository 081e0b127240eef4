// Starting the engine in a process group of its own whose life is tied to
// the window's.
//
// The engine leads a new process group, so one signal reaches it and every
// process it starts. It is asked by the kernel to end (SIGTERM) when the
// window dies, however the window dies: killed, its X server lost, or ended
// by a fault. Beside it, in its group, a small watcher made from the window
// waits for the same moment and then ends the whole group: SIGTERM, and
// SIGKILL a second later for whatever still runs. The watcher also keeps the
// group's number taken until the window lets it go, so a signal sent to the
// group after the engine has ended can never reach another program's group.
//
// A copy of the engine started by hand from a shell is not affected: all of
// this is done by the window between starting the child and its exec.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace velutra {

// How long the watcher leaves the group after SIGTERM before SIGKILL.
inline constexpr std::chrono::seconds kWatcherGrace{1};

struct EngineGroup {
  pid_t engine = -1;   // the engine, and the number of its group
  pid_t watcher = -1;  // the watcher in the same group, or -1
};

// Starts `argv[0]` with the arguments `argv`, this process's environment,
// working folder and standard input, its standard output on `out_fd` and its
// standard error on `err_fd` (neither 0, 1 nor 2), every other descriptor
// closed, no signal blocked and SIGPIPE at its default action. No shell is
// involved. Returns 0, or the error that kept the engine from starting (a
// failed exec included), and then no process is left.
int start_engine_group(const std::vector<std::string>& argv, int out_fd, int err_fd, EngineGroup& group);

// Sends `signal` to every process of the group.
void signal_group(const EngineGroup& group, int signal);

// Ends whatever is left of the group once the engine has been collected
// (processes it left behind, and the watcher) and collects the watcher.
void end_group(EngineGroup& group);

}  // namespace velutra
