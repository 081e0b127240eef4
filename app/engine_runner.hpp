// Runs the engine as a child process and waits for its end.
//
// The engine is started directly from its argument vector (no shell, so no
// entry is ever read as a command), with the window's standard input, working
// directory and environment. Its standard output and standard error go to two
// pipes that are read side by side until both are closed, so the engine never
// stalls on a full pipe. Standard output is counted and dropped as it arrives:
// nothing shows it, and holding it would let a verbose engine exhaust the
// window's memory. Standard error is kept whole, for the one failure message
// that prints it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velutra {

// A growing byte store whose large sizes are grown in place by the allocator
// (no copy of everything so far at each step), so holding N bytes costs about
// N bytes at its peak.
class ByteStore {
 public:
  void append(const char* bytes, std::size_t n);
  std::string_view view() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }

 private:
  struct Free {
    void operator()(char* p) const;
  };
  std::unique_ptr<char, Free> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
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
  std::string error_text;  // the system's description of `error`
  std::uint64_t output_bytes = 0;  // bytes the engine wrote to standard output
  ByteStore errors;                // everything it wrote to standard error

  bool succeeded() const { return end == End::exited && exit_status == 0; }
  std::string_view standard_error() const { return errors.view(); }
};

// Starts `argv[0]` with the arguments `argv` and waits for its end. Never
// throws for a failure of the child; an empty `argv` is a failure to start.
EngineRun run_engine(const std::vector<std::string>& argv);

}  // namespace velutra
