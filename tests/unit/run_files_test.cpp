// The names of one run's files and the lines in which the engine reports
// them: what the engine writes the window reads back unchanged.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/contract.hpp"
#include "base/utf8.hpp"

namespace velutra::contract {
namespace {

// The input's name goes in whole, its own extension included, and the kind's extension follows it,
// so "mates.txt" gives "VTSummary_mates.txt.out" and not "VTSummary_mates.out".
TEST(RunFiles, EachKindIsNamedAfterTheInputFileWithItsExtension) {
  const struct {
    RunFile kind;
    const char* name;
  } cases[] = {
      {RunFile::summary, "VTSummary_mates.txt.out"},  {RunFile::figure_svg, "VTSummary_mates.txt.svg"},
      {RunFile::figure_pdf, "VTSummary_mates.txt.pdf"}, {RunFile::figure_png, "VTSummary_mates.txt.png"},
      {RunFile::workbook, "VTTables_mates.txt.xlsx"},   {RunFile::tables, "VTTables_mates.txt"},
      {RunFile::resampled, "VTRandom_mates.txt.tsv"},
  };
  for (const auto& c : cases) EXPECT_EQ(run_file_name(c.kind, "mates.txt"), c.name);
  EXPECT_EQ(summary_file_name("mates.txt"), "VTSummary_mates.txt.out");
  EXPECT_EQ(run_files.back().kind, RunFile::summary) << "the summary is put in place last";
}

TEST(RunFiles, ALongNameIsCutWithAHashSoEveryNameFitsTheFileSystem) {
  // "VTTables_" and ".xlsx" also add 14 bytes, so 241 bytes is the longest input name that every
  // kind can take uncut.
  const std::string fits(kLongestName - 14, 'a');  // "VTSummary_" and ".out" make 255
  EXPECT_EQ(run_stem(fits), fits);

  std::set<std::string> stems;
  // The first three names share their first 241 bytes, so a cut alone would give them one stem and
  // one run would overwrite another's files. The fourth is not valid UTF-8 and must still get a
  // stem that fits.
  for (const std::string& name : {fits + "b", std::string(255, 'a'), std::string(254, 'a') + "c",
                                  std::string(240, 'x') + std::string(5, '\xC3') + "\xA9.txt"}) {
    const std::string stem = run_stem(name);
    stems.insert(stem);
    for (const RunFileRule& rule : run_files) EXPECT_LE(run_file_name(rule.kind, name).size(), kLongestName);
    // A "~" and 16 characters end a cut stem. A stem shorter than 17 bytes would make substr throw
    // here.
    EXPECT_EQ(stem.substr(stem.size() - 17, 1), "~");
    EXPECT_EQ(run_stem(name), stem) << "the same name gives the same stem";
  }
  EXPECT_EQ(stems.size(), 4u) << "names that begin alike keep stems of their own";
  // Cut at a character's edge: a name of two-byte characters stays UTF-8.
  std::string accents;
  // 130 characters of two bytes make 260 bytes, past the 241 that fit, so this name is cut.
  for (int i = 0; i < 130; ++i) accents += "\xC3\xA9";
  EXPECT_TRUE(is_valid_utf8(run_stem(accents)));
}

TEST(ReportLines, AFileAndAFolderAreReadBackAsWritten) {
  // The name holds a space, a percent sign, a line break and a two-byte character, each of which
  // could break a line split at spaces or its escapes.
  const WrittenFile file{RunFile::figure_pdf, "VTSummary_my data%1\n\xC3\xA9.txt.pdf", {2049, 1234567, 88123, 1767400000123456789}};
  const std::string line = wrote_report_line(file);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(line, "Velutra: wrote figure-pdf 2049:1234567 88123 1767400000123456789 VTSummary_my%20data%251%0A%C3%A9.txt.pdf");
  EXPECT_EQ(parse_wrote_report(line), file);
  // A carriage return left at the end of the line is not taken as part of the name.
  EXPECT_EQ(parse_wrote_report(line + "\r"), file);

  const ReportedFolder folder{"/home/u/.local/share/VelutraDesk/VLT_Results", 2049, 77};
  EXPECT_EQ(folder_report_line(folder), "Velutra: results folder 2049:77 /home/u/.local/share/VelutraDesk/VLT_Results");
  EXPECT_EQ(parse_folder_report(folder_report_line(folder)), folder);
}

TEST(ReportLines, OtherLinesAndMalformedOnesAreNotReports) {
  // Each malformed report departs from a good line such as "Velutra: wrote summary 1:2 3 4 a".
  // "a%2Fb" shows that the name is judged after unescaping, when it has become "a/b".
  for (const char* line : {
           "progress 0.5",
           "Velutra: summary written to /x/VTSummary_a.txt.out",
           "Velutra: wrote",
           "Velutra: wrote picture 1:2 3 4 a.svg",             // no such kind
           "Velutra: wrote summary 1:2 3 4",                    // no name
           "Velutra: wrote summary 1:2 3 4 a b",                // a name with a space
           "Velutra: wrote summary 1-2 3 4 a",                  // no device:inode
           "Velutra: wrote summary 1:2 x 4 a",                  // size not a number
           "Velutra: wrote summary 1:2 3 4 a%2",                // cut escape
           "Velutra: wrote summary 1:2 3 4 a%2Fb",              // a path, not a name
           "Velutra: wrote summary 1:2 3 4 ..",
           "Velutra: wrote summary 1:2  3 4 a",                 // two spaces
           "Velutra: wrote summary 1:2 3 4 a\tb",
       }) {
    EXPECT_FALSE(parse_wrote_report(line)) << line;
  }
  EXPECT_FALSE(parse_folder_report("Velutra: results folder 1:2"));
  // A space inside a path must arrive as %20, since a bare one separates fields.
  EXPECT_FALSE(parse_folder_report("Velutra: results folder 1:2 /a b"));
  // The name alone is as long as the limit, so the words before it take the line past it.
  EXPECT_FALSE(parse_wrote_report("Velutra: wrote summary 1:2 3 4 " + std::string(kLongestReportLine, 'a')));
}

TEST(ReportLines, EscapingKeepsEveryByte) {
  // All 256 byte values, NUL among them, so the text must be handled by its length and not as a C
  // string.
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  const std::string text = escaped(all);
  EXPECT_EQ(text.find(' '), std::string::npos);
  EXPECT_EQ(unescaped(text), all);
  EXPECT_FALSE(unescaped("a%zz"));
  // escaped() leaves no bare space, so a text holding one did not come from it and is refused.
  EXPECT_FALSE(unescaped("a b"));
}

}  // namespace
}  // namespace velutra::contract
