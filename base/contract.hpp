// The agreement between the window and the engine, written once: the
// engine's file name, the options and model families the window sends (their
// keys in order, initial values and the texts they are sent as), the values
// the engine accepts for each, the labels the window's model list shows, and
// where the engine leaves its summary. The window builds its command line
// from these tables and the engine parses and checks against them, so the two
// sides cannot drift apart.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/option_table.hpp"

namespace velutra::contract {

// The program version ("v1.2.2") and the platform suffix ("_U"). The build
// sets both from the CMake project, which also names the engine target.
extern const char* const version;
extern const char* const OS;

// "Velutra_" followed by the version and the platform suffix.
std::string engine_file_name();

// The two options that name the input file: its folder, ending with "/",
// and its name without folder.
inline constexpr std::string_view path_key = "-path";
inline constexpr std::string_view input_key = "-input";

// What a value must be.
enum class ValueKind {
  alpha,       // a number from 0 to 1
  iterations,  // a whole number from 1 to 10,000,000
  criterion,   // AIC, KIC or BIC in any letter case
  flag,        // 0 or 1
  zeros,       // a number above 0 and below 1
  threads,     // a whole number from 0 to 1024
};

// One option of the engine: its key, the text that stands for its default
// (the window sends it while nothing changed it, and the engine takes it
// when the option is left out), the values it accepts, the few words the
// summary's settings list gives it and the sentence of the engine's --help.
struct OptionRule {
  std::string_view key;
  std::string_view initial;  // the text sent while nothing changed it
  ValueKind kind;
  std::string_view use = {};   // "alpha of the tests"
  std::string_view help = {};  // "significance level of the tests: ..."
};

// The seven analysis options, in command-line order.
inline constexpr std::array<OptionRule, 7> options = {{
    {"-SL", "0.05", ValueKind::alpha, "alpha of the tests",
     "significance level of the tests: a p-value below it is reported as significant"},
    {"-SLmodel", "0.05", ValueKind::alpha, "alpha of the models",
     "significance level of the model comparisons (likelihood-ratio tests)"},
    {"-numiter", "10000", ValueKind::iterations, "iterations of each randomization and of the bootstrap",
     "iterations of each randomization and of the bootstrap; more give steadier p-values and intervals and take "
     "longer"},
    {"-IC", "AIC", ValueKind::criterion, "ranks the models", "information criterion that ranks the models"},
    {"-normalize", "0", ValueKind::flag, "standardize each trait",
     "1 puts each measured trait in standard units first (continuous files only)"},
    {"-rdistrib", "0", ValueKind::flag, "write the resampled statistics",
     "1 also writes every resampled statistic, one row per iteration, to VTRandom_{file}.tsv beside the summary"},
    {"-zeros", "1e-06", ValueKind::zeros, "stands in for a zero frequency",
     "small number that stands in for a zero frequency inside a logarithm"},
}};

// Position of an analysis option's key in `options`.
enum class Option { SL, SLmodel, numiter, IC, normalize, rdistrib, zeros };

// The engine's own option, not sent by the window: worker threads, 0 for
// one per core.
inline constexpr long threads_max = 1024;
inline constexpr OptionRule threads_option = {
    "-threads", "0", ValueKind::threads, "worker threads",
    "worker threads for the randomizations and the bootstrap, 0 for one per core; the summary is the same "
    "whatever the number"};

struct ModelRule {
  std::string_view key;
  bool initially_selected;
  std::string_view list_label;  // the item of the window's model list
};

// The eight model families, in command-line order; each is sent as "1" or "0".
inline constexpr std::array<ModelRule, 8> models = {{
    {"-models_choice", true, " Choice"},
    {"-models_bias", true, " Bias"},
    {"-models_femcompet", true, " FCompetition"},
    {"-models_malecompet", true, " MCompetition"},
    {"-models_seppar", true, " Seppar"},
    {"-models_double", false, " Double"},
    {"-models_all", false, " All"},
    {"-models_none", false, " None"},
}};

// Position of a model family's key in `models`.
enum class Model { choice, bias, femcompet, malecompet, seppar, double_, all, none };

inline constexpr long iterations_min = 1;
inline constexpr long iterations_max = 10'000'000;

enum class Criterion { AIC, KIC, BIC };
inline constexpr std::array<std::string_view, 3> criterion_names = {"AIC", "KIC", "BIC"};

// The values texts stand for, or none when the engine refuses the text.
// White space around a number is allowed; numbers use a point whatever the
// locale; whole numbers are judged on their digits, so no length overflows.
std::optional<double> alpha_value(std::string_view text);
std::optional<long> iterations_value(std::string_view text);
std::optional<Criterion> criterion_value(std::string_view text);
std::optional<bool> flag_value(std::string_view text);
std::optional<double> zeros_value(std::string_view text);
std::optional<long> threads_value(std::string_view text);

// Whether `text` is a value of `kind`.
bool accepts(ValueKind kind, std::string_view text);
// What a refused value should have been, for a one-line message: "a number
// between 0 and 1".
std::string_view expected_value(ValueKind kind);

// The option table and the model flags with their initial texts.
OptionTable initial_options();
OptionTable initial_model_flags();

// The engine's argument vector: the engine path (also the file started),
// "-path" and the input folder, "-input" and the input file name, then every
// option pair and every model pair as key and value in table order. Values go
// exactly as held: nothing is trimmed or reformatted.
std::vector<std::string> engine_arguments(const std::string& engine, const std::string& input_folder,
                                          const std::string& input_file, const OptionTable& options,
                                          const OptionTable& models);

// The folder the engine leaves its summaries in.
inline constexpr std::string_view results_folder_name = "VLT_Results";
// Its parent in the user's data folder, when it cannot be beside the executables.
inline constexpr std::string_view data_folder_name = "VelutraDesk";

// Where the summaries of the user running the program go, one rule that the
// engine and the window both follow (base/results_folder.hpp opens it):
// VLT_Results beside the executables, when the user can create it there or
// it is already a folder of the user's; otherwise VelutraDesk/VLT_Results in
// the user's data folder, created as needed.
// Either is open to its user alone. A VLT_Results that belongs to another
// user is never used, so two users who analyse files of the same name each
// keep their own summary; a symbolic link on the way is followed only when it
// is the user's own or root's. Beside executables under /usr (other than
// /usr/local) nothing is written: that tree is the package manager's.

// The rule in a few sentences, for the programs' help and manual pages.
std::string where_summaries_go();

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else
// .local/share in $HOME (or, without HOME, in the home folder of the user's
// account). Empty when none is known.
std::string user_data_home();

// ---- The files of one run ----
//
// A run on the input file {file} leaves one set of files in the results
// folder, each named from {file} with its extension:
//
//   summary     VTSummary_{file}.out    the text the window shows
//   figure      VTSummary_{file}.svg    the figures, drawn once and written
//               VTSummary_{file}.pdf    three ways
//               VTSummary_{file}.png    (300 dpi)
//   workbook    VTTables_{file}.xlsx    every table of the summary, a sheet each
//   tables      VTTables_{file}/        the same tables as CSV files, a file each
//   resampled   VTRandom_{file}.tsv     every resampled statistic (-rdistrib 1 only)
//
// The engine writes the whole set under temporary names and puts it in place
// with the summary last, so a reader never finds files of two runs side by
// side. Once every file is in place it says on standard output which files it
// wrote (report lines, below); the window reads the files it was told of, and
// only those.
enum class RunFile { summary, figure_svg, figure_pdf, figure_png, workbook, tables, resampled };

struct RunFileRule {
  RunFile kind;
  std::string_view word;    // its word in the engine's report lines
  std::string_view prefix;  // the name is prefix, {file}, suffix
  std::string_view suffix;
  bool folder;              // a folder of files rather than a file
};

// Every kind, in the order the engine puts them in place: the summary last.
inline constexpr std::array<RunFileRule, 7> run_files = {{
    {RunFile::resampled, "resampled", "VTRandom_", ".tsv", false},
    {RunFile::tables, "tables", "VTTables_", "", true},
    {RunFile::workbook, "workbook", "VTTables_", ".xlsx", false},
    {RunFile::figure_png, "figure-png", "VTSummary_", ".png", false},
    {RunFile::figure_pdf, "figure-pdf", "VTSummary_", ".pdf", false},
    {RunFile::figure_svg, "figure-svg", "VTSummary_", ".svg", false},
    {RunFile::summary, "summary", "VTSummary_", ".out", false},
}};

const RunFileRule& rule_of(RunFile kind);

// The part of every name that stands for the input file: the file's name
// itself while the longest name of the set fits in one name of the file
// system (255 bytes); a longer one is cut, at a character's edge, and ends in
// "~" and 16 hexadecimal digits of a hash of the whole name, so two long
// names that begin alike still get names of their own.
inline constexpr std::size_t kLongestName = 255;
std::string run_stem(std::string_view input_file);

// The name of one file of the set for `input_file`: "VTSummary_mates.txt.out"
// for RunFile::summary and "mates.txt".
std::string run_file_name(RunFile kind, std::string_view input_file);
std::string summary_file_name(std::string_view input_file);

// What identifies one file as written: a file replaced since, even by one of
// the same size, has another inode or another time of change.
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  unsigned long long size = 0;      // bytes; 0 for a folder
  long long changed_ns = 0;         // the time of its last change (st_ctim), in ns
  bool operator==(const FileIdentity&) const = default;
};

// ---- The engine's report lines ----
//
// After the set is in place the engine writes, on standard output, one line
// for the folder and then one line for each file it wrote, summary last:
//
//   "Velutra: results folder {device}:{inode} {folder path}"
//   "Velutra: wrote {word} {device}:{inode} {size} {changed_ns} {name}"
//
// {name} is the file's name in the folder, {folder path} the folder's whole
// path, each escaped (below) so a line holds no space or control character
// but those between its fields. Lines that are neither these nor progress
// lines are for people and are passed over.
struct ReportedFolder {
  std::string path;
  unsigned long long device = 0, inode = 0;
  bool operator==(const ReportedFolder&) const = default;
};
struct WrittenFile {
  RunFile kind = RunFile::summary;
  std::string name;
  FileIdentity identity;
  bool operator==(const WrittenFile&) const = default;
};

std::string folder_report_line(const ReportedFolder& folder);  // without line end
std::string wrote_report_line(const WrittenFile& file);        // without line end
// The line (without its line end; a trailing CR is allowed) read back, or
// nothing when it is not such a line.
std::optional<ReportedFolder> parse_folder_report(std::string_view line);
std::optional<WrittenFile> parse_wrote_report(std::string_view line);
// Longest report line: a folder path of PATH_MAX bytes, every byte escaped.
inline constexpr std::size_t kLongestReportLine = 16 * 1024;

// Bytes of a name as they go in a report line: '%', space, control
// characters, DEL and bytes of 0x80 and above as "%XX" (two upper-case
// hexadecimal digits), everything else as it is. `unescaped` undoes it, or
// gives nothing for a malformed text.
std::string escaped(std::string_view bytes);
std::optional<std::string> unescaped(std::string_view text);

}  // namespace velutra::contract
