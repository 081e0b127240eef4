/*
 * Builds the engine's help, version line and manual page, and tells from the arguments which of
 * them is asked for. The help and the manual page draw on the same pieces: the description, the
 * option groups, the list of files written and the exit statuses. Those pieces take keys, defaults
 * and file names from the contract's rules, so the two texts cannot disagree; only the last step
 * differs, plain wrapped text for one and roff for the other.
 */
#include "engine/usage.hpp"

#include "base/contract.hpp"
#include "engine/command_line.hpp"
#include "engine/engine.hpp"

namespace velutra::engine {
namespace {

using contract::ValueKind;

std::string value_name(ValueKind kind) {
  switch (kind) {
    case ValueKind::alpha: return "ALPHA";
    case ValueKind::iterations: return "N";
    case ValueKind::criterion: return "IC";
    case ValueKind::flag: return "0|1";
    case ValueKind::zeros: return "X";
    case ValueKind::threads: return "N";
  }
  // Reached only when `kind` is none of the cases above, so a kind added without a case shows as
  // VALUE in both texts.
  return "VALUE";
}

// An option's line of the help: its key, its value and what it does, the
// values it takes and its default, all from its rule.
usage::Item option_item(const contract::OptionRule& rule) {
  // The description reads "HELP; EXPECTED (default INITIAL)", so a rule's help text has to run on
  // into a semicolon and needs neither a full stop nor its default.
  return {std::string(rule.key), value_name(rule.kind),
          std::string(rule.help) + "; " + std::string(contract::expected_value(rule.kind)) + " (default " +
              std::string(rule.initial) + ")"};
}

// An indent in a model's label would otherwise leave a gap in the middle of "the ... family".
std::string without_leading_spaces(std::string_view label) {
  while (!label.empty() && label.front() == ' ') label.remove_prefix(1);
  return std::string(label);
}

std::string program() { return contract::engine_file_name(); }
// Drops the first character of contract::version, which must therefore not be empty: substr throws
// std::out_of_range when it starts past the end.
std::string version_number() { return std::string(contract::version).substr(1); }

// The help wraps this text and the manual page passes it to roff::paragraph, so it is kept as one
// run of plain prose, without line breaks or markup of either form.
const char* const kWhat =
    "Analyses the mating data in the file FILE of FOLDER: a discrete file of mating counts between female and "
    "male types, or a continuous file of a trait measured in mated pairs. It tests whether mating is random, "
    "measures sexual isolation and sexual selection, and writes a summary that VelutraDesk shows. VelutraDesk "
    "runs this program with every option; run by hand, an option left out takes its default. Options and their "
    "values are separate arguments, in any order.";

}  // namespace

std::string files_written() {
  using contract::RunFile;
  // Names come from the contract's own naming function, given the same placeholder FILE that the
  // -input option shows, so a changed naming rule reaches this text by itself.
  const auto name = [](RunFile kind) { return contract::run_file_name(kind, "FILE"); };
  return "Beside the summary, " + name(RunFile::summary) + ", a run writes its figures, " + name(RunFile::figure_svg) +
         ", " + name(RunFile::figure_pdf) + " and " + name(RunFile::figure_png) +
         " (300 dpi), the same drawing in three forms; every table of the summary, with every pair, in the workbook " +
         name(RunFile::workbook) + " (a sheet a table) and as CSV files, one a table, in the folder " +
         name(RunFile::tables) + "/; and, with -rdistrib 1, every resampled statistic in " + name(RunFile::resampled) +
         ". The files of a run are put in place as one set: a later run on a file of the same name replaces every "
         "file of the earlier run, and a run that fails or is stopped leaves the earlier run's files as they were.";
}

// The order of the groups, and of the items in each, is the order in which both the help and the
// manual page show them.
std::vector<usage::Group> option_groups() {
  std::vector<usage::Group> groups;
  groups.push_back({"Input file (both required)",
                    {{std::string(contract::path_key), "FOLDER", "the folder of the input file"},
                     {std::string(contract::input_key), "FILE",
                      "the input file's name, without folder: .txt or .dat for a discrete file, .csv or .tsv for a "
                      "continuous one"}}});

  usage::Group analysis{"Analysis options", {}};
  // A rule added to contract::options appears here without further work, while the threads option
  // is a rule of its own and is placed by hand in the last group.
  for (const contract::OptionRule& rule : contract::options) {
    analysis.items.push_back(option_item(rule));
  }
  groups.push_back(std::move(analysis));

  usage::Group models{"Model families (1 asks for the family, 0 leaves it out)", {}};
  for (const contract::ModelRule& rule : contract::models) {
    // A label "  X" on a family selected at the start gives "the X family (default 1)".
    models.items.push_back({std::string(rule.key), "0|1",
                            "the " + without_leading_spaces(rule.list_label) + " family (default " +
                                (rule.initially_selected ? "1" : "0") + ")"});
  }
  groups.push_back(std::move(models));

  groups.push_back({"Other",
                    {option_item(contract::threads_option),
                     {"--help", "", "show this help and exit"},
                     {"--version", "", "show the version and exit"}}});
  return groups;
}

// The codes are given by their constants, so the documented numbers follow the values the
// constants hold; a new status needs a line here to be documented.
std::vector<usage::ExitStatus> exit_statuses() {
  return {{kDone, "the summary is written"},
          {kFailed, "the analysis failed for another reason"},
          {kBadCommandLine, "the command line is wrong"},
          {kBadInput, "the input file is refused"},
          {kCannotWrite, "the summary cannot be written"}};
}

Request request_of(const std::vector<std::string>& args) {
  // Arguments come as key and value pairs, so only the even places are looked at. With "-input
  // --help" the second word is a file's name and the answer is run; with "-path X --help" the
  // third word is a key and the answer is help. The list must start at the first key, without the
  // program's name, or keys and values would change places. When both requests are present, the
  // earlier one wins.
  for (std::size_t i = 0; i < args.size(); i += 2) {
    if (args[i] == "--help") return Request::help;
    if (args[i] == "--version") return Request::version;
  }
  return Request::run;
}

std::string help_text() {
  const std::string name = program();
  std::string out = "Usage: " + name + " -path FOLDER -input FILE [OPTION VALUE]...\n       " + name +
                    " --help | --version\n\n";
  out += usage::wrapped(kWhat) + "\n\n";
  out += usage::plain_groups(option_groups());
  out += usage::wrapped(contract::where_summaries_go()) + "\n\n";
  out += usage::wrapped(files_written()) + "\n\n";
  out += usage::plain_exit_statuses(exit_statuses());
  out += "A failure is explained in one line on standard error.\n";
  return out;
}

std::string version_text() { return program() + " (VelutraDesk) " + version_number() + "\n"; }

std::string manual_page() {
  namespace roff = usage::roff;
  // Escaped for the lines put together by hand below; roff::title is given the plain name instead.
  const std::string name = roff::escaped(program());
  std::string page = roff::title(program(), "VelutraDesk " + version_number());
  page += roff::section("NAME");
  page += name + " \\- the analysis engine of VelutraDesk, for mating data\n";
  page += roff::section("SYNOPSIS");
  // In roff "\-" is a minus sign, where a bare "-" may be set as a hyphen that no longer works
  // when copied into a shell. "\fB", "\fI" and "\fR" switch to bold, italic and roman.
  page += "\\fB" + name + "\\fR \\fB\\-path\\fR \\fIFOLDER\\fR \\fB\\-input\\fR \\fIFILE\\fR [\\fIOPTION VALUE\\fR]...\n";
  // A roff request such as ".br" counts only at the start of a line, so the line before must end
  // in a line end. Without the break both forms of the command would be filled into one paragraph.
  page += ".br\n\\fB" + name + "\\fR \\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR\n";
  page += roff::section("DESCRIPTION");
  page += roff::paragraph(kWhat);
  page += roff::paragraph(
      "The user guide, guide.md in the documentation folder of VelutraDesk (/usr/share/doc/velutradesk on "
      "Debian), describes the input files and how to read a summary.");
  page += roff::section("OPTIONS");
  page += roff::groups(option_groups());
  page += roff::section("FILES");
  page += roff::paragraph(contract::where_summaries_go());
  page += roff::paragraph(files_written());
  page += roff::section("ENVIRONMENT");
  page += roff::item({"XDG_DATA_HOME", "", "the user's data folder, when it is an absolute path"});
  page += roff::item({"HOME", "", "the user's home folder, whose .local/share is the data folder otherwise"});
  page += roff::section("EXIT STATUS");
  page += roff::exit_statuses(exit_statuses());
  page += roff::paragraph("A failure is explained in one line on standard error.");
  page += roff::section("SEE ALSO");
  page += "\\fBVelutraDesk\\fR(1)\n";
  return page;
}

}  // namespace velutra::engine
