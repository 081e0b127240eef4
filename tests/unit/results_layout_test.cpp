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
  void insert(const PaneInsert& at) {
    const std::size_t line = std::stoul(at.index.substr(0, at.index.find('.')));
    std::size_t offset = 0;
    for (std::size_t l = 1; l < line; ++l) {
      const std::size_t lf = text.find('\n', offset);
      if (lf == std::string::npos) {
        offset = text.size();
        break;
      }
      offset = lf + 1;
    }
    text.insert(offset, at.text);
  }
  // One run's block added as the results view adds it.
  SummaryRead show(const std::string& summary) {
    insert(results_title());
    std::istringstream in(summary);
    return read_summary(in, [this](const PaneInsert& at) { insert(at); });
  }
};

TEST(ResultsLayout, BlockLinesGoToTheirPlacesWithTheirTags) {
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

TEST(ResultsLayout, ReadStopsAtABadLineAndKeepsTheLinesBeforeIt) {
  struct Case {
    const char* name;
    std::string summary;
    std::size_t max_line;
    std::size_t placed;
    std::string error;
  };
  const Case cases[] = {
      {"invalid byte", "good\n\xC3\xA9 fine\nbad \xFF here\nnever\n", 100, 2,
       "invalid UTF-8 byte 0xFF in line 3"},
      {"UTF-16 surrogate", "\xED\xA0\x80\n", 100, 0, "invalid UTF-8 byte 0xED in line 1"},
      {"line too long", "short\n0123456789ABCDEF\n", 10, 1, "line 2 is longer than 10 bytes"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.summary);
    std::size_t placed = 0;
    const SummaryRead read = read_summary(in, [&](const PaneInsert&) { ++placed; }, c.max_line);
    EXPECT_EQ(read.outcome, SummaryRead::Outcome::failed) << c.name;
    EXPECT_EQ(placed, c.placed) << c.name;
    EXPECT_EQ(read.error, c.error) << c.name;
  }
}

TEST(ResultsLayout, SummaryFileBesideTheEngineKeepsTheInputsExtension) {
  EXPECT_EQ(summary_path("/opt/v d/VLT_Results", "mates.txt"), "/opt/v d/VLT_Results/VTSummary_mates.txt.out");

  TempFolder folder;
  const auto count = [](const std::string& path) {
    std::size_t n = 0;
    return std::make_pair(read_summary_file(path, [&](const PaneInsert&) { ++n; }), n);
  };
  folder.write("VLT_Results/VTSummary_mates.txt.out", "a\nb\n");
  const auto [read, lines] = count(summary_path(folder / "VLT_Results", "mates.txt"));
  EXPECT_EQ(read.outcome, SummaryRead::Outcome::complete);
  EXPECT_EQ(lines, 2u);

  const auto [missing, none] = count(folder / "nothing.out");
  EXPECT_EQ(missing.outcome, SummaryRead::Outcome::cannot_open);
  EXPECT_EQ(missing.error, std::strerror(ENOENT));
  EXPECT_FALSE(something_exists_at(folder / "nothing.out"));

  // A folder where the file should be opens but cannot be read.
  const auto [folder_read, no_lines] = count(folder / "VLT_Results");
  EXPECT_EQ(folder_read.outcome, SummaryRead::Outcome::failed);
  EXPECT_EQ(folder_read.error, std::strerror(EISDIR));
  EXPECT_EQ(no_lines, 0u);
  EXPECT_TRUE(something_exists_at(folder / "VLT_Results"));
}

TEST(ResultsLayout, RepairedConsoleTextReplacesOnlyMalformedBytes) {
  const std::string replacement = "\xEF\xBF\xBD";
  // A four-byte character straddling the writer's 1 MiB slice boundary.
  std::string straddling(std::size_t(1) << 20, 'a');
  straddling.replace(straddling.size() - 2, 2, "\xF0\x9F");
  straddling += "\x98\x80 end";
  struct Case {
    std::string text;
    std::string written;
  };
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
    EXPECT_EQ(out.str(), c.written) << c.text.substr(0, 20);
  }
}

}  // namespace
}  // namespace velutra
