// The figures and the tables of a run as files of its run set: the page of
// figures as SVG, PDF and a 300-dpi PNG, the tables as a workbook and as a
// folder of CSV files.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "engine/figures/page.hpp"
#include "engine/result_tables.hpp"
#include "engine/run_set.hpp"

namespace velutra::engine {

// What the PDF and the workbook say of themselves: their title (the input
// file's name) and the date they give as made. That date is the input
// file's last change, so the same input and settings give the same files
// byte for byte, as they give the same summary.
struct FileStamp {
  std::string title;
  std::time_t made = 0;  // 0: now
};
FileStamp stamp_of(const std::string& input_path, const std::string& title);

// The summary's last section: where the figures and the tables of the run
// on `input_file` are, beside it.
std::string files_section(const std::string& input_file);

// Writes them all into `set`. The workbook, which takes longest, the PDF
// and the PNG are made on threads of their own while the SVG and the CSV
// files are written; the page and the tables are only read. Gives the
// message of the first thing that failed, or nothing.
std::optional<std::string> write_outputs(RunSet& set, const figures::Page& page, const std::vector<ResultTable>& tables,
                                         const FileStamp& stamp);

}  // namespace velutra::engine
