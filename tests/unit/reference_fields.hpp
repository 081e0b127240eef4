// Reading the fields of the reference's tab-separated figures
// (tests/reference/ writes them; the C++ tests read them back).
#pragma once

#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace velutra::engine::testing {

inline std::vector<std::string> split(const std::string& line, char by) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, by)) out.push_back(field);
  return out;
}

// A figure: a number, "inf" or "-inf", or "nan" and "-" for none.
inline double number(const std::string& text) {
  if (text == "inf") return std::numeric_limits<double>::infinity();
  if (text == "-inf") return -std::numeric_limits<double>::infinity();
  if (text == "nan" || text == "-") return std::numeric_limits<double>::quiet_NaN();
  return std::stod(text);
}

// A comma-separated list of numbers, "-" for an empty one.
inline std::vector<double> numbers(const std::string& text) {
  std::vector<double> out;
  if (text == "-") return out;
  for (const std::string& f : split(text, ',')) out.push_back(std::stod(f));
  return out;
}

}  // namespace velutra::engine::testing
