#include "engine/result_files.hpp"

#include <sys/stat.h>

#include <exception>
#include <future>
#include <new>

#include "engine/prose.hpp"
#include "engine/summary.hpp"
#include "engine/table_files.hpp"

namespace velutra::engine {
namespace {

using contract::RunFile;
using Failure = std::optional<std::string>;

// A figure file made in memory (at most a few MB: every figure file is
// kept under 2 MB) with the writer's own failure, if any.
struct Drawn {
  std::string bytes;
  Failure failed;
};

// `work` on a thread of its own; what it throws comes back as its failure.
template <class Work>
std::future<Drawn> on_a_thread(Work work) {
  return std::async(std::launch::async, [work]() -> Drawn {
    try {
      return work();
    } catch (const std::bad_alloc&) {
      return {{}, std::string("not enough memory")};
    } catch (const std::exception& e) {
      return {{}, std::string(e.what())};
    }
  });
}

Drawn drawn(Failure (*writer)(const figures::Page&, const figures::ByteSink&), const figures::Page& page) {
  Drawn d;
  d.failed = writer(page, [&d](std::string_view chunk) { d.bytes.append(chunk); });
  return d;
}

Failure drawn_png(const figures::Page& page, const figures::ByteSink& sink) { return figures::write_png(page, sink, 300); }

Failure put(RunSet& set, RunFile kind, const Drawn& d) {
  if (d.failed) return d.failed;
  return set.write(kind, [&d](const ChunkSink& sink) { sink(d.bytes); });
}

}  // namespace

std::string files_section(const std::string& input_file) {
  const auto name = [&](RunFile kind) { return printable(contract::run_file_name(kind, input_file)); };
  return "\nFILES\n" +
         paragraph("Every table above, with every pair, is in the workbook " + name(RunFile::workbook) +
                   ", a sheet each, and in the folder " + name(RunFile::tables) + "/, a CSV file each; the figures are in " +
                   name(RunFile::figure_pdf) + ", " + name(RunFile::figure_svg) + " and " + name(RunFile::figure_png) +
                   ". All are beside this summary.");
}

FileStamp stamp_of(const std::string& input_path, const std::string& title) {
  struct stat st {};
  return {title, ::stat(input_path.c_str(), &st) == 0 ? st.st_mtime : 0};
}

Failure write_outputs(RunSet& set, const figures::Page& figure, const std::vector<ResultTable>& tables,
                      const FileStamp& stamp) {
  figures::Page page = figure;
  page.title = stamp.title;
  page.made = stamp.made;
  // libxlsxwriter writes to a file of its own naming: the staged file's path.
  const std::string book_path = set.path_for(RunFile::workbook);
  auto book = on_a_thread([&]() -> Drawn { return {{}, write_workbook(tables, book_path, stamp.title, stamp.made)}; });
  // The SVG names what it holds by numbers cairo counts across the whole
  // process: drawn while nothing else draws, it comes out the same on
  // every run.
  const Drawn svg_file = drawn(figures::write_svg, page);
  auto png = on_a_thread([&] { return drawn(drawn_png, page); });
  auto pdf = on_a_thread([&] { return drawn(figures::write_pdf, page); });
  Failure failed;
  for (const ResultTable& t : tables) {
    if (failed) break;
    failed = set.write_in(RunFile::tables, t.file_name(), [&t](const ChunkSink& sink) { write_csv(t, sink); });
  }
  // Every thread is waited for, whatever failed: they read the page and
  // the tables.
  const Drawn pdf_file = pdf.get(), png_file = png.get(), book_file = book.get();
  if (!failed) failed = put(set, RunFile::figure_svg, svg_file);
  if (!failed) failed = put(set, RunFile::figure_pdf, pdf_file);
  if (!failed) failed = put(set, RunFile::figure_png, png_file);
  if (!failed) failed = book_file.failed;
  if (!failed) failed = set.finish_path(RunFile::workbook);
  return failed;
}

}  // namespace velutra::engine
