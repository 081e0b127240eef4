// Reading the input file named on the command line with the window's own
// readers, so the engine accepts exactly the files the window accepts, up
// to the readers' own bound (the window also holds a grid to what it can
// show).
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/engine.hpp"
#include "input/continuous_reader.hpp"
#include "input/discrete_reader.hpp"
#include "input/input_path.hpp"

namespace velutra::engine {
namespace {

std::variant<DiscreteTable, ContinuousData, InputError> read_discrete_file(std::istream& in, const std::string& file) {
  DiscreteRead read = read_discrete(in, file);
  if (!read.ok()) return InputError{read.failure->message};
  DiscreteTokens tokens;
  tokens.format = read.file.format;
  tokens.K1 = read.file.K1;
  tokens.K2 = read.file.K2;
  if (has_premating_numbers(read.file.format)) {
    tokens.female_premating = std::move(read.file.N1);
    tokens.male_premating = std::move(read.file.N2);
  }
  tokens.rows = std::move(read.file.rows);
  auto table = discrete_table_from(tokens, file);
  if (auto* e = std::get_if<InputError>(&table)) return *e;
  return std::get<DiscreteTable>(std::move(table));
}

std::variant<DiscreteTable, ContinuousData, InputError> read_continuous_file(std::istream& in, const std::string& file) {
  ContinuousRead read = read_continuous(in, file);
  if (!read.ok()) return InputError{read.failure->message};
  ContinuousCells cells;
  cells.format = *read.format;
  cells.rows = std::move(read.rows);
  cells.first_row = 7;
  cells.trait_row = std::move(read.trait_row);
  auto data = continuous_data_from(cells, file);
  if (auto* e = std::get_if<InputError>(&data)) return *e;
  return std::get<ContinuousData>(std::move(data));
}

}  // namespace

std::variant<DiscreteTable, ContinuousData, InputError> read_input(const Settings& settings) {
  const std::string& file = settings.file;
  const InputKind kind = input_kind_of(file);
  if (kind == InputKind::other) {
    return InputError{file + " is not a mating file: its name must end in .txt or .dat (discrete) or .csv or .tsv"
                             " (continuous)"};
  }
  const std::string path = input_path(settings);
  // Only regular files: a FIFO would block the engine on open, a device
  // could be read forever.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return InputError{"Cannot open " + file + ": " + std::strerror(errno)};
  if (!S_ISREG(info.st_mode)) return InputError{"Cannot read " + file + ": it is not a regular file"};
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const int error = errno;
    return InputError{"Cannot open " + file + ": " + (error ? std::strerror(error) : "unknown error")};
  }
  return kind == InputKind::discrete ? read_discrete_file(in, file) : read_continuous_file(in, file);
}

}  // namespace velutra::engine
