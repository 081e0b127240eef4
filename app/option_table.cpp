/*
 * Keeps settings as ordered pairs of key and text, searched from the front, and supplies the
 * starting options and model flags.
 */
#include "app/option_table.hpp"

#include <stdexcept>

namespace velutra {

void OptionTable::set(std::string_view key, std::string value) {
  for (Entry& entry : entries_) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return;
    }
  }
  // An unknown key throws rather than being added, so a misspelt option cannot grow the table.
  throw std::out_of_range("no option " + std::string(key));
}

// The reference is to the stored text itself, so a later set of the same key changes what it
// shows.
const std::string& OptionTable::at(std::string_view key) const {
  for (const Entry& entry : entries_) {
    if (entry.first == key) return entry.second;
  }
  throw std::out_of_range("no option " + std::string(key));
}

OptionTable initial_options() {
  // Numbers stay text: 1e-06 is kept in this spelling.
  return {{"-SL", "0.05"},     {"-SLmodel", "0.05"}, {"-numiter", "10000"}, {"-IC", "AIC"},
          {"-normalize", "0"}, {"-rdistrib", "0"},   {"-zeros", "1e-06"}};
}

OptionTable initial_model_flags() {
  return {{"-models_choice", "1"},      {"-models_bias", "1"},  {"-models_femcompet", "1"},
          {"-models_malecompet", "1"},  {"-models_seppar", "1"}, {"-models_double", "0"},
          {"-models_all", "0"},         {"-models_none", "0"}};
}

}  // namespace velutra
