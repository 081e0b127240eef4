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

// The model's name wherever the summary names it: "Random mating",
// "Choice", "Sep. choice", "Fem. comp.", "Saturated", and for a choice part
// with competition "Choice + FM", "Asym. + F" (short enough for the first
// column of a table in the results pane).
std::string model_name(const ModelForm& form);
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
  int i = -1, j = -1;  // the row and column (or the two like pairs' rows, for d) in the table as analysed
  // The types named in words: the type of c(Ti), a(Ti) or b(Tj); Ti and
  // Tj of d(Ti,Tj); for a competition parameter `other` is the type it is
  // measured against (the table's first female or male type).
  std::string type, other;
};

// "T1", "T2", ... as the summary names the type numbered `index` (from 0)
// in the file.
std::string type_label(int index);

// The types of a table as the models see them: each row's and column's
// name, and the like pairs, a female and a male type of the same number in
// the file, both in the analysis. A file with unequal numbers of female and
// male types has no like pairs.
struct TypeLayout {
  int K1 = 0, K2 = 0;
  std::vector<std::string> female_names, male_names;
  struct Like {
    int row, column;
  };
  std::vector<Like> like;  // in the order of the rows
  // Why there are no like pairs, when there are none: "the file lists 4
  // female and 2 male types".
  std::string no_like_pairs;
};

// Rows T1, T2, ... and columns T1, T2, ..., like pairs on the diagonal when
// K1 == K2: a table that left no type out.
TypeLayout plain_layout(int K1, int K2);

// The parameters of a model, in fit order: the choice part, then female
// competition, then male competition. Choice terms act on the like pairs
// only; competition is measured against the first type of the table.
std::vector<ParameterLabel> discrete_parameters(const ModelForm& form, const TypeLayout& types);

// One term of the log weight of a cell: parameter `parameter` enters with
// `sign` (+1 or -1).
struct DesignEntry {
  int parameter;
  double sign;
};

// For each cell, row by row, the terms of its log weight (at most four).
std::vector<std::vector<DesignEntry>> discrete_design(const ModelForm& form, const TypeLayout& types);

// "c, a_i, b_j": the terms a model holds, for the table of models.
std::string discrete_terms(const ModelForm& form);

}  // namespace velutra::engine
