#include "engine/result_files.hpp"

#include <sys/stat.h>

#include "engine/table_files.hpp"

namespace velutra::engine {
namespace {

using contract::RunFile;

// A figure writer's own failure (cairo's, libpng's) fails the file as a
// failed write does.
std::optional<std::string> write_figure(RunSet& set, RunFile kind, const figures::Page& page,
                                        std::optional<std::string> (*writer)(const figures::Page&, const figures::ByteSink&)) {
  std::optional<std::string> drawn;
  const std::optional<std::string> written =
      set.write(kind, [&](const ChunkSink& sink) { drawn = writer(page, sink); });
  return written ? written : drawn;
}

std::optional<std::string> write_png_300(const figures::Page& page, const figures::ByteSink& sink) {
  return figures::write_png(page, sink, 300);
}

}  // namespace

FileStamp stamp_of(const std::string& input_path, const std::string& title) {
  struct stat st {};
  return {title, ::stat(input_path.c_str(), &st) == 0 ? st.st_mtime : 0};
}

std::optional<std::string> write_figures(RunSet& set, const figures::Page& figure, const FileStamp& stamp) {
  figures::Page page = figure;
  page.title = stamp.title;
  page.made = stamp.made;
  if (auto failed = write_figure(set, RunFile::figure_svg, page, figures::write_svg)) return failed;
  if (auto failed = write_figure(set, RunFile::figure_pdf, page, figures::write_pdf)) return failed;
  return write_figure(set, RunFile::figure_png, page, write_png_300);
}

std::optional<std::string> write_tables(RunSet& set, const std::vector<ResultTable>& tables, const FileStamp& stamp) {
  for (const ResultTable& t : tables) {
    if (auto failed = set.write_in(RunFile::tables, t.file_name(), [&t](const ChunkSink& sink) { write_csv(t, sink); })) {
      return failed;
    }
  }
  // libxlsxwriter writes to a file of its own naming: the staged file's path.
  if (auto failed = write_workbook(tables, set.path_for(RunFile::workbook), stamp.title, stamp.made)) return failed;
  return set.finish_path(RunFile::workbook);
}

}  // namespace velutra::engine
