/*
 * Builds widget paths, default headers and ttk styles for the tables. The helpers keep no state of
 * their own; the style one reads each option back and sends the differing ones in one call.
 */
#include "tables/table_view.hpp"

namespace velutra {

std::string child_path(const std::string& parent, const std::string& name) {
  // The root path is itself the separator: "." and "a" give ".a", not "..a".
  return parent == "." ? "." + name : parent + "." + name;
}

std::vector<std::string> numbered_headers(std::vector<std::string> given, int count, const std::string& word) {
  if (!given.empty()) return given;
  std::vector<std::string> headers;
  // Cast unchecked, a negative count would become a huge size.
  headers.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
  for (int n = 1; n <= count; ++n) headers.push_back(word + " " + std::to_string(n));
  return headers;
}

void settle_style(tk::Interp& interp, const std::string& style,
                  const std::vector<std::pair<const char*, tk::Obj>>& settings,
                  const std::vector<std::pair<const char*, tk::Obj>>& maps) {
  std::vector<tk::Obj> configure{"ttk::style", "configure", style};
  for (const auto& [option, value] : settings)
    if (interp.call({"ttk::style", "configure", style, option}) != value.str())
      configure.insert(configure.end(), {option, value});
  // Three words name only the command and style, so more means some option differed.
  if (configure.size() > 3) interp.call(configure);
  std::vector<tk::Obj> map{"ttk::style", "map", style};
  for (const auto& [option, value] : maps)
    if (interp.call({"ttk::style", "map", style, option}) != value.str()) map.insert(map.end(), {option, value});
  if (map.size() > 3) interp.call(map);
}

}  // namespace velutra
