// The model families a run can fit, what each model holds and how its
// parameters are laid out. A model is one choice part (none, one choice
// parameter, one per like pair, or choice with asymmetric reciprocal
// crosses) joined to one competition part (none, female, male, both); the
// saturated model stands apart.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/contract.hpp"

namespace velutra::engine {

enum class ChoicePart { none, choice, separate, asymmetric };
enum class CompetitionPart { none, female, male, both };

struct ModelForm {
  ChoicePart choice = ChoicePart::none;
  CompetitionPart competition = CompetitionPart::none;
  bool saturated = false;

  bool random_mating() const { return !saturated && choice == ChoicePart::none && competition == CompetitionPart::none; }
  bool female_competition() const {
    return competition == CompetitionPart::female || competition == CompetitionPart::both;
  }
  bool male_competition() const { return competition == CompetitionPart::male || competition == CompetitionPart::both; }
  bool operator==(const ModelForm&) const = default;
};

// The models a set of model flags (in command-line order) asks for: random
// mating first, then the requested models in a fixed order (choice parts
// in the order above, each with its competition parts), the saturated model
// last; each once. "-models_none" asks for nothing beyond the two that are
// always fitted, and adds nothing when given with other flags.
std::vector<ModelForm> requested_models(const std::array<bool, contract::models.size()>& flags);

// "Random mating", "Choice + both comp.", "Saturated": short, for tables.
std::string model_name(const ModelForm& form);
// The same, short enough for the first column of a table in the results
// pane: a choice part with competition reads "Asym. + FM".
std::string model_label(const ModelForm& form);
// "random", "choice+both", "saturated": stable keys for fixture files.
std::string model_key(const ModelForm& form);

// What a parameter stands for; the first five belong to discrete tables,
// the rest to measured traits.
enum class ParameterKind {
  choice,              // c: added to every like pair
  separate_choice,     // c(Ti): added to the like pair i
  asymmetry,           // d(Ti,Tj): added to (i, j), subtracted from (j, i)
  female_competition,  // a(Ti), female type i against type 1
  male_competition,    // b(Tj), male type j against type 1
  female_mean,         // population mean of the female trait
  female_sd,           // population standard deviation of the female trait
  male_mean,
  male_sd,
  female_shift,     // s_f: mated mean minus population mean, females
  male_shift,       // s_m
  female_mated_sd,  // standard deviation of the mated females' trait
  male_mated_sd,
  correlation,  // r of the mated pairs
};

struct ParameterLabel {
  std::string name;  // as printed: "c", "c(T2)", "a(T3)", "d(T1,T2)", "r", "s_f"
  ParameterKind kind = ParameterKind::choice;
  int i = -1, j = -1;  // the types involved, from 0
};

// "T1", "T2", ... as the summary names types.
std::string type_label(int index);

// The parameters of a model of a K1 x K2 table, in fit order: the choice
// part, then female competition, then male competition. Needs K1 == K2 for
// any choice part.
std::vector<ParameterLabel> discrete_parameters(const ModelForm& form, int K1, int K2);

// One term of the log weight of a cell: parameter `parameter` enters with
// `sign` (+1 or -1).
struct DesignEntry {
  int parameter;
  double sign;
};

// For each cell, row by row, the terms of its log weight (at most four).
std::vector<std::vector<DesignEntry>> discrete_design(const ModelForm& form, int K1, int K2);

// "c, a_i, b_j": the terms a model holds, for the table of models.
std::string discrete_terms(const ModelForm& form);

}  // namespace velutra::engine
