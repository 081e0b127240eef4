// The pieces the summary's sections share: alphas and p-values as the
// summary words them, lines that must fit the pane, the headline and the
// settings block.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/command_line.hpp"

namespace velutra::engine::summary_parts {

std::string significance(double p, double alpha);  // "significant", "not significant"
std::string verdict(double p, double alpha);       // "yes", "no"
std::string section(const std::string& title);     // a blank line, the title

// An alpha as it was given ("0.050" stays "0.050").
std::string alpha_text(const Settings& s, bool model);
// The heading of a table's verdict column: "p < 0.05".
std::string verdict_heading(const Settings& s);

// The smallest p-value a randomization of `iterations` can give, one-sided
// (a G test, |r|) or two-sided (a pair index).
double p_floor(long iterations);
double two_sided_floor(long iterations);
bool at_floor(double p, double floor);
std::string floor_note(double floor, long iterations);

// "p = 0.0082", held on one line.
std::string p_is(double p);

// The first of `candidates` that fits the pane as one line (the last one
// when none does), ended by "\n".
std::string one_line(std::initializer_list<std::string> candidates);

// Line 1: the input file's name, cut in its middle when too long for the
// pane, then `rest`.
std::string headline(const std::string& file, const std::string& rest);

// "a, b and c".
std::string listed(const std::vector<std::string>& items);

// The SETTINGS section, last in every summary, with `kind_note` after it.
std::string settings_block(const Settings& s, const std::string& kind_note);

}  // namespace velutra::engine::summary_parts
