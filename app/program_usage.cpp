/*
 * Sorts the command line into one of three requests and builds the texts for help, version and
 * manual page. The help and the manual page share the same description, option list and exit
 * statuses, so a change in one of those helpers reaches both: the help lays them out as plain
 * text, the manual page as roff. The functions keep no state, print nothing and can be called in
 * any order; the caller writes out the string it gets.
 */
#include "app/program_usage.hpp"

#include "base/contract.hpp"
#include "base/usage_text.hpp"

namespace velutra {
namespace {

// Drops the first character of contract::version, so "v1.2" would give "1.2". The constant must
// not be empty, since substr(1) throws on an empty string.
std::string version_number() { return std::string(contract::version).substr(1); }

std::string what_it_does() {
  return "Opens the VelutraDesk window, where a mating data file is analysed in three steps: INPUT chooses the "
         "file (a discrete file, .txt or .dat, or a continuous one, .csv or .tsv) and shows it in a table; the "
         "PARAMETERS and MODELS boxes set the analysis; RUN runs the analysis engine, " +
         contract::engine_file_name() +
         ", which lies in the same folder as this program, and shows its summary under RESULTS. The "
         "results pane's menu (right click, Shift-F10 or the Menu key) copies from the summary, opens the "
         "summary, the figure, the workbook or the results folder with the desktop's own programs (xdg-open) "
         "and saves every file of the run in a folder of your choice (Control-S). The window needs a graphical "
         "display. Arguments other than --help and --version are ignored.";
}

std::vector<usage::Group> option_groups() {
  return {{"Options",
           {{"--help", "", "show this help and exit"}, {"--version", "", "show the version and exit"}}}};
}

std::vector<usage::ExitStatus> exit_statuses() {
  return {{0, "the window was closed"},
          {1, "there is no display to open the window on"}};
}

}  // namespace

ProgramRequest program_request(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    // Arguments after "--" are not looked at, so "-- --help" opens the window. The comparisons are
    // exact: "--help=all" matches nothing and is skipped.
    if (arg == "--") break;
    if (arg == "--help") return ProgramRequest::help;
    if (arg == "--version") return ProgramRequest::version;
  }
  return ProgramRequest::window;
}

std::string program_help() {
  std::string out = "Usage: VelutraDesk [--help | --version]\n\n";
  out += usage::wrapped(what_it_does()) + "\n\n";
  // Only the wrapped paragraphs get line ends added here; the spacing after the option groups and
  // the exit statuses has to come from the functions that lay them out.
  out += usage::plain_groups(option_groups());
  out += usage::wrapped(contract::where_summaries_go()) + "\n\n";
  out += usage::plain_exit_statuses(exit_statuses());
  return out;
}

std::string program_version() { return "VelutraDesk " + version_number() + "\n"; }

std::string program_manual_page() {
  namespace roff = usage::roff;
  std::string page = roff::title("VelutraDesk", "VelutraDesk " + version_number());
  page += roff::section("NAME");
  // This line is raw roff: the doubled backslash puts \- into the page, which roff prints as a
  // minus sign.
  page += "VelutraDesk \\- analyse mating data in a desktop window\n";
  page += roff::section("SYNOPSIS");
  page += "\\fBVelutraDesk\\fR [\\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR]\n";
  page += roff::section("DESCRIPTION");
  page += roff::paragraph(what_it_does());
  page += roff::paragraph(
      "The user guide, guide.md in the documentation folder of VelutraDesk (/usr/share/doc/velutradesk on "
      "Debian), shows a first analysis step by step, describes every input format and explains each part of a "
      "summary; example files lie beside it.");
  page += roff::section("OPTIONS");
  page += roff::groups(option_groups());
  page += roff::section("FILES");
  page += roff::paragraph(contract::where_summaries_go());
  page += roff::section("ENVIRONMENT");
  page += roff::item({"DISPLAY", "", "the X display the window opens on"});
  page += roff::item({"XDG_DATA_HOME", "", "the user's data folder, when it is an absolute path"});
  page += roff::item({"HOME", "", "the user's home folder, whose .local/share is the data folder otherwise"});
  page += roff::section("EXIT STATUS");
  page += roff::exit_statuses(exit_statuses());
  page += roff::section("SEE ALSO");
  // The name is escaped because it is joined into raw roff, where a backslash would start a
  // command; \fB and \fR switch bold on and off around it.
  page += "\\fB" + roff::escaped(contract::engine_file_name()) + "\\fR(1)\n";
  return page;
}

}  // namespace velutra
