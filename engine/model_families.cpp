/*
 * Decides which models are fitted to a run and describes each one. A model is a choice part
 * combined with a competition part, or the saturated form. The naming functions give texts of
 * different length for the same form. The parameter list fixes the position of every parameter of
 * a discrete model, and the design refers to parameters by that position, so the two must be built
 * from the same form and table size.
 */
#include "engine/model_families.hpp"

#include <algorithm>

namespace velutra::engine {
namespace {

// The order of these two lists is the order in which the requested models are returned.
constexpr ChoicePart kChoiceParts[] = {ChoicePart::none, ChoicePart::choice, ChoicePart::separate,
                                       ChoicePart::asymmetric};
constexpr CompetitionPart kCompetitionParts[] = {CompetitionPart::none, CompetitionPart::female,
                                                 CompetitionPart::male, CompetitionPart::both};

}  // namespace

// Random mating always comes first and the saturated model last, whatever the flags. With `all`
// set, the 4 x 4 grid gives 15 more forms once its empty corner is skipped, 17 models in total.
std::vector<ModelForm> requested_models(const std::array<bool, contract::models.size()>& flags) {
  const auto flag = [&](contract::Model m) { return flags[static_cast<std::size_t>(m)]; };
  using M = contract::Model;
  // Each single flag stands for exactly one combination. The others, such as separate choice with
  // female competition, are reached only through `all`.
  const auto asked = [&](ChoicePart c, CompetitionPart m) {
    if (flag(M::all)) return true;
    if (c == ChoicePart::choice && m == CompetitionPart::none) return flag(M::choice);
    if (c == ChoicePart::asymmetric && m == CompetitionPart::none) return flag(M::bias);
    if (c == ChoicePart::none && m == CompetitionPart::female) return flag(M::femcompet);
    if (c == ChoicePart::none && m == CompetitionPart::male) return flag(M::malecompet);
    if (c == ChoicePart::separate && m == CompetitionPart::none) return flag(M::seppar);
    if (c == ChoicePart::choice && m == CompetitionPart::both) return flag(M::double_);
    return false;
  };
  std::vector<ModelForm> out{ModelForm{}};
  for (ChoicePart c : kChoiceParts) {
    for (CompetitionPart m : kCompetitionParts) {
      if (c == ChoicePart::none && m == CompetitionPart::none) continue;
      if (asked(c, m)) out.push_back(ModelForm{c, m, false});
    }
  }
  out.push_back(ModelForm{ChoicePart::none, CompetitionPart::none, true});
  return out;
}

std::string model_name(const ModelForm& form) {
  if (form.saturated) return "Saturated";
  if (form.random_mating()) return "Random mating";
  // The enum values index these arrays directly, here and in the label and key functions, so a new
  // or reordered enumerator needs the same change in each array.
  static const char* const choice[] = {"", "Choice", "Sep. choice", "Asym. choice"};
  static const char* const alone[] = {"", "Fem. comp.", "Male comp.", "Both comp."};
  // Lower case because these follow a choice name, as in "Sep. choice + fem. comp."
  static const char* const joined[] = {"", "fem. comp.", "male comp.", "both comp."};
  const auto c = static_cast<std::size_t>(form.choice);
  const auto m = static_cast<std::size_t>(form.competition);
  if (c == 0) return alone[m];
  if (m == 0) return choice[c];
  return std::string(choice[c]) + " + " + joined[m];
}

std::string model_label(const ModelForm& form) {
  // Only forms with both parts are shortened: separate choice with both competitions becomes "Sep.
  // + FM". The saturated form has neither part, so it leaves here with its full name.
  if (form.choice == ChoicePart::none || form.competition == CompetitionPart::none) return model_name(form);
  static const char* const choice[] = {"", "Choice", "Sep.", "Asym."};
  static const char* const competition[] = {"", "F", "M", "FM"};
  return std::string(choice[static_cast<std::size_t>(form.choice)]) + " + " +
         competition[static_cast<std::size_t>(form.competition)];
}

std::string model_key(const ModelForm& form) {
  if (form.saturated) return "saturated";
  if (form.random_mating()) return "random";
  static const char* const choice[] = {"", "choice", "separate", "asymmetric"};
  static const char* const competition[] = {"", "female", "male", "both"};
  const auto c = static_cast<std::size_t>(form.choice);
  const auto m = static_cast<std::size_t>(form.competition);
  if (c == 0) return competition[m];
  if (m == 0) return choice[c];
  // Gives keys such as "separate+both"; forms with a single part have no plus sign.
  return std::string(choice[c]) + "+" + competition[m];
}

std::string type_label(int index) { return "T" + std::to_string(index + 1); }

std::vector<ParameterLabel> discrete_parameters(const ModelForm& form, int K1, int K2) {
  std::vector<ParameterLabel> out;
  if (form.saturated) return out;
  // Like-with-like cells exist only for types present on both sides, so a 3 x 2 table has two.
  const int K = std::min(K1, K2);
  switch (form.choice) {
    case ChoicePart::none:
      break;
    case ChoicePart::choice:
      out.push_back({"c", ParameterKind::choice});
      break;
    case ChoicePart::separate:
      for (int i = 0; i < K; ++i) out.push_back({"c(" + type_label(i) + ")", ParameterKind::separate_choice, i, i});
      break;
    case ChoicePart::asymmetric:
      out.push_back({"c", ParameterKind::choice});
      for (int i = 0; i < K; ++i) {
        // One parameter per unordered pair, hence j > i. Three shared types give d(T1,T2),
        // d(T1,T3) and d(T2,T3), after the common c.
        for (int j = i + 1; j < K; ++j) {
          out.push_back({"d(" + type_label(i) + "," + type_label(j) + ")", ParameterKind::asymmetry, i, j});
        }
      }
      break;
  }
  if (form.female_competition()) {
    // Starts at the second type; the first has no parameter and is the reference. With one for
    // every type, their columns would add up to 1 in every cell. The male loop below does the
    // same.
    for (int i = 1; i < K1; ++i) out.push_back({"a(" + type_label(i) + ")", ParameterKind::female_competition, i});
  }
  if (form.male_competition()) {
    for (int j = 1; j < K2; ++j) out.push_back({"b(" + type_label(j) + ")", ParameterKind::male_competition, -1, j});
  }
  return out;
}

// Returns, for each cell, the parameters acting on it with their signs. Cells are stored row by
// row, so cell (2, 1) of a 3 x 2 table is at index 5. For choice with female competition in a 2 x
// 2 table, c is parameter 0 and a(T2) is 1: cell (1, 1) lists both, (1, 0) only the second, and
// (0, 1) stays empty.
std::vector<std::vector<DesignEntry>> discrete_design(const ModelForm& form, int K1, int K2) {
  std::vector<std::vector<DesignEntry>> cells(static_cast<std::size_t>(K1) * K2);
  if (form.saturated) return cells;
  const std::vector<ParameterLabel> labels = discrete_parameters(form, K1, K2);
  for (std::size_t p = 0; p < labels.size(); ++p) {
    const ParameterLabel& l = labels[p];
    const int at = static_cast<int>(p);
    const auto add = [&](int i, int j, double sign) {
      cells[static_cast<std::size_t>(i) * K2 + j].push_back({at, sign});
    };
    switch (l.kind) {
      case ParameterKind::choice:
        for (int i = 0; i < std::min(K1, K2); ++i) add(i, i, 1.0);
        break;
      case ParameterKind::separate_choice:
        add(l.i, l.i, 1.0);
        break;
      case ParameterKind::asymmetry:
        // The same parameter enters the two mirrored cells with opposite signs, so raising one
        // lowers the other.
        add(l.i, l.j, 1.0);
        add(l.j, l.i, -1.0);
        break;
      case ParameterKind::female_competition:
        for (int j = 0; j < K2; ++j) add(l.i, j, 1.0);
        break;
      case ParameterKind::male_competition:
        for (int i = 0; i < K1; ++i) add(i, l.j, 1.0);
        break;
      default:
        break;
    }
  }
  return cells;
}

// Summarizes the parameters without counting types: asymmetric choice with both competitions gives
// "c, d_ij, a_i, b_j", in the order of `discrete_parameters`.
std::string discrete_terms(const ModelForm& form) {
  if (form.saturated) return "one per cell";
  if (form.random_mating()) return "none";
  std::string out;
  const auto add = [&](const char* t) {
    if (!out.empty()) out += ", ";
    out += t;
  };
  if (form.choice == ChoicePart::choice) add("c");
  if (form.choice == ChoicePart::separate) add("c_i");
  if (form.choice == ChoicePart::asymmetric) add("c, d_ij");
  if (form.female_competition()) add("a_i");
  if (form.male_competition()) add("b_j");
  return out;
}

}  // namespace velutra::engine
