// Runs the engine as a child process and follows it to its end.
//
// The engine is started directly from its argument vector (no shell, so no
// entry is ever read as a command), with the window's standard input, working
// directory and environment. Its standard output and standard error go to two
// pipes that are read side by side until both are closed, so the engine never
// stalls on a full pipe. Of standard output only the progress lines
// ("progress {fraction}") and the lines that say which files the engine
// wrote are read; everything else is counted and dropped. Of
// standard error only the last 64 KiB are kept, with a count of the bytes
// before them: that is all any message uses, and a verbose engine must not
// exhaust the window's memory.
//
// The engine runs in a process group of its own that ends with the window
// (app/engine_group.hpp); stopping a run signals the whole group.
//
// `EngineProcess` is the child under way, for a caller with an event loop of
// its own (the window watches the two pipes and the end from its loop);
// `run_engine_process` follows it to its end in one blocking call.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine_group.hpp"
#include "base/contract.hpp"

namespace velutra {

// The last `kKept` bytes written to a stream, and how many came before them.
class StreamTail {
 public:
  static constexpr std::size_t kKept = std::size_t(64) << 10;
  void append(const char* bytes, std::size_t n);
  std::string_view view() const;
  std::uint64_t dropped() const { return total_ - view().size(); }
  std::uint64_t total() const { return total_; }

 private:
  std::string bytes_;  // the kept bytes, and up to kKept more before them
  std::uint64_t total_ = 0;
};

// What the engine said, on standard output, that it wrote: the results
// folder and each file of the run, summary last (contract.hpp's report
// lines).
struct EngineReport {
  std::optional<contract::ReportedFolder> folder;
  std::vector<contract::WrittenFile> files;
  const contract::WrittenFile* file(contract::RunFile kind) const;
};

// Picks the engine's progress lines and report lines out of its standard
// output. A progress line is "progress {fraction}", the fraction a decimal
// number from 0 to 1 (a trailing CR is allowed). Other lines, however long,
// are passed over without being held beyond the longest report line.
class ProgressLines {
 public:
  void feed(const char* bytes, std::size_t n);
  // The largest fraction read so far, if any: progress never goes back, and
  // lines read together are seen together.
  std::optional<double> furthest() const { return furthest_; }
  const EngineReport& report() const { return report_; }

 private:
  void take(std::string_view line);
  std::string line_;
  bool skipping_ = false;  // inside a line too long to be one of ours
  std::optional<double> furthest_;
  EngineReport report_;
};

struct EngineRun {
  enum class End {
    exited,     // ended by itself; `exit_status` holds its status
    signalled,  // ended by a signal; `signal` holds its number
    not_run,    // could not be started, or its run could not be followed to
                // its end; `error` and `error_text` say why
  };
  End end = End::not_run;
  int exit_status = -1;
  int signal = 0;
  int error = 0;
  std::string error_text;  // the system's description of `error`, or a plainer one
  std::uint64_t output_bytes = 0;  // bytes the engine wrote to standard output
  StreamTail errors;               // the end of what it wrote to standard error
  EngineReport report;             // the files it said it wrote

  bool succeeded() const { return end == End::exited && exit_status == 0; }
  // The kept end of standard error, and the count of bytes left out before it.
  std::string_view standard_error() const { return errors.view(); }
  std::uint64_t standard_error_dropped() const { return errors.dropped(); }
};

// The last non-empty line of an engine's standard error as valid UTF-8 of
// at most `max_chars` characters, empty when there is none. A longer line
// keeps its first third and its end, where a message most often says why
// (after a long path, say), with "…" between. `cut_at_front` says that bytes
// before `errors` were dropped, so a partial character at its start is
// passed over.
std::string last_error_line(std::string_view errors, bool cut_at_front, std::size_t max_chars = 300);

// How an engine ended by `signal` ended, for its failure box and the
// console: "the engine stopped on signal 11, Segmentation fault".
std::string signal_end_text(int signal);

// A plainer description than the system's for a start that failed with
// `error`: a script whose first line names an interpreter that does not
// exist fails with "No such file or directory" although the script itself
// is there. Empty when the system's own description is the right one.
std::string start_failure_detail(const std::string& program, int error);

class EngineProcess {
 public:
  enum class Stream { output, errors };

  EngineProcess();
  // An engine still running is killed and collected: no child outlives this.
  ~EngineProcess();
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  // Starts `argv[0]` with the arguments `argv`. Returns 0, or the error that
  // kept it from starting (then `result()` says so).
  int start(const std::vector<std::string>& argv);

  // The read end of a stream, or -1 once it is closed.
  int fd(Stream stream) const;
  // Reads what is waiting on a stream (call when it is readable). Returns
  // false when the stream has reached its end or failed; the caller then
  // stops watching it and calls `close`.
  bool read(Stream stream);
  void close(Stream stream);
  bool reading() const { return fd(Stream::output) >= 0 || fd(Stream::errors) >= 0; }

  // Collects the engine's end if it has come. True once it has ended.
  bool ended();
  // When the end was first seen by `ended`.
  std::optional<std::chrono::steady_clock::time_point> ended_at() const { return ended_at_; }
  // Sends `signal` to the engine's process group: the engine and every
  // process it started.
  void send(int signal);

  std::optional<double> progress() const { return progress_.furthest(); }

  // How the run went. Call once the engine has ended and reading stopped;
  // whatever the engine left running in its group is ended then.
  EngineRun result();

 private:
  struct Collectable;
  std::unique_ptr<Collectable> collectable_;
  EngineGroup group_;
  pid_t pid_ = -1;
  int fds_[2] = {-1, -1};
  bool reaped_ = false;
  int status_ = 0;
  int failure_ = 0;  // an error that kept the run from being followed
  std::optional<std::chrono::steady_clock::time_point> ended_at_;
  std::unique_ptr<char[]> buffer_;
  ProgressLines progress_;
  EngineRun run_;
};

// How long the pipes are still read after the engine has ended: a process
// the engine left behind may hold them open for as long as it lives.
inline constexpr std::chrono::seconds kReadAfterEnd{1};

// Starts `argv[0]` with the arguments `argv` and follows it to its end.
// Never throws for a failure of the child; an empty `argv` is a failure to
// start.
EngineRun run_engine_process(const std::vector<std::string>& argv);

}  // namespace velutra
