// Reading the input file named on the command line with the window's own
// readers, so the engine accepts exactly the files the window accepts, up
// to the readers' own bound (the window also holds a grid to what it can
// show).
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <optional>
#include <cstring>
#include <fstream>

#include "engine/engine.hpp"
#include "base/text.hpp"
#include "engine/summary.hpp"
#include "input/continuous_reader.hpp"
#include "input/csv_reader.hpp"
#include "input/delimiter.hpp"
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

// The trait a continuous file describes in row 3, when it names one there
// as the examples do: "#trait", the trait and its unit in three cells
// (format 4), or "#trait wing length" in one (format 5). Anything else in
// row 3 is a free description and names nothing.
void read_trait(std::istream& in, int format, ContinuousData& data) {
  in.clear();
  in.seekg(0);
  std::string head(64 * 1024, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  const std::optional<char> delimiter = find_delimiter(head);
  if (!delimiter) return;
  CsvReader reader(head, *delimiter);
  std::vector<std::string> cells;
  for (int row = 1; row <= 3; ++row) {
    if (reader.next(cells) != CsvReader::Status::record) return;
  }
  std::vector<std::string> filled;
  for (const std::string& c : cells) {
    const std::string_view t = trim_space(c);
    if (!t.empty()) filled.emplace_back(t);
  }
  const auto is_tag = [](std::string_view word) {
    std::string lower(word);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return lower == "#trait";
  };
  // A name the summary can print in a sentence: one line, not too long.
  const auto shown = [](std::string_view text) {
    std::string out = printable(std::string(text.substr(0, 60)));
    return out;
  };
  if (format == 4 && filled.size() == 3 && is_tag(filled[0])) {
    data.trait = shown(filled[1]);
    data.unit = shown(filled[2]);
  } else if (format == 5 && filled.size() == 1) {
    const std::string_view cell = filled[0];
    const std::size_t space = cell.find_first_of(" \t");
    if (space != std::string_view::npos && is_tag(cell.substr(0, space))) {
      data.trait = shown(trim_space(cell.substr(space + 1)));
    }
  }
}

std::variant<DiscreteTable, ContinuousData, InputError> read_continuous_file(std::istream& in, const std::string& file) {
  ContinuousRead read = read_continuous(in, file);
  if (!read.ok()) return InputError{read.failure->message};
  ContinuousCells cells;
  cells.format = *read.format;
  cells.rows = std::move(read.rows);
  cells.first_row = 7;
  auto data = continuous_data_from(cells, file);
  if (auto* e = std::get_if<InputError>(&data)) return *e;
  ContinuousData out = std::get<ContinuousData>(std::move(data));
  read_trait(in, cells.format, out);
  return out;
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
