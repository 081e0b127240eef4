#include "app/engine_command.hpp"

namespace velutra {

std::string engine_file_name(std::string_view version, std::string_view os) {
  std::string name = "Velutra_";
  name += version;
  name += os;
  return name;
}

std::string engine_path(std::string_view folder, std::string_view file_name) {
  std::string path(folder);
  path += '/';
  path += file_name;
  return path;
}

std::vector<std::string> engine_arguments(const std::string& engine, const std::string& input_folder,
                                          const std::string& input_file, const OptionTable& options,
                                          const OptionTable& models) {
  std::vector<std::string> argv{engine, "-path", input_folder, "-input", input_file};
  argv.reserve(argv.size() + 2 * (options.size() + models.size()));
  for (const OptionTable* table : {&options, &models}) {
    for (const auto& [key, value] : *table) {
      argv.push_back(key);
      argv.push_back(value);
    }
  }
  return argv;
}

std::string settings_echo(const OptionTable& options, const OptionTable& models) {
  std::string echo;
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
