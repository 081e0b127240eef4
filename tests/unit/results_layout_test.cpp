/*
 * Checks how a run's summary becomes text in the results pane. read_summary splits a stream into
 * lines and hands each to a callback as a PaneInsert: an index, a text and its tags. Some tests
 * compare these inserts directly, while others apply them to Pane, a plain string, and compare the
 * whole text. Order matters there: the title goes in first, because the lines' indexes count from
 * beneath it, and the note on changed lines goes in last. The final test covers
 * write_repaired_utf8, which writes to a stream and needs no pane.
 */
#include "app/results_layout.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "../helpers/temp_folder.hpp"

namespace velutra {
namespace {

using testing::TempFolder;

// A text pane reduced to its characters: inserting at "L.0" puts the text at
// the start of line L, or at the end when the pane has fewer lines, as the
// text widget does.
struct Pane {
  std::string text;
  // Uses only the line part of the index and takes the column as 0. For "3.0" in "RESULTS\n\n" it
  // steps over two line feeds to offset 9, the end of the text.
  void insert(const PaneInsert& at) {
    const std::size_t line = std::stoul(at.index.substr(0, at.index.find('.')));
    std::size_t offset = 0;
    for (std::size_t l = 1; l < line; ++l) {
      const std::size_t lf = text.find('\n', offset);
      // Too few lines: the text joins the end of the last one, and no line feeds are added to
      // reach the line asked for.
      if (lf == std::string::npos) {
        offset = text.size();
        break;
      }
      offset = lf + 1;
    }
    text.insert(offset, at.text);
  }
  SummaryRead show_lines(std::istream& in) {
    return read_summary(in, [this](const PaneInsert& at) { insert(at); });
  }
  // One run's block added as the results view adds it.
  SummaryRead show(const std::string& summary) {
    insert(results_title());
    std::istringstream in(summary);
    return read_summary(in, [this](const PaneInsert& at) { insert(at); });
  }
};

TEST(ResultsLayout, BlockLinesGoToTheirPlacesWithTheirTags) {
  // One line for each kind of line end, LF, CR LF and CR, and a last one with none.
  std::istringstream in("first\nsecond\r\nthird\rfourth");
  std::vector<PaneInsert> placed;
  const SummaryRead read = read_summary(in, [&](const PaneInsert& at) { placed.push_back(at); });
  EXPECT_EQ(read.outcome, SummaryRead::Outcome::complete);
  EXPECT_EQ(read.lines, 4u);
  EXPECT_EQ(results_title(), (PaneInsert{"1.0", "RESULTS\n\n", {"verde", "titulo1", "subrayado"}}));
  EXPECT_EQ(placed, (std::vector<PaneInsert>{{"3.0", " first\n\n", {"normal"}},
                                             {"5.0", " second\n", {"normal", "verde"}},
                                             {"6.0", " third\n", {"normal"}},
                                             {"7.0", " fourth", {"normal"}}}));
}

TEST(ResultsLayout, BlocksStackNewestFirst) {
  struct Case {
    const char* name;
    std::vector<std::string> runs;  // summaries, oldest first
    // The whole text is compared, so an extra or missing blank line fails too. Without a line end,
    // "x\ny" leaves " y" directly against the older block's title, while a lone "x" still gets one
    // of its two line feeds.
    std::string pane;
  };
  const Case cases[] = {
      {"empty summary", {""}, "RESULTS\n\n"},
      {"one line", {"only\n"}, "RESULTS\n\n only\n\n"},
      {"several lines, every line end", {"a\r\nb\rc\n"}, "RESULTS\n\n a\n\n b\n c\n"},
      {"two runs newest first",
       {"one\ntwo\n", "three\n"},
       "RESULTS\n\n three\n\nRESULTS\n\n one\n\n two\n"},
      {"last line without a line end above an earlier block",
       {"old\n", "x\ny"},
       "RESULTS\n\n x\n\n yRESULTS\n\n old\n\n"},
      {"one line without a line end above an earlier block",
       {"old\n", "x"},
       "RESULTS\n\n x\nRESULTS\n\n old\n\n"},
      {"empty summary above an earlier block", {"old\n", ""}, "RESULTS\n\nRESULTS\n\n old\n\n"},
  };
  for (const Case& c : cases) {
    Pane pane;
    for (const std::string& summary : c.runs) pane.show(summary);
    EXPECT_EQ(pane.text, c.pane) << c.name;
  }
}

TEST(ResultsLayout, LinesThatCannotBeShownAsWrittenAreChangedAndTheRestFollows) {
  const std::string fffd = "\xEF\xBF\xBD", ellipsis = "\xE2\x80\xA6";
  // A line of 65535 bytes ends with its CR at the end of the reader's first
  // 64 KiB, and the LF of its CR LF comes in the next read.
  const std::string boundary(65535, 'b');
  struct Case {
    const char* name;
    std::string summary;
    std::vector<std::string> shown;  // the lines as placed, their leading space left out
    // Line numbers counted from 1. A line may be in both lists, as in "cut and invalid".
    std::vector<std::size_t> cut, repaired;
  };
  // With a limit of 10 bytes, a 13-byte line keeps its first 10 and gains the ellipsis. A two-byte
  // character at bytes 10 and 11 is left out whole, so 9 remain. The limit counts bytes as read:
  // \xFF and nine digits make 10, though the mark shown for \xFF is itself three bytes long.
  const Case cases[] = {
      {"invalid bytes", "good\n\xC3\xA9 fine\nbad \xFF here\nlast\n",
       {"good", "\xC3\xA9 fine", "bad " + fffd + " here", "last"}, {}, {3}},
      {"UTF-16 surrogate", "\xED\xA0\x80\n", {fffd + fffd + fffd}, {}, {1}},
      {"long lines, each line end", "0123456789ABC\nshort\r\n0123456789ABC\r\n0123456789ABC\rend\n0123456789ABC",
       {"0123456789" + ellipsis, "short", "0123456789" + ellipsis, "0123456789" + ellipsis, "end",
        "0123456789" + ellipsis},
       {1, 3, 4, 6}, {}},
      {"a character across the cut", "012345678\xC3\xA9x\nnext\n", {"012345678" + ellipsis, "next"}, {1}, {}},
      {"cut and invalid", "\xFF" "123456789ABC\n", {fffd + "123456789" + ellipsis}, {1}, {1}},
      {"CR LF across a read", boundary + "\r\nafter\n", {std::string(10, 'b') + ellipsis, "after"}, {1}, {}},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.summary);
    std::vector<std::string> shown;
    const SummaryRead read = read_summary(in, [&](const PaneInsert& at) {
      // Drops the leading space that each placed line carries, then the line feeds, whose number
      // the tests above check.
      std::string text = at.text.substr(1);
      while (!text.empty() && text.back() == '\n') text.pop_back();
      shown.push_back(text);
    }, 10);
    EXPECT_EQ(read.outcome, SummaryRead::Outcome::complete) << c.name;
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(read.cut_lines, c.cut) << c.name;
    EXPECT_EQ(read.repaired_lines, c.repaired) << c.name;
    // There is a note exactly when some line was cut or repaired.
    EXPECT_EQ(changes_note(read, 10).has_value(), !c.cut.empty() || !c.repaired.empty()) << c.name;
  }
}

TEST(ResultsLayout, TheNoteSaysWhatWasChangedAndGoesUnderTheTitle) {
  SummaryRead read;
  EXPECT_FALSE(changes_note(read));
  read.cut_lines = {4};
  EXPECT_EQ(changes_note(read),
            (PaneInsert{"3.0",
                        " Note: this summary is not shown exactly as written: line 4 longer than 1 MiB, "
                        "cut short and marked \xE2\x80\xA6.\n",
                        {"normal"}}));
  read.cut_lines.clear();
  // Seven lines were repaired: the note names the first five and counts the other 2.
  read.repaired_lines = {1, 2, 3, 5, 8, 13, 21};
  EXPECT_EQ(changes_note(read, 100)->text,
            " Note: this summary is not shown exactly as written: lines 1, 2, 3, 5, 8 and 2 more with bytes "
            "that are not UTF-8, shown as \xEF\xBF\xBD.\n");

  // The note above the block's lines, which keep their order beneath it.
  Pane pane;
  pane.text = "RESULTS\n\nold\n";
  pane.insert(results_title());
  std::istringstream in("a\nb\xFF\nc\n");
  const SummaryRead shown = pane.show_lines(in);
  // The note goes in at 3.0 after the lines and moves them down by one. Put in earlier, it would
  // have the first line placed above it and the later indexes off by one.
  pane.insert(*changes_note(shown));
  EXPECT_EQ(pane.text, "RESULTS\n\n Note: this summary is not shown exactly as written: line 2 with bytes "
                       "that are not UTF-8, shown as \xEF\xBF\xBD.\n a\n\n b\xEF\xBF\xBD\n c\nRESULTS\n\nold\n");
}

TEST(ResultsLayout, RepairedConsoleTextReplacesOnlyMalformedBytes) {
  const std::string replacement = "\xEF\xBF\xBD";
  // A four-byte character straddling the writer's 1 MiB slice boundary.
  std::string straddling(std::size_t(1) << 20, 'a');
  // Puts the first two bytes of the character at the end of the first 1 MiB; the other two are
  // appended after it. A writer that judged each slice alone would take both halves for malformed.
  straddling.replace(straddling.size() - 2, 2, "\xF0\x9F");
  straddling += "\x98\x80 end";
  struct Case {
    std::string text;
    std::string written;
  };
  // Each malformed byte gets its own mark, so the two bytes of the unfinished character in "cut"
  // give two.
  const Case cases[] = {
      {"", ""},
      {"plain \xC3\xBC\n", "plain \xC3\xBC\n"},
      {"bad \xFF\xFE!", "bad " + replacement + replacement + "!"},
      {"cut \xE2\x9C", "cut " + replacement + replacement},
      {straddling, straddling},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    write_repaired_utf8(out, c.text);
    // Only the first 20 bytes name the case, which keeps the 1 MiB text out of the message.
    EXPECT_EQ(out.str(), c.written) << c.text.substr(0, 20);
  }
}

}  // namespace
}  // namespace velutra
