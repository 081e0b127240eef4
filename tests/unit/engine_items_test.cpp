// What a biologist reads in the summary of a table with types that never
// mated, with parameters that run off, with models that are one model, and
// the joint indices: through the whole engine, as the window runs it, on
// small files of tests/data/engine. The figures expected come from the
// independent references (tests/reference/*.py) where they are numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "base/contract.hpp"
#include "engine/engine.hpp"
#include "helpers/temp_folder.hpp"

namespace velutra::engine {
namespace {

using velutra::testing::TempFolder;

const std::string kData = std::string(VELUTRA_TEST_DATA) + "/engine/";

// The summary of `file` with the window's settings, `changed` replacing
// some of them, and 2000 iterations.
std::string summary_of(const std::string& file, std::vector<std::string> changed = {}) {
  TempFolder folder{"velutra-items"};
  std::vector<std::string> args{"-path", kData, "-input", file, "-numiter", "2000", "-threads", "2"};
  args.insert(args.end(), changed.begin(), changed.end());
  std::ostringstream out, err;
  const int status = engine_main(args, folder / "VLT_Results", out, err);
  EXPECT_EQ(status, 0) << err.str();
  return folder.read("VLT_Results/" + contract::summary_file_name(file));
}

// The text with its prose lines joined, so a phrase is found wherever the
// pane's width cut it.
std::string flat(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// The row of the table of models that begins with `model`.
std::string models_row(const std::string& text, const std::string& model) {
  const std::size_t at = text.find("\n" + model + "\t", text.find("\nMODELS\n"));
  if (at == std::string::npos) return "";
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

struct Case {
  const char* file;
  std::vector<std::string> settings;
  std::vector<std::string> says, never;  // in the text with its lines joined
  std::vector<std::pair<std::string, std::string>> model_rows;  // a model's row, and a cell it must hold
};

class SummaryItems : public ::testing::TestWithParam<Case> {};

TEST_P(SummaryItems, SayWhatTheNumbersAre) {
  const Case& c = GetParam();
  const std::string text = summary_of(c.file, c.settings);
  const std::string joined = flat(text);
  for (const std::string& s : c.says) EXPECT_NE(joined.find(s), std::string::npos) << c.file << ": " << s << "\n" << text;
  for (const std::string& s : c.never) EXPECT_EQ(joined.find(s), std::string::npos) << c.file << ": " << s << "\n" << text;
  for (const auto& [model, cell] : c.model_rows) {
    const std::string row = models_row(text, model);
    EXPECT_NE(("\t" + row + "\t").find("\t" + cell + "\t"), std::string::npos) << c.file << ": " << model << " " << cell
                                                                             << " in '" << row << "'";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SummaryItems,
    ::testing::Values(
        // Types left out: like pairs, names and reasons go by the types' numbers.
        Case{"unmated_female_and_male.txt",
             {},
             {"Left out: female type T3 (no matings) and male type T2 (no matings).", "T1\t0.5517\t0.5862",
              "T2\t0.4483 T3\t\t0.4138"},
             {"T2 x T3 pairs"},
             // ln L of choice on the like pair T1 x T1 alone (model_reference.py).
             {{"Choice", "-6.39"}}},
        Case{"absent_male_type.txt",
             {},
             {"b(T3)", "c(T3)"},
             {"b(T2)", "T2 x T2 pairs"},
             {{"Sep. choice", "-12.61"}}},
        Case{"unmated_females_unequal.dat",
             {},
             {"Choice not fitted: choice terms need like pairs, and the file lists 4 female and 2 male types.",
              "I_PSI and I_PTI are not measured: the file lists 4 female and 2 male types, so no pair is a like pair."},
             {"\tinf", "c = "},
             {}},
        Case{"unmated_male.txt",
             {},
             {"c(T1)", "c(T3)", "d(T1,T3)"},
             {"need as many female as male types", "c(T2)"},
             {{"Choice", "1"}, {"Choice", "-9.33"}}},
        // Parameters that run off or are undetermined: no numbers, the cells that make it so.
        Case{"unmated_females.txt",
             {"-models_all", "1"},
             {"a(T3) is at the boundary: it runs to -infinity, as the fit sends T3 x T1, T3 x T2, T3 x T3 (no matings) "
              "to 0; no finite value fits best",
              "a(T3)\t-\t-\t0.000\t0", "c(T3)\t-\t-\t0.000\t0",
              "a(T3) has no average: it runs to infinity or is undetermined in every model that holds it",
              "c(T3) has no average"},
             {"= -:", "- times", "= -inf", "\tinf\t0", "\t-inf\t0"},
             {}},
        // One model in two parametrizations, fitted and counted once; averages of every choice parameter.
        Case{"zero_cell.txt",
             {"-models_all", "1"},
             {"Asym. + F stands also for Asym. + M", "ln L includes the multinomial constant"},
             {},
             {}},
        // The joint indices and their intervals (joint_reference.py: I_PSI 0.5056, I_PTI 0.5021).
        Case{"wings.txt",
             {},
             {"JOINT INDICES", "I_PSI\t0.5056\t", "I_PTI\t0.5021\t", "A(T1,T2)\t0.0541\t", "RELATIVE MATING SUCCESS",
              "PSI INTERVALS", "T1 x T1\t1.7060\t", "Joint isolation I_PSI = 0.51 (95%:"},
             {},
             {}}));

// A model merged into another has no row of its own.
TEST(SummaryItems, AMergedModelHasNoRowOfItsOwn) {
  const std::string text = summary_of("zero_cell.txt", {"-models_all", "1"});
  EXPECT_EQ(models_row(text, "Asym. + M"), "");
  EXPECT_NE(models_row(text, "Asym. + F"), "");
}

}  // namespace
}  // namespace velutra::engine
