/*
 * Checks how a chosen path is split into folder and name, and how a name's extension selects the
 * input kind. Each failure prints its input, so a broken row identifies itself.
 */
#include "input/input_path.hpp"

#include <gtest/gtest.h>

namespace velutra {
namespace {

TEST(SplitChosenPath, RecordsFolderWithOneSeparatorAndTheName) {
  struct Case {
    const char* full;
    const char* path;
    const char* filename;
  };
  // Slashes between folder and name collapse to one, but a folder made only of slashes keeps them
  // and gains another: "/m1.txt" gives "//". A bare name gets "./".
  const Case cases[] = {
      {"/home/user/data/m1.txt", "/home/user/data/", "m1.txt"},
      {"/m1.txt", "//", "m1.txt"},
      {"//m1.txt", "///", "m1.txt"},
      {"/home/user//data//m1.txt", "/home/user//data/", "m1.txt"},
      {"m1.txt", "./", "m1.txt"},
      {"/tmp/a b/[exit 7] $HOME {x\\.txt", "/tmp/a b/", "[exit 7] $HOME {x\\.txt"},
      {"/tmp/caf\xC3\xA9/\xF0\x9F\x98\x80.csv", "/tmp/caf\xC3\xA9/", "\xF0\x9F\x98\x80.csv"},
  };
  for (const Case& c : cases) {
    const SplitPath split = split_chosen_path(c.full);
    EXPECT_EQ(split.path, c.path) << c.full;
    EXPECT_EQ(split.filename, c.filename) << c.full;
  }
}

TEST(InputKindOf, DispatchesByExactCaseSensitiveExtension) {
  struct Case {
    const char* filename;
    InputKind kind;
  };
  // What follows the last dot decides, or the whole name if it has no dot, so "txt" is discrete
  // but "m1.txt.bak" is other.
  const Case cases[] = {
      {"m1.txt", InputKind::discrete},   {"m1.dat", InputKind::discrete},
      {".txt", InputKind::discrete},     {"a.b.csv", InputKind::continuous},
      {"m.tsv", InputKind::continuous},  {"M1.TXT", InputKind::other},
      {"m.Csv", InputKind::other},       {"notes.md", InputKind::other},
      {"data.", InputKind::other},       {"txt", InputKind::discrete},
      {"csv", InputKind::continuous},    {"m1.txt.bak", InputKind::other},
      {"", InputKind::other},
  };
  for (const Case& c : cases) EXPECT_EQ(input_kind_of(c.filename), c.kind) << c.filename;
}

}  // namespace
}  // namespace velutra
