// The summary's sections on the joint figures of a discrete file (I_PSI,
// I_PTI, the asymmetry indices, relative mating success and each pair's
// PSI interval), and how a large table is cut down to the rows that matter.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/command_line.hpp"
#include "engine/discrete_analysis.hpp"
#include "engine/model_summary.hpp"

namespace velutra::engine {

// Past this many types a side, the summary lists only the rows that
// matter, at most kMostRows in a table, and says where the full tables are.
inline constexpr int kLargeTable = 20;
inline constexpr std::size_t kMostRows = 50;

bool large_table(const DiscreteTable& table);

// "T1 x T2": the pair at `k` (row by row), female type first.
std::string pair_name(const DiscreteTable& table, std::size_t k);

// For a large table, at most kMostRows rows a parameter table and where the
// full tables are; for others, every row.
SummaryScope summary_scope(const Settings& settings, const DiscreteTable& table);

// The pairs a pair table lists: every pair, or for a large table every pair
// significant after Holm's adjustment (at alpha, by any of its indices),
// then those with the largest |ln PSI|, at most kMostRows in all; in the
// table's order, row by row.
std::vector<std::size_t> pairs_listed(const DiscreteTable& table, const DiscreteResults& r, double alpha);

// The sentence after a pair table of a large table: how many pairs it
// leaves out and where they are. Empty when it lists them all.
std::string pairs_left_note(const DiscreteTable& table, std::size_t listed, const SummaryScope& scope);

// The types as the summary lists them, by their numbers in the file: each
// with its row and column in the table as analysed, -1 where that sex has
// no such type.
struct TypeRow {
  std::string name;
  int row = -1, column = -1;
};
std::vector<TypeRow> type_rows(const DiscreteTable& table);

// One sentence for the findings: I_PSI with its interval, or why it is not
// measured.
std::string joint_finding(const DiscreteResults& r);

// The JOINT INDICES section, with asymmetry, relative mating success and
// the PSI intervals of the pairs listed.
std::string joint_section(const DiscreteTable& table, const DiscreteResults& r, const std::vector<std::size_t>& pairs,
                          const SummaryScope& scope);

}  // namespace velutra::engine
