/*
 * Splits a chosen path at its last slash and picks a reader from the name's extension, working on
 * the text alone without touching the file system.
 */
#include "input/input_path.hpp"

namespace velutra {

SplitPath split_chosen_path(std::string_view full_path) {
  const std::size_t slash = full_path.rfind('/');
  if (slash == std::string_view::npos) return {"./", std::string(full_path)};
  std::string_view head = full_path.substr(0, slash + 1);
  const std::string_view name = full_path.substr(slash + 1);
  // Trailing separators are dropped because one is added back on return: "/a//b" has the head
  // "/a//", which is cut to "/a" and returned as "/a/".
  const std::size_t last_kept = head.find_last_not_of('/');
  // A folder of separators only (the root) keeps them all.
  if (last_kept != std::string_view::npos) head = head.substr(0, last_kept + 1);
  return {std::string(head) + "/", std::string(name)};
}

std::string_view extension_of(std::string_view filename) {
  const std::size_t dot = filename.rfind('.');
  return dot == std::string_view::npos ? filename : filename.substr(dot + 1);
}

InputKind input_kind_of(std::string_view filename) {
  const std::string_view ext = extension_of(filename);
  if (ext == "txt" || ext == "dat") return InputKind::discrete;
  if (ext == "csv" || ext == "tsv") return InputKind::continuous;
  return InputKind::other;
}

}  // namespace velutra
