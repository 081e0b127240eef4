/*
 * Builds the engine's argument list from a path, a folder, a file name and the two tables of
 * initial settings, and compares it entry by entry with literal texts. One list of expected pairs
 * serves both the argument list and the settings echo, so the two are held to the same keys,
 * values and order. Other tests change the tables or the names and check that the texts come
 * through unaltered.
 */
#include "app/engine_command.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velutra {
namespace {

using Texts = std::vector<std::string>;

// Seven option pairs, then eight model pairs: 30 texts, which with the five leading entries make
// 35. The comparisons are by position, so the order here counts as much as the values.
const Texts kInitialPairs = {
    "-SL", "0.05", "-SLmodel", "0.05", "-numiter", "10000", "-IC", "AIC", "-normalize", "0",
    "-rdistrib", "0", "-zeros", "1e-06", "-models_choice", "1", "-models_bias", "1",
    "-models_femcompet", "1", "-models_malecompet", "1", "-models_seppar", "1",
    "-models_double", "0", "-models_all", "0", "-models_none", "0"};

TEST(EngineCommand, EngineFileLiesInTheGivenFolder) {
  EXPECT_EQ(engine_file_name("v1.2.2", "_U"), "Velutra_v1.2.2_U");
  EXPECT_EQ(engine_path("/opt/velutra desk", "Velutra_v1.2.2_U"), "/opt/velutra desk/Velutra_v1.2.2_U");
}

TEST(EngineCommand, InitialSettingsGiveThe35EntriesInOrder) {
  const Texts argv = engine_arguments("/opt/v/Velutra_v1.2.2_U", "/home/u/data/", "m1.txt",
                                      initial_options(), initial_model_flags());
  ASSERT_EQ(argv.size(), 35u);
  EXPECT_EQ(Texts(argv.begin(), argv.begin() + 5),
            (Texts{"/opt/v/Velutra_v1.2.2_U", "-path", "/home/u/data/", "-input", "m1.txt"}));
  EXPECT_EQ(Texts(argv.begin() + 5, argv.end()), kInitialPairs);
}

TEST(EngineCommand, SettingsEchoIsEveryPairEachTextFollowedByASpaceAndNoLineEnd) {
  std::string expected;
  for (const std::string& text : kInitialPairs) expected += text + " ";
  EXPECT_EQ(settings_echo(initial_options(), initial_model_flags()), expected);
}

TEST(EngineCommand, FolderAndFileNamesAreEachOneEntryAsTheyStand) {
  // A shell would split or expand these names. The folder "//" must also stay as it is, not be
  // shortened to "/".
  for (const std::string folder : {"/home/u/my data/", "/tmp/[exit 7] $HOME {a\\ b}/", "//"}) {
    const std::string file = "m 1;$(rm -rf x).txt";
    const Texts argv = engine_arguments("e", folder, file, initial_options(), initial_model_flags());
    ASSERT_EQ(argv.size(), 35u);
    EXPECT_EQ(argv[2], folder);
    EXPECT_EQ(argv[4], file);
  }
}

TEST(EngineCommand, ChangedValuesPassUnchangedAndDeselectingKeepsEveryPair) {
  OptionTable options = initial_options();
  // Read as numbers and printed again, these would become 0.05 and 7; the test holds them to the
  // typed text.
  options.set("-SL", "0.050");
  options.set("-numiter", "007");
  options.set("-IC", "KIC");
  options.set("-normalize", "1");
  OptionTable models = initial_model_flags();
  for (std::size_t i = 0; i < models.size(); ++i) models[i].second = "0";

  const Texts argv = engine_arguments("e", "/d/", "f.txt", options, models);
  ASSERT_EQ(argv.size(), 35u);
  EXPECT_EQ(Texts(argv.begin() + 5, argv.begin() + 19),
            (Texts{"-SL", "0.050", "-SLmodel", "0.05", "-numiter", "007", "-IC", "KIC",
                   "-normalize", "1", "-rdistrib", "0", "-zeros", "1e-06"}));
  // Model pairs start at entry 19, after 5 leading entries and 14 option texts: i = 19 checks
  // models[0], i = 33 checks models[7].
  for (std::size_t i = 19; i < 35; i += 2) {
    EXPECT_EQ(argv[i], models[(i - 19) / 2].first);
    EXPECT_EQ(argv[i + 1], "0") << argv[i];
  }
}

}  // namespace
}  // namespace velutra
