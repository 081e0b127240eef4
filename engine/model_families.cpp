/*
 * Turns the model flags of a run into a list of model forms, and gives each form its name, key,
 * parameters and the cells that each parameter acts on. discrete_parameters fixes the parameter
 * order; discrete_design calls it and uses a parameter's place in that list as its number, so
 * labels and design agree as long as both are made from the same form and layout. Nothing is
 * fitted here and no state is kept between calls.
 */
#include "engine/model_families.hpp"

#include <algorithm>

namespace velutra::engine {
namespace {

// This order and the one below set the order of the models in requested_models, which matters
// later: merge_identical_models keeps the earlier of two equal models.
constexpr ChoicePart kChoiceParts[] = {ChoicePart::none, ChoicePart::choice, ChoicePart::separate,
                                       ChoicePart::asymmetric};
constexpr CompetitionPart kCompetitionParts[] = {CompetitionPart::none, CompetitionPart::female,
                                                 CompetitionPart::male, CompetitionPart::both};

}  // namespace

std::vector<ModelForm> requested_models(const std::array<bool, contract::models.size()>& flags) {
  const auto flag = [&](contract::Model m) { return flags[static_cast<std::size_t>(m)]; };
  using M = contract::Model;
  const auto asked = [&](ChoicePart c, CompetitionPart m) {
    if (flag(M::all)) return true;
    if (c == ChoicePart::choice && m == CompetitionPart::none) return flag(M::choice);
    if (c == ChoicePart::asymmetric && m == CompetitionPart::none) return flag(M::bias);
    if (c == ChoicePart::none && m == CompetitionPart::female) return flag(M::femcompet);
    if (c == ChoicePart::none && m == CompetitionPart::male) return flag(M::malecompet);
    if (c == ChoicePart::separate && m == CompetitionPart::none) return flag(M::seppar);
    if (c == ChoicePart::choice && m == CompetitionPart::both) return flag(M::double_);
    // Other pairings, such as separate choice with female competition, are fitted only when `all`
    // is given.
    return false;
  };
  std::vector<ModelForm> out{ModelForm{}};
  for (ChoicePart c : kChoiceParts) {
    for (CompetitionPart m : kCompetitionParts) {
      // Random mating is already at the front of the list. With `all` set, the 16 pairings less
      // this one, plus random mating and the saturated model, make 17.
      if (c == ChoicePart::none && m == CompetitionPart::none) continue;
      if (asked(c, m)) out.push_back(ModelForm{c, m, false});
    }
  }
  out.push_back(ModelForm{ChoicePart::none, CompetitionPart::none, true});
  return out;
}

std::string model_name(const ModelForm& form) {
  // Must come before the lookups: the saturated form from requested_models has both parts none and
  // would end at alone[0], an empty name.
  if (form.saturated) return "Saturated";
  if (form.random_mating()) return "Random mating";
  // Indexed by the enum values, so the entries must follow the order of ChoicePart and
  // CompetitionPart.
  static const char* const choice[] = {"", "Choice", "Sep. choice", "Asym. choice"};
  static const char* const alone[] = {"", "Fem. comp.", "Male comp.", "Both comp."};
  static const char* const joined[] = {"", "Choice", "Sep.", "Asym."};
  static const char* const competition[] = {"", "F", "M", "FM"};
  const auto c = static_cast<std::size_t>(form.choice);
  const auto m = static_cast<std::size_t>(form.competition);
  if (c == 0) return alone[m];
  if (m == 0) return choice[c];
  return std::string(joined[c]) + " + " + competition[m];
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
  return std::string(choice[c]) + "+" + competition[m];
}

std::string type_label(int index) { return "T" + std::to_string(index + 1); }

TypeLayout plain_layout(int K1, int K2) {
  TypeLayout t;
  t.K1 = K1;
  t.K2 = K2;
  for (int i = 0; i < K1; ++i) t.female_names.push_back(type_label(i));
  for (int j = 0; j < K2; ++j) t.male_names.push_back(type_label(j));
  // A 3 x 2 table gets no like pairs at all, not even for T1 and T2.
  if (K1 == K2) {
    for (int i = 0; i < K1; ++i) t.like.push_back({i, i});
  } else {
    t.no_like_pairs = "the file lists " + std::to_string(K1) + " female and " + std::to_string(K2) + " male types";
  }
  return t;
}

// With m like pairs, separate choice has m parameters and asymmetric choice 1 + m(m - 1)/2;
// competition adds K1 - 1 for females and K2 - 1 for males. For 4 x 4 types with 4 like pairs,
// asymmetric choice with both competitions has 7 + 3 + 3 = 13.
std::vector<ParameterLabel> discrete_parameters(const ModelForm& form, const TypeLayout& t) {
  std::vector<ParameterLabel> out;
  if (form.saturated) return out;
  switch (form.choice) {
    case ChoicePart::none:
      break;
    case ChoicePart::choice:
      out.push_back({"c", ParameterKind::choice, -1, -1, "", ""});
      break;
    case ChoicePart::separate:
      for (const TypeLayout::Like& l : t.like) {
        const std::string& name = t.female_names[l.row];
        out.push_back({"c(" + name + ")", ParameterKind::separate_choice, l.row, l.column, name, ""});
      }
      break;
    case ChoicePart::asymmetric:
      out.push_back({"c", ParameterKind::choice, -1, -1, "", ""});
      for (std::size_t a = 0; a < t.like.size(); ++a) {
        for (std::size_t b = a + 1; b < t.like.size(); ++b) {
          const std::string& ta = t.female_names[t.like[a].row];
          const std::string& tb = t.female_names[t.like[b].row];
          // i and j are the two like pairs, so that the cells are
          // (row of a, column of b) and (row of b, column of a).
          out.push_back({"d(" + ta + "," + tb + ")", ParameterKind::asymmetry, static_cast<int>(a),
                         static_cast<int>(b), ta, tb});
        }
      }
      break;
  }
  if (form.female_competition()) {
    // Starts at 1 because the first type is the reference. Shares are normalized, so raising the
    // log weights of all rows by one amount changes nothing, and a parameter for each type could
    // not be determined.
    for (int i = 1; i < t.K1; ++i) {
      out.push_back({"a(" + t.female_names[i] + ")", ParameterKind::female_competition, i, -1, t.female_names[i],
                     t.female_names[0]});
    }
  }
  if (form.male_competition()) {
    for (int j = 1; j < t.K2; ++j) {
      out.push_back({"b(" + t.male_names[j] + ")", ParameterKind::male_competition, -1, j, t.male_names[j],
                     t.male_names[0]});
    }
  }
  return out;
}

std::vector<std::vector<DesignEntry>> discrete_design(const ModelForm& form, const TypeLayout& t) {
  const int K1 = t.K1, K2 = t.K2;
  std::vector<std::vector<DesignEntry>> cells(static_cast<std::size_t>(K1) * K2);
  if (form.saturated) return cells;
  // For choice with both competitions on 3 x 3 types the numbers are c 0, a(T2) 1, a(T3) 2, b(T2)
  // 3 and b(T3) 4. Cell (1, 1), counted from 0, gets terms 0, 1 and 3, and cell (0, 1) only 3.
  const std::vector<ParameterLabel> labels = discrete_parameters(form, t);
  for (std::size_t p = 0; p < labels.size(); ++p) {
    const ParameterLabel& l = labels[p];
    const int at = static_cast<int>(p);
    const auto add = [&](int i, int j, double sign) {
      cells[static_cast<std::size_t>(i) * K2 + j].push_back({at, sign});
    };
    switch (l.kind) {
      case ParameterKind::choice:
        for (const TypeLayout::Like& like : t.like) add(like.row, like.column, 1.0);
        break;
      case ParameterKind::separate_choice:
        add(l.i, l.j, 1.0);
        break;
      case ParameterKind::asymmetry: {
        // l.i and l.j count like pairs here, not rows. With like pairs (0, 0) and (2, 1), the term
        // is +1 in cell (0, 1) and -1 in cell (2, 0).
        const TypeLayout::Like& a = t.like[static_cast<std::size_t>(l.i)];
        const TypeLayout::Like& b = t.like[static_cast<std::size_t>(l.j)];
        add(a.row, b.column, 1.0);
        add(b.row, a.column, -1.0);
        break;
      }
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

// Goes through the same parts as discrete_parameters, in its order, so a part added there needs
// its term here.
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
