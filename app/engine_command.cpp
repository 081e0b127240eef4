/*
 * Joins text for an engine run: its file path and its settings echo.
 */
#include "app/engine_command.hpp"

namespace velutra {

std::string engine_path(std::string_view folder, std::string_view file_name) {
  std::string path(folder);
  path += '/';
  path += file_name;
  return path;
}

std::string settings_echo(const OptionTable& options, const OptionTable& models) {
  std::string echo;
  // Pointers, because a braced list of the tables themselves would copy both.
  for (const OptionTable* table : {&options, &models}) {
    for (const auto& [key, value] : *table) {
      echo += key;
      echo += ' ';
      echo += value;
      echo += ' ';
    }
  }
  return echo;
}

}  // namespace velutra
