// The analysis of a measured trait in mated pairs (and, for format 4, in the
// population the pairs come from): assortative mating as the correlation of
// the female's and the male's trait, and the selection differential of
// each sex.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/discrete_analysis.hpp"

namespace velutra::engine {

struct ContinuousData {
  int format = 5;
  std::vector<double> population_females, population_males;  // format 4 only
  std::vector<double> mated_females, mated_males;            // one per pair, same length
  // The trait's name and unit as row 3 of the file gives them ("body
  // length", "mm"); empty when it gives none.
  std::string trait, unit;
};

struct SelectionDifferential {
  std::size_t population = 0, mated = 0;
  double population_mean = 0, population_sd = 0, mated_mean = 0;
  double S = 0;             // mated mean minus population mean
  double standardized = 0;  // S in population standard deviations; NaN when the sd is 0
  double p = 1;             // permutation p-value, two-sided
  bool measured = false;    // both groups hold values
};

struct ContinuousResults {
  std::size_t pairs = 0;
  double female_mean = 0, female_sd = 0, male_mean = 0, male_sd = 0;  // of the mated
  double r = 0;        // Pearson correlation; NaN when a trait does not vary
  double p_r = 1;      // permutation p-value, two-sided
  bool correlation_measured = false;
  SelectionDifferential female, male;
  bool normalized = false;
  bool normalize_skipped = false;  // asked for, but a trait's sd is 0
  long iterations = 0;
  // Each iteration's resampled r and selection differentials, in order;
  // empty unless AnalysisOptions::keep_resampled.
  std::vector<double> resampled_r, resampled_female_S, resampled_male_S;
  ModelReport models;  // the fitted models, ranked and averaged
};

// The correlation, the selection differentials and the model fits. With
// `options.models.normalize`, each trait is first put in standard units: for
// format 4 by the mean and sd of its population column, for format 5 by
// those of its mated column.
ContinuousResults analyse_continuous(const ContinuousData& data, const AnalysisOptions& options);

// Puts each trait in standard units, as "-normalize" asks: for format 4 by
// the mean and sd of its population column, for format 5 by those of its
// mated column. False, with nothing changed, when a reference column does
// not vary.
bool standardize_traits(ContinuousData& data);

double mean_of(const std::vector<double>& v);
double sd_of(const std::vector<double>& v);  // sample standard deviation, n - 1

}  // namespace velutra::engine
