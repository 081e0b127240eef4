// The engine as the window runs it: its command line, its input files and
// its summary file, through engine_main with a results folder of the test's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "engine/engine.hpp"
#include "engine/run_set.hpp"
#include "engine/summary.hpp"
#include "helpers/temp_folder.hpp"

namespace velutra::engine {
namespace {

using velutra::testing::TempFolder;

const std::string kData = std::string(VELUTRA_TEST_DATA) + "/engine/";

struct Outcome {
  int status;
  std::string out, err;
};

class EngineRun : public ::testing::Test {
 protected:
  Outcome run(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = engine_main(args, results(), out, err);
    return {status, out.str(), err.str()};
  }
  // The command line the window sends with its initial settings, for
  // `file` in the test data folder.
  std::vector<std::string> window_args(const std::string& file, std::vector<std::string> changed = {}) {
    OptionTable options = contract::initial_options();
    for (std::size_t c = 0; c + 1 < changed.size(); c += 2) {
      for (std::size_t k = 0; k < options.size(); ++k) {
        if (options[k].first == changed[c]) options[k].second = changed[c + 1];
      }
    }
    std::vector<std::string> args =
        contract::engine_arguments("engine", kData, file, options, contract::initial_model_flags());
    args.erase(args.begin());
    return args;
  }
  std::string results() const { return folder / "VLT_Results"; }
  std::string summary(const std::string& file) const { return folder.read("VLT_Results/" + contract::summary_file_name(file)); }

  TempFolder folder{"velutra-engine"};
};

struct BadOption {
  std::vector<std::string> args;  // replaces or adds to the window's arguments
  const char* named;              // the message must name this
};

class BadOptions : public EngineRun, public ::testing::WithParamInterface<BadOption> {};

TEST_P(BadOptions, GiveStatusTwoAndNameTheOption) {
  const BadOption& c = GetParam();
  std::vector<std::string> args = window_args("format2.txt", c.args);
  // Options the window never sends, or sends malformed, are appended.
  bool replaced = c.args.size() >= 2;
  for (std::size_t k = 0; replaced && k + 1 < c.args.size(); k += 2) {
    replaced = std::find(args.begin(), args.end(), c.args[k]) != args.end() &&
               std::find(args.begin(), args.end(), c.args[k + 1]) != args.end();
  }
  if (!replaced) args.insert(args.end(), c.args.begin(), c.args.end());
  const Outcome r = run(args);
  EXPECT_EQ(r.status, kBadCommandLine) << r.err;
  EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  EXPECT_FALSE(std::filesystem::exists(results()));
}

INSTANTIATE_TEST_SUITE_P(Cases, BadOptions, ::testing::Values(
    BadOption{{"-bogus", "1"}, "'-bogus'"},
    BadOption{{"-SL"}, "-SL: missing value"},
    BadOption{{"-SL", "1.5"}, "-SL"},
    BadOption{{"-SL", "-0.01"}, "-SL"},
    BadOption{{"-SLmodel", "abc"}, "-SLmodel"},
    BadOption{{"-SLmodel", "nan"}, "-SLmodel"},
    BadOption{{"-numiter", "0"}, "-numiter"},
    BadOption{{"-numiter", "10000001"}, "-numiter"},
    BadOption{{"-numiter", "1e4"}, "-numiter"},
    BadOption{{"-IC", "XIC"}, "-IC"},
    BadOption{{"-IC", ""}, "-IC"},
    BadOption{{"-normalize", "2"}, "-normalize"},
    BadOption{{"-rdistrib", "yes"}, "-rdistrib"},
    BadOption{{"-models_none", "-1"}, "-models_none"},
    BadOption{{"-zeros", "0"}, "-zeros"},
    BadOption{{"-SL", "0.1", "-SL", "0.2"}, "-SL: given more than once"},
    BadOption{{"-input", "../format2.txt"}, "-input"}));

TEST_F(EngineRun, PathAndInputAreRequiredAndTheRestHaveDefaults) {
  EXPECT_EQ(run({"-input", "format2.txt"}).status, kBadCommandLine);
  EXPECT_NE(run({"-path", kData}).err.find("-input"), std::string::npos);
  const Outcome r = run({"-input", "format2.txt", "-numiter", "100", "-path", kData});
  EXPECT_EQ(r.status, kDone) << r.err;
}

TEST_F(EngineRun, AcceptsTheLimitsOfEachOption) {
  const auto parsed = parse_command_line({"-path", "/d", "-input", "f.txt", "-SL", "1", "-SLmodel", "0", "-numiter",
                                          "10000000", "-IC", "kIc", "-models_all", "1", "-zeros", "0.5"});
  const Settings& s = std::get<Settings>(parsed);
  EXPECT_EQ(s.SL, 1.0);
  EXPECT_EQ(s.SLmodel, 0.0);
  EXPECT_EQ(s.numiter, 10'000'000);
  EXPECT_EQ(s.IC, Criterion::KIC);
  EXPECT_TRUE(s.models[6]);
  EXPECT_EQ(input_path(s), "/d/f.txt");
}

TEST_F(EngineRun, WritesTheSummaryBesideNothingElse) {
  const Outcome r = run(window_args("format2.txt", {"-numiter", "500"}));
  ASSERT_EQ(r.status, kDone) << r.err;
  const std::string text = summary("format2.txt");
  EXPECT_EQ(text.rfind("format2.txt: 78 matings, 2 x 3 types\n", 0), 0u);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(results())) left.push_back(e.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"VTSummary_format2.txt.out", "VTSummary_format2.txt.pdf",
                                            "VTSummary_format2.txt.png", "VTSummary_format2.txt.svg",
                                            "VTTables_format2.txt", "VTTables_format2.txt.xlsx"}));
  // The resampled statistics only when asked for, one row per iteration.
  ASSERT_EQ(run(window_args("format2.txt", {"-numiter", "300", "-rdistrib", "1"})).status, kDone);
  const std::string rows = folder.read("VLT_Results/VTRandom_format2.txt.tsv");
  EXPECT_EQ(rows.substr(0, rows.find('\n')), "iteration\tG random mating\tG isolation\tG selection");
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 301);
  EXPECT_EQ(rows.substr(rows.rfind('\n', rows.size() - 2) + 1, 4), "300\t");

  // A second run replaces the summary as a whole.
  ASSERT_EQ(run(window_args("format2.txt", {"-numiter", "600", "-IC", "BIC"})).status, kDone);
  EXPECT_NE(summary("format2.txt").find("-IC\tBIC\t"), std::string::npos);
}

// Files of each format go through, with the text a user checks first.
TEST_F(EngineRun, EachFormatGivesItsSummary) {
  struct Case {
    const char* file;
    const char* line1;
  } cases[] = {
      {"format3.dat", "format3.dat: 24 matings, 2 x 3 types"},
      {"format4_unequal.csv", "format4_unequal.csv: 4 mated pairs"},
      {"format5.csv", "format5.csv: 5 mated pairs"},
      {"decimal_comma.csv", "decimal_comma.csv: 3 mated pairs"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(window_args(c.file, {"-numiter", "200"}));
    ASSERT_EQ(r.status, kDone) << c.file << ": " << r.err;
    const std::string text = summary(c.file);
    EXPECT_EQ(text.substr(0, text.find('\n')), c.line1);
  }
  EXPECT_NE(summary("decimal_comma.csv").find("Females, mated\t3\t2.5000"), std::string::npos);
}

// The engine takes tables larger than the window shows (the window holds
// its grid to 101 x 101 cells).
TEST_F(EngineRun, SummarisesATableTooLargeForTheGrid) {
  std::string text = "#format\n1\n# types\n120\n#matings\n";
  for (int i = 0; i < 120; ++i) {
    for (int j = 0; j < 120; ++j) text += std::to_string(1 + (i == j) * 4) + (j + 1 < 120 ? " " : "\n");
  }
  const std::string file = folder.write("wide.txt", text);
  std::vector<std::string> args = window_args("wide.txt", {"-numiter", "50"});
  args[1] = folder.path() + "/";
  const Outcome r = run(args);
  ASSERT_EQ(r.status, kDone) << r.err;
  const std::string summary_text = summary("wide.txt");
  EXPECT_EQ(summary_text.substr(0, summary_text.find('\n')), "wide.txt: 14880 matings, 120 x 120 types");
}

// Every default of the engine is its option's initial text in the one
// table of rules: a table whose texts say otherwise gives settings that
// the analysis uses and the summary's SETTINGS prints, alike.
TEST_F(EngineRun, ADefaultChangedInTheTableIsUsedAndPrintedAlike) {
  OptionRules rules;
  rules.options[static_cast<std::size_t>(contract::Option::numiter)].initial = "321";
  rules.options[static_cast<std::size_t>(contract::Option::IC)].initial = "BIC";
  rules.options[static_cast<std::size_t>(contract::Option::SL)].initial = "0.01";
  rules.models[static_cast<std::size_t>(contract::Model::seppar)].initially_selected = false;
  const auto parsed = parse_command_line({"-path", kData, "-input", "format2.txt"}, rules);
  const Settings& s = std::get<Settings>(parsed);
  EXPECT_EQ(s.numiter, 321);
  EXPECT_EQ(s.IC, Criterion::BIC);
  EXPECT_EQ(s.SL, 0.01);
  EXPECT_FALSE(s.model(contract::Model::seppar));
  const AnalysisOptions options = analysis_options(s);
  EXPECT_EQ(options.iterations, 321);
  EXPECT_EQ(options.models.criterion, Criterion::BIC);
  auto input = read_input(s);
  const DiscreteTable& table = std::get<DiscreteTable>(input);
  const DiscreteResults r = analyse_discrete(table, options);
  EXPECT_EQ(r.iterations, 321);
  EXPECT_EQ(r.joint.iterations, 321);
  EXPECT_EQ(r.models.criterion, Criterion::BIC);
  EXPECT_EQ(r.models.find("separate"), nullptr);
  const std::string text = discrete_summary(s, table, r);
  for (const char* said : {"-numiter\t321\titerations of each randomization", "-IC\tBIC\tranks the models",
                           "-SL\t0.01\talpha of the tests", "Seppar\t0\t-models_seppar", "At alpha 0.01, 321 "}) {
    EXPECT_NE(text.find(said), std::string::npos) << said;
  }
  // The contract's own table as it stands: each initial text is one its
  // rule accepts, and a command line without the options is that table.
  const Settings plain = std::get<Settings>(parse_command_line({"-path", kData, "-input", "format2.txt"}));
  for (const contract::OptionRule& rule : contract::options) {
    EXPECT_TRUE(contract::accepts(rule.kind, rule.initial)) << rule.key;
    EXPECT_FALSE(rule.use.empty()) << rule.key;
  }
  EXPECT_EQ(plain.numiter, *contract::iterations_value(contract::options[2].initial));
  EXPECT_EQ(plain.zeros, *contract::zeros_value(contract::options[6].initial));
  EXPECT_EQ(plain.threads, 0);
}

struct RefusedInput {
  const char* file;
  const char* message;  // what the one-line message holds
};

class RefusedInputs : public EngineRun, public ::testing::WithParamInterface<RefusedInput> {};

TEST_P(RefusedInputs, GiveStatusThreeAndNameTheFileAndTheProblem) {
  const Outcome r = run(window_args(GetParam().file));
  EXPECT_EQ(r.status, kBadInput);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  // The folder is made before the file is read; nothing is left in it.
  EXPECT_TRUE(std::filesystem::is_empty(results()));
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedInputs, ::testing::Values(
    // What the window refuses, in its words.
    RefusedInput{"missing.txt", "Cannot open missing.txt: No such file or directory"},
    RefusedInput{"no_matings_tag.txt", "Cant find tag for matings in no_matings_tag.txt"},
    RefusedInput{"short_first_row.txt", "The first mating row of short_first_row.txt does not hold 2 counts"},
    RefusedInput{"tabs.tsv", "Wrong continuous format in tabs.tsv"},
    RefusedInput{"format2.xls", "format2.xls is not a mating file"},
    // Tokens the window shows as text but that are no numbers.
    RefusedInput{"bad_token.txt", "bad_token.txt: mating row 2, column 2: 'x' is not a number"},
    RefusedInput{"fractional_count.txt", "mating row 1, column 2: '1.5' is not a whole number of matings"},
    RefusedInput{"bad_premating.txt", "premating female numbers, item 2: 'y' is not a number"},
    RefusedInput{"absent_male.txt", "absent_male.txt: male type T2 has 7 matings but a premating number of 0"},
    RefusedInput{"bad_cell.csv", "bad_cell.csv: row 8, column 4 (Mat Male): 'abc' is not a number"},
    RefusedInput{"half_pair.csv", "half_pair.csv: row 8, column 4 (Mat Male): a mated pair needs both values"}));

TEST_F(EngineRun, AFolderIsNotAnInputFile) {
  std::filesystem::create_directory(folder / "dir.txt");
  const Outcome r = run({"-path", folder.path(), "-input", "dir.txt"});
  EXPECT_EQ(r.status, kBadInput);
  EXPECT_NE(r.err.find("dir.txt: it is not a regular file"), std::string::npos) << r.err;
}

// When the summary cannot be written the status is not 0 and the summary
// of the last run stays as it was.
TEST_F(EngineRun, UnwritableResultsKeepTheOldSummary) {
  ASSERT_EQ(run(window_args("format2.txt", {"-numiter", "100"})).status, kDone);
  const std::string old = summary("format2.txt");
  // The summary's name taken by a folder: the rename fails.
  std::filesystem::remove(folder / "VLT_Results/VTSummary_format3.dat.out");
  std::filesystem::create_directories(folder / "VLT_Results/VTSummary_format3.dat.out/inside");
  Outcome r = run(window_args("format3.dat", {"-numiter", "100"}));
  EXPECT_EQ(r.status, kCannotWrite);
  EXPECT_NE(r.err.find("VTSummary_format3.dat.out"), std::string::npos) << r.err;
  EXPECT_EQ(summary("format2.txt"), old);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(results())) ++entries;
  // format2's summary, figures, workbook and tables and the folder in
  // format3's way: format3's files stay out with its summary, and no
  // staging folder is left.
  EXPECT_EQ(entries, 7u);

  // The results folder's name taken by a file.
  TempFolder other{"velutra-engine"};
  other.write("VLT_Results", "not a folder");
  std::ostringstream out, err;
  EXPECT_EQ(engine_main(window_args("format2.txt", {"-numiter", "100"}), other / "VLT_Results", out, err),
            kCannotWrite);
  EXPECT_NE(err.str().find("it is not a folder"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace velutra::engine
