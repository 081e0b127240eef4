/*
 * Checks that text is cut into lines at LF, CR LF or a lone CR, with the terminator removed and
 * its presence reported separately. Most cases go through read_all, which collects lines until the
 * reader returns another status; the length limit is tested on a reader directly.
 */
#include "base/line_reader.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace velutra {
namespace {

struct Read {
  std::vector<std::string> lines;
  bool last_had_end = false;
};

Read read_all(const std::string& text) {
  std::istringstream in(text);
  LineReader reader(in);
  Read out;
  std::string line;
  while (reader.next(line) == LineReader::Status::line) {
    out.lines.push_back(line);
    out.last_had_end = reader.had_line_end();
  }
  return out;
}

TEST(LineReader, EndsLinesAtLfCrLfAndCr) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
    bool last_had_end;
  };
  // Text after the last terminator still counts as a line, but a final terminator adds no empty
  // one. The explicit lengths keep the embedded NUL from ending the string early.
  const Case cases[] = {
      {"", {}, false},
      {"a", {"a"}, false},
      {"a\n", {"a"}, true},
      {"a\r\nb\r\n", {"a", "b"}, true},
      {"a\rb\rc", {"a", "b", "c"}, false},
      {"a\n\r\nb\r\rc\n", {"a", "", "b", "", "c"}, true},
      {"\n\n", {"", ""}, true},
      {std::string("x\0y\n", 4), {std::string("x\0y", 3)}, true},
  };
  for (const Case& c : cases) {
    const Read r = read_all(c.text);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.last_had_end, c.last_had_end);
  }
}

TEST(LineReader, KeepsCrLfTogetherAcrossItsReadBuffer) {
  // Lines long enough that a CR lands at the end of an internal read.
  for (std::size_t first : {65535u, 65536u, 65534u, 131071u}) {
    // With 65535 letters the CR is byte 65536 and its LF starts the next 64 KiB; treating them as
    // two ends would give a third, empty line.
    const std::string a(first, 'a');
    const Read r = read_all(a + "\r\nb\r\n");
    ASSERT_EQ(r.lines.size(), 2u) << first;
    EXPECT_EQ(r.lines[0], a);
    EXPECT_EQ(r.lines[1], "b");
  }
}

TEST(LineReader, StopsAtALineLongerThanItsLimit) {
  std::istringstream in("short\n" + std::string(100, 'x') + "\nmore\n");
  LineReader reader(in, 50);
  std::string line;
  EXPECT_EQ(reader.next(line), LineReader::Status::line);
  EXPECT_EQ(line, "short");
  EXPECT_EQ(reader.next(line), LineReader::Status::too_long);
}

}  // namespace
}  // namespace velutra
