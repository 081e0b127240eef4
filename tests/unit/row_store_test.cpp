#include "tables/row_store.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velutra {
namespace {

using Row = std::vector<std::string>;

TEST(RowStore, RowsComeBackAsAppendedWhateverTheirCellsAndBlocks) {
  const Row rows[] = {
      {"1.5", "2", "", "x"},
      {},
      {std::string(127, 'a'), std::string(128, 'b')},  // the longest one-byte length and the next
      {std::string(16383, 'c'), std::string(16384, 'd')},
      {std::string("nul\0inside", 10), "\xC3\xA9t\xC3\xA9", "  spaced "},
      {std::string(5000, 'e')},  // larger than a block: a block of its own
      {"after", "the", "large", "one"},
  };
  // Blocks of 4 KiB: most rows begin a block of their own, some share one.
  RowStore store(4096);
  for (int copy = 0; copy < 3; ++copy)
    for (const Row& r : rows) store.append(r);
  ASSERT_EQ(store.size(), 3 * std::size(rows));
  for (std::size_t i = 0; i < store.size(); ++i) {
    EXPECT_EQ(store.row(i), rows[i % std::size(rows)]) << "row " << i;
  }
}

TEST(RowStore, AReplacedRowKeepsItsPlaceAndClearEmptiesTheStore) {
  RowStore store;
  store.append(Row{"a", "b"});
  store.append(Row{"c", "d"});
  store.replace(0, {"only one"});
  EXPECT_EQ(store.row(0), Row{"only one"});
  EXPECT_EQ(store.row(1), (Row{"c", "d"}));
  store.clear();
  EXPECT_TRUE(store.empty());
  store.append(Row{"e"});
  EXPECT_EQ(store.row(0), Row{"e"});
}

}  // namespace
}  // namespace velutra
