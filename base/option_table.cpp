/*
 * Looks keys up by a linear search that stops at the first match, so if a key was given twice at
 * construction, only its first entry is reached.
 */
#include "base/option_table.hpp"

#include <stdexcept>

namespace velutra {

void OptionTable::set(std::string_view key, std::string value) {
  for (Entry& entry : entries_) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return;
    }
  }
  throw std::out_of_range("no option " + std::string(key));
}

const std::string& OptionTable::at(std::string_view key) const {
  for (const Entry& entry : entries_) {
    if (entry.first == key) return entry.second;
  }
  throw std::out_of_range("no option " + std::string(key));
}

}  // namespace velutra
