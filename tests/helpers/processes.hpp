// Looking at processes through /proc: whether one still runs, its group,
// the members of a group, and the numbers engine scripts write down.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/temp_folder.hpp"
#include "helpers/wait.hpp"

namespace velutra::testing {

// Fields of /proc/{pid}/stat: the command's name, state, parent and group.
struct ProcessStat {
  std::string name;
  char state = '?';
  pid_t parent = 0, group = 0;
};

inline std::optional<ProcessStat> stat_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  const std::size_t open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return std::nullopt;
  ProcessStat s;
  s.name = line.substr(open + 1, close - open - 1);
  std::istringstream rest(line.substr(close + 2));
  rest >> s.state >> s.parent >> s.group;
  return s;
}

// A process no longer runs once it is gone or a zombie nobody collected yet.
inline bool ended(pid_t pid) {
  const std::optional<ProcessStat> s = stat_of(pid);
  return !s || s->state == 'Z';
}

// The running processes of group `group`.
inline std::vector<pid_t> members_of(pid_t group) {
  std::vector<pid_t> members;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (const auto s = stat_of(pid); s && s->group == group && s->state != 'Z') members.push_back(pid);
  }
  return members;
}

// The number a script wrote to `name` in `folder` (with a line end), once
// it has; -1 after the timeout.
inline pid_t pid_in(const TempFolder& folder, const std::string& name,
                    std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  std::string text;
  wait_until([&] {
    text = folder.read(name);
    return !text.empty() && text.back() == '\n';
  }, timeout);
  return text.empty() || text.back() != '\n' ? -1 : static_cast<pid_t>(std::stol(text));
}

// An engine script that writes down its number and its child's, the child
// a sleep of a minute that it waits for.
inline constexpr const char* kEngineWithChild =
    "dir=$(dirname \"$0\")\n"
    "sleep 60 & echo $! > \"$dir/child.pid\"\n"
    "echo $$ > \"$dir/engine.pid\"\n"
    "wait\n";

}  // namespace velutra::testing
