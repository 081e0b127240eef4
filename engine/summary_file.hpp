// Leaves the summary in the results folder in one step: the text goes to a
// temporary file in the same folder, which is then renamed over the old
// summary, so a reader sees either the old file or the whole new one.
#pragma once

#include <optional>
#include <string>

namespace velutra::engine {

// Creates `folder` when it is missing (its parent must exist). Returns the
// message of what failed, or nothing when the summary is in place.
std::optional<std::string> write_summary(const std::string& folder, const std::string& name, const std::string& text);

}  // namespace velutra::engine
