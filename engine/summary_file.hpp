// Leaves the summary and the files beside it in the results folder, each in
// one step: the text goes to a temporary file in the same folder, which is
// then renamed over the old file, so a reader sees either the old file or
// the whole new one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velutra::engine {

// Creates `folder` when it is missing (its parent must exist). Returns the
// message of what failed, or nothing when the summary is in place.
std::optional<std::string> write_summary(const std::string& folder, const std::string& name, const std::string& text);

// The same for a file written in pieces: `produce` hands each piece to the
// sink it is given, so a large file need not be held whole in memory.
using ChunkSink = std::function<void(std::string_view)>;
std::optional<std::string> write_file(const std::string& folder, const std::string& name,
                                      const std::function<void(const ChunkSink&)>& produce);

}  // namespace velutra::engine
