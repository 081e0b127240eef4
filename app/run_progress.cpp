#include "app/run_progress.hpp"

#include <algorithm>
#include <cmath>

namespace velutra {

namespace {

// A rate is trusted once the run has moved this far, for this long, since
// its first progress line: the engine writes one a second at most, and the
// first seconds of a run (reading, planning) are not its pace.
constexpr double kLeastProgress = 0.01;
constexpr std::chrono::milliseconds kLeastTime{1500};

}  // namespace

void TimeLeft::seen(double fraction, Clock::time_point now) {
  if (!first_) first_.emplace(fraction, now);
  if (!last_ || fraction > last_->first) last_.emplace(fraction, now);
}

std::optional<double> TimeLeft::seconds(Clock::time_point now) const {
  if (!first_ || !last_) return std::nullopt;
  const double moved = last_->first - first_->first;
  const auto took = last_->second - first_->second;
  if (moved < kLeastProgress || took < kLeastTime) return std::nullopt;
  const double rate = moved / std::chrono::duration<double>(took).count();  // fraction a second
  const double since_last = std::chrono::duration<double>(now - last_->second).count();
  return std::max(0.0, (1.0 - last_->first) / rate - since_last);
}

std::string TimeLeft::text(Clock::time_point now) const {
  const std::optional<double> left = seconds(now);
  return left ? time_left_text(*left) : std::string();
}

std::string time_left_text(double seconds) {
  if (seconds < 57.5) {
    const long fives = std::max(1L, std::lround(std::ceil(seconds / 5)));
    return "about " + std::to_string(fives * 5) + " s left";
  }
  const long minutes = std::max(1L, std::lround(seconds / 60));
  if (minutes < 90) return "about " + std::to_string(minutes) + " min left";
  const long hours = minutes / 60, rest = minutes % 60;
  return "about " + std::to_string(hours) + " h " + (rest ? std::to_string(rest) + " min " : "") + "left";
}

}  // namespace velutra
