// The result tables as files: each as a CSV file (RFC 4180: fields
// separated by commas, quoted when they hold a comma, a quote or a line
// end, lines ended by CR LF; UTF-8; numbers with a point and every digit
// that tells the value apart), and all of them as the sheets of one
// workbook (libxlsxwriter).
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/result_tables.hpp"

namespace velutra::engine {

using TextSink = std::function<void(std::string_view)>;

// The table as CSV: a line of headings, then a line per row.
void write_csv(const ResultTable& table, const TextSink& sink);

// A CSV field: quoted when it must be.
std::string csv_field(std::string_view text);
// A number as the CSV files and the workbook's shortest text give it: the
// shortest decimal that reads back as the same double ("0.1", "1e-300").
std::string exact_number(double value);

// The rows a sheet holds below its headings; a longer table goes on in
// further sheets ("Pair indices (2)", ...).
inline constexpr std::size_t kSheetRows = 1'048'575;

// Writes the workbook to the file `path` (libxlsxwriter writes a file of
// its own): a sheet per table, in order, with its headings in bold and
// frozen, its numbers as numbers in the summary's display format, and its
// columns as wide as their headings and their first rows need. Gives the
// message of what failed, or nothing.
// `title` and `made` (0: now) go in its properties.
std::optional<std::string> write_workbook(const std::vector<ResultTable>& tables, const std::string& path,
                                          const std::string& title, std::time_t made = 0);

// A sheet's name for a table's title: at most 31 characters, none of
// []:*?/\, unique among `taken` (which it joins).
std::string sheet_name(const std::string& title, std::vector<std::string>& taken);

}  // namespace velutra::engine
