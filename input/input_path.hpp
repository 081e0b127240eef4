// How a chosen path is recorded and which reader it goes to.
#pragma once

#include <string>
#include <string_view>

namespace velutra {

struct SplitPath {
  std::string path;      // the folder, ending with exactly one "/"
  std::string filename;  // the last component
};

// "/home/u/data/m1.txt" gives "/home/u/data/" and "m1.txt"; a file in the
// root folder gives "//"; a bare name (no folder) gives the current folder "./".
SplitPath split_chosen_path(std::string_view full_path);

enum class InputKind { discrete, continuous, other };

// The text after the last full stop, or the whole name when it has none.
std::string_view extension_of(std::string_view filename);

// "txt"/"dat" are discrete files, "csv"/"tsv" continuous ones, compared
// exactly and case-sensitively; anything else is not read.
InputKind input_kind_of(std::string_view filename);

}  // namespace velutra
