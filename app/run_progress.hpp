// How long a run has left, estimated from the engine's progress lines.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace velutra {

class TimeLeft {
 public:
  using Clock = std::chrono::steady_clock;
  // Records that the run stands at `fraction` (0 to 1) at `now`.
  void seen(double fraction, Clock::time_point now);
  // The seconds left at `now`, once the run has gone far enough and long
  // enough since its first progress line for a rate to mean something.
  std::optional<double> seconds(Clock::time_point now) const;
  // "about 25 s left", "about 3 min left"; empty while it cannot be told.
  std::string text(Clock::time_point now) const;

 private:
  std::optional<std::pair<double, Clock::time_point>> first_, last_;
};

// The words for `seconds` left: to the next 5 s below a minute, then in
// minutes, then in hours and minutes.
std::string time_left_text(double seconds);

}  // namespace velutra
