// The engine's turn from tokens to a table: a type that mated while absent
// before mating is refused by name; a type with nothing to say is left out.
#include <gtest/gtest.h>

#include "engine/input_data.hpp"

namespace velutra::engine {
namespace {

DiscreteTokens tokens(int format, std::vector<std::vector<std::string>> rows, std::vector<std::string> females = {},
                      std::vector<std::string> males = {}) {
  DiscreteTokens t;
  t.format = format;
  t.K1 = static_cast<int>(rows.size());
  t.K2 = static_cast<int>(rows.front().size());
  t.rows = std::move(rows);
  t.female_premating = std::move(females);
  t.male_premating = std::move(males);
  return t;
}

TEST(DiscreteInput, ATypeThatMatedCannotBeAbsentBeforeMating) {
  struct Case {
    DiscreteTokens in;
    const char* message;
  } cases[] = {
      {tokens(0, {{"3", "1"}, {"2", "4"}}, {"5", "0"}, {"6", "6"}),
       "m.txt: female type T2 has 6 matings but a premating number of 0; give the number present before mating"},
      {tokens(0, {{"3", "0", "1"}, {"2", "0", "0"}}, {"5", "5"}, {"6", "6", "0"}),
       "m.txt: male type T3 has 1 mating but a premating number of 0; give the number present before mating"},
  };
  for (const Case& c : cases) {
    const auto read = discrete_table_from(c.in, "m.txt");
    ASSERT_TRUE(std::holds_alternative<InputError>(read)) << c.message;
    EXPECT_EQ(std::get<InputError>(read).message, c.message);
  }
}

TEST(DiscreteInput, TypesWithNothingToSayAreLeftOut) {
  // Male type 2: no matings and none before mating; female type 1: no
  // matings but present, so she stays (random mating and selection count her).
  auto read = discrete_table_from(tokens(0, {{"0", "0", "0"}, {"4", "0", "2"}, {"1", "0", "5"}}, {"3", "4", "5"},
                                         {"6", "0", "7"}),
                                  "m.txt");
  ASSERT_TRUE(std::holds_alternative<DiscreteTable>(read));
  DiscreteTable t = std::get<DiscreteTable>(read);
  EXPECT_EQ(t.K1, 3);
  EXPECT_EQ(t.K2, 2);
  EXPECT_EQ(t.counts, (std::vector<std::int64_t>{0, 0, 4, 2, 1, 5}));
  EXPECT_EQ(t.male_premating, (std::vector<double>{6, 7}));
  EXPECT_EQ(t.male_name(1), "T3");
  EXPECT_EQ(t.female_name(0), "T1");
  EXPECT_EQ(t.left_out, std::vector<std::string>{"male type T2 (no matings, none present before mating)"});

  // Without premating numbers a type that never mated is left out.
  read = discrete_table_from(tokens(1, {{"2", "1"}, {"0", "0"}, {"1", "3"}}), "m.txt");
  t = std::get<DiscreteTable>(read);
  EXPECT_EQ(t.K1, 2);
  EXPECT_EQ(t.female_name(1), "T3");
  EXPECT_EQ(t.left_out, std::vector<std::string>{"female type T2 (no matings)"});

  // Nothing to leave out: the table as read.
  t = std::get<DiscreteTable>(discrete_table_from(tokens(1, {{"2", "1"}, {"1", "3"}}), "m.txt"));
  EXPECT_TRUE(t.left_out.empty());
  EXPECT_TRUE(t.female_names.empty());
}

}  // namespace
}  // namespace velutra::engine
