#include "tables/cell_texts.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velutra {
namespace {

TEST(CellTexts, EachCellKeepsTheLastTextWrittenIntoIt) {
  CellTexts t(3, 4);
  EXPECT_EQ(t.at(2, 3), "");
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 4; ++c) t.set(r, c, std::to_string(r) + "." + std::to_string(c));
  // Shorter, longer, empty, with bytes a string would end at.
  t.set(1, 1, "7");
  t.set(1, 2, "a longer text than before");
  t.set(0, 0, "");
  t.set(2, 0, std::string("x\0y", 3));
  t.set(1, 1, "12");
  EXPECT_EQ(t.at(1, 1), "12");
  EXPECT_EQ(t.at(1, 2), "a longer text than before");
  EXPECT_EQ(t.at(0, 0), "");
  EXPECT_EQ(t.at(2, 0), std::string("x\0y", 3));
  EXPECT_EQ(t.at(1, 3), "1.3");
  EXPECT_EQ(t.at(2, 3), "2.3");
  t.clear();
  EXPECT_EQ(t.at(1, 2), "");
  EXPECT_EQ(t.buffer_bytes(), 0u);
}

TEST(CellTexts, RewritingCellsOverAndOverKeepsTheBufferNearTheTextsInUse) {
  CellTexts t(10, 10);
  // Each text longer than the last, so none fits in the place of the one before.
  const auto text = [](int round) { return std::string(10'000 + round, 'z') + std::to_string(round); };
  for (int round = 0; round < 300; ++round) {
    for (std::size_t c = 0; c < 10; ++c) t.set(static_cast<std::size_t>(round % 10), c, text(round));
  }
  // About 1 MB is in use, 30 MB were written.
  EXPECT_LE(t.buffer_bytes(), 2 * 100u * text(299).size() + (std::size_t(1) << 20));
  for (std::size_t r = 0; r < 10; ++r) EXPECT_EQ(t.at(r, 9), text(290 + static_cast<int>(r))) << r;
}

TEST(CellTexts, ALongTextIsShownByItsBeginningCutBetweenCharacters) {
  EXPECT_EQ(shown_cell_text("12"), "12");
  const std::string whole(kShownCellBytes, 'a');
  EXPECT_EQ(shown_cell_text(whole), whole);
  EXPECT_EQ(shown_cell_text(whole + "b"), whole + "\u2026");
  // A two-byte character across the limit goes whole into the ellipsis.
  const std::string across = std::string(kShownCellBytes - 1, 'a') + "\u00e9" + "z";
  EXPECT_EQ(shown_cell_text(across), std::string(kShownCellBytes - 1, 'a') + "\u2026");
}

}  // namespace
}  // namespace velutra
