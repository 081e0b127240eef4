// Small tables the engine's tests share.
#pragma once

#include "engine/discrete_analysis.hpp"

namespace velutra::engine::testing {

// The two-female, three-male table of tests/data/engine/format2.txt, with
// its premating numbers: strong assortment against even numbers.
inline DiscreteTable format2_table() {
  DiscreteTable t;
  t.format = 2;
  t.K1 = 2;
  t.K2 = 3;
  t.counts = {30, 5, 4, 6, 25, 8};
  t.female_premating = {11, 8};
  t.male_premating = {10, 12, 9};
  return t;
}

// The options with the traits standardized first, or not.
inline AnalysisOptions normalized(AnalysisOptions o, bool on) {
  o.models.normalize = on;
  return o;
}

}  // namespace velutra::engine::testing
