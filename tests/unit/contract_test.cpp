// The agreement between the window and the engine: what the window sends is
// what the engine reads, and a value either side refuses the other refuses
// too.
#include "base/contract.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/engine_command.hpp"
#include "app/field_check.hpp"
#include "engine/command_line.hpp"

namespace velutra {
namespace {

using Texts = std::vector<std::string>;

// The window's command line with its initial settings, entries 6 to 35.
const Texts kInitialPairs = {
    "-SL", "0.05", "-SLmodel", "0.05", "-numiter", "10000", "-IC", "AIC", "-normalize", "0",
    "-rdistrib", "0", "-zeros", "1e-06", "-models_choice", "1", "-models_bias", "1",
    "-models_femcompet", "1", "-models_malecompet", "1", "-models_seppar", "1",
    "-models_double", "0", "-models_all", "0", "-models_none", "0"};

// VELUTRA_ENGINE_EXE is a path set by the build, and just its last component is compared, so the
// build folder may change while the file name may not. The join adds one slash and leaves the
// space in the folder alone.
TEST(Contract, TheBuiltEngineHasTheFileNameTheWindowLooksFor) {
  EXPECT_EQ(contract::engine_file_name(), "Velutra_v1.2.2_U");
  EXPECT_EQ(std::filesystem::path(VELUTRA_ENGINE_EXE).filename().string(), contract::engine_file_name());
  EXPECT_EQ(engine_path("/opt/velutra desk", "Velutra_v1.2.2_U"), "/opt/velutra desk/Velutra_v1.2.2_U");
}

TEST(Contract, InitialSettingsGiveThe35EntriesInOrder) {
  const Texts argv = contract::engine_arguments("/opt/v/Velutra_v1.2.2_U", "/home/u/data/", "m1.txt",
                                                contract::initial_options(), contract::initial_model_flags());
  // 35 is the program, two entries each for -path and -input, and 15 option pairs: 1 + 4 + 30. The
  // check is fatal because begin() + 5 below would run past the end of a shorter list.
  ASSERT_EQ(argv.size(), 35u);
  EXPECT_EQ(Texts(argv.begin(), argv.begin() + 5),
            (Texts{"/opt/v/Velutra_v1.2.2_U", "-path", "/home/u/data/", "-input", "m1.txt"}));
  EXPECT_EQ(Texts(argv.begin() + 5, argv.end()), kInitialPairs);
}

TEST(Contract, SettingsEchoIsEveryPairEachTextFollowedByASpaceAndNoLineEnd) {
  std::string expected;
  for (const std::string& text : kInitialPairs) expected += text + " ";
  EXPECT_EQ(settings_echo(contract::initial_options(), contract::initial_model_flags()), expected);
}

TEST(Contract, FolderAndFileNamesAreEachOneEntryAsTheyStand) {
  // These texts carry spaces, brackets, dollar signs and semicolons that a shell would act on. A
  // size still at 35 shows that none is split, and entries 2 and 4 show that none is quoted or
  // escaped.
  for (const std::string folder : {"/home/u/my data/", "/tmp/[exit 7] $HOME {a\\ b}/", "//"}) {
    const std::string file = "m 1;$(rm -rf x).txt";
    const Texts argv = contract::engine_arguments("e", folder, file, contract::initial_options(),
                                                  contract::initial_model_flags());
    ASSERT_EQ(argv.size(), 35u);
    EXPECT_EQ(argv[2], folder);
    EXPECT_EQ(argv[4], file);
  }
}

TEST(Contract, SummaryIsNamedAfterTheInputFileWithItsExtension) {
  EXPECT_EQ(contract::summary_file_name("mates.txt"), "VTSummary_mates.txt.out");
  EXPECT_EQ(contract::results_folder_name, "VLT_Results");
}

// Settings as the user edits them in the window, one text a field.
struct Edit {
  std::string alpha, model_alpha, iterations, ic;
  bool normalize = false;
};

// What the window stores for an edit: each field's text must pass its
// keystroke form (the user can type it) and be valid; the model flags as the
// list's selection sets them.
OptionTable window_options(const Edit& e) {
  // Options without a member in Edit, such as -rdistrib and -zeros, keep their initial values; the
  // round-trip test counts on 0 and 1e-06 there.
  OptionTable options = contract::initial_options();
  const struct {
    Field field;
    const std::string& text;
  } fields[] = {{Field::alpha, e.alpha}, {Field::alphaM, e.model_alpha}, {Field::iter, e.iterations}, {Field::ic, e.ic}};
  for (const auto& f : fields) {
    // These checks are non-fatal, since a fatal gtest assertion needs a function returning void
    // and this one returns the table.
    EXPECT_TRUE(begins_field_value(f.field, f.text)) << f.text;
    EXPECT_TRUE(is_valid_field_text(f.field, f.text)) << f.text;
    // The stored text may differ from the typed one: "aic" has to be sent as "AIC".
    options.set(rule_of(f.field).option, stored_field_text(f.field, f.text));
  }
  options.set("-normalize", e.normalize ? "1" : "0");
  return options;
}

OptionTable model_flags(unsigned mask) {
  OptionTable models = contract::initial_model_flags();
  // Bit k switches the k-th flag in table order: mask 5, binary 101, sets flags 0 and 2 to "1" and
  // the rest to "0". The round-trip test compares s.models[k] with the same bit, so both lists
  // must keep one order.
  for (std::size_t k = 0; k < models.size(); ++k) models[k].second = (mask >> k) & 1 ? "1" : "0";
  return models;
}

engine::Settings parsed(const Texts& argv) {
  // The first entry is the program itself, which parse_command_line does not take.
  const auto result = engine::parse_command_line(Texts(argv.begin() + 1, argv.end()));
  // A refusal is recorded with its message first, because std::get on the next line then throws
  // std::bad_variant_access, which would not say why.
  if (const auto* e = std::get_if<engine::CommandLineError>(&result)) ADD_FAILURE() << e->message;
  return std::get<engine::Settings>(result);
}

TEST(Contract, WhatTheWindowSendsTheEngineReadsAsTheSameSettings) {
  // The values include the ends of the ranges, 0 and 1 for the levels, 1 and 10000000 for the
  // iterations, and mixed case for the criterion. A row without a fifth entry leaves normalize
  // false.
  const Edit edits[] = {
      {"0.05", "0.05", "10000", "AIC"},   {"0.050", "1", "1", "aic"},        {"1", "0", "10000000", "kic"},
      {"1.000", "0.5", "500", "Bic", true}, {"0.0", "0.999", "9999999", "bIC"}, {"0", "1.0", "10", "KIC", true},
  };
  for (const Edit& e : edits) {
    for (unsigned mask = 0; mask < (1u << contract::models.size()); ++mask) {
      const Texts argv = contract::engine_arguments("engine", "/home/u/data/", "m1.txt", window_options(e), model_flags(mask));
      const engine::Settings s = parsed(argv);
      EXPECT_EQ(s.folder, "/home/u/data/");
      EXPECT_EQ(s.file, "m1.txt");
      EXPECT_DOUBLE_EQ(s.SL, std::stod(e.alpha)) << e.alpha;
      EXPECT_DOUBLE_EQ(s.SLmodel, std::stod(e.model_alpha)) << e.model_alpha;
      EXPECT_EQ(s.numiter, std::stol(e.iterations));
      EXPECT_EQ(engine::criterion_name(s.IC), stored_field_text(Field::ic, e.ic));
      EXPECT_EQ(s.normalize, e.normalize);
      EXPECT_FALSE(s.rdistrib);
      EXPECT_DOUBLE_EQ(s.zeros, 1e-6);
      for (std::size_t k = 0; k < contract::models.size(); ++k) EXPECT_EQ(s.models[k], ((mask >> k) & 1) != 0) << mask;
      // The summary shows each option as it was sent (IC in upper case).
      for (const auto& [key, value, use] : s.given) {
        // A value is the entry right after its key. The fatal check below keeps sent + 1 from
        // being read when the key was not found.
        const auto sent = std::find(argv.begin(), argv.end(), key);
        ASSERT_NE(sent, argv.end()) << key;
        EXPECT_EQ(value, *(sent + 1)) << key;
      }
    }
  }
}

TEST(Contract, AValueOneStepOutsideItsRangeIsRefusedByBoth) {
  struct Case {
    const char* key;
    std::optional<Field> field;  // none: the window has no control for it
    std::string text;
  };
  const Case cases[] = {
      {"-SL", Field::alpha, "1.01"},          {"-SL", Field::alpha, "-0.01"},
      {"-SLmodel", Field::alphaM, "1.0001"},  {"-numiter", Field::iter, "0"},
      {"-numiter", Field::iter, "10000001"},  {"-IC", Field::ic, "AICC"},
      {"-IC", Field::ic, "XIC"},              {"-zeros", std::nullopt, "0"},
      {"-zeros", std::nullopt, "1"},          {"-normalize", std::nullopt, "2"},
      {"-rdistrib", std::nullopt, "-1"},      {"-models_all", std::nullopt, "2"},
  };
  for (const Case& c : cases) {
    if (c.field) {
      // Refused as the window refuses: RUN goes off with a file loaded.
      EXPECT_FALSE(is_valid_field_text(*c.field, c.text)) << c.key << " " << c.text;
      EXPECT_EQ(check_field(*c.field, c.text, Occasion::focusout, true).run, RunSwitch::disable) << c.key << " " << c.text;
    }
    // Both tables start afresh for each case and one option is then changed, so a refusal can come
    // from that value alone and not from an earlier case.
    OptionTable options = contract::initial_options();
    OptionTable models = contract::initial_model_flags();
    if (std::string_view(c.key).starts_with("-models_")) {
      models.set(c.key, c.text);
    } else {
      options.set(c.key, c.text);
    }
    const Texts argv = contract::engine_arguments("engine", "/d/", "m.txt", options, models);
    const auto result = engine::parse_command_line(Texts(argv.begin() + 1, argv.end()));
    ASSERT_TRUE(std::holds_alternative<engine::CommandLineError>(result)) << c.key << " " << c.text;
    // Searching with rfind at position 0 tests the start of the message, so the refusal has to
    // open with the option it is about.
    EXPECT_EQ(std::get<engine::CommandLineError>(result).message.rfind(c.key, 0), 0u) << c.key;
  }
}

}  // namespace
}  // namespace velutra
