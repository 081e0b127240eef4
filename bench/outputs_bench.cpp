// What the figures and the tables add to a run of the engine.
//
//   outputs_bench [runs] FILE...
//
// For each input file, in one process and one after the other: the engine
// without its figures and tables (the file read, analysed and summarised,
// the summary written), the whole engine run (engine_main into a scratch
// results folder), and each of the new outputs on its own (the page of
// figures made and written as SVG, PDF and PNG; the tables made and
// written as CSV and as the workbook). Each figure is the median of `runs`
// runs (default 5), in seconds, with the sizes of the files written.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/results_folder.hpp"
#include "engine/engine.hpp"
#include "engine/figures/summary_figures.hpp"
#include "engine/result_tables.hpp"
#include "engine/summary.hpp"
#include "engine/table_files.hpp"

using namespace velutra::engine;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double median_of(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int k = 0; k < runs; ++k) {
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

struct Counted {
  std::size_t bytes = 0;
  figures::ByteSink sink() {
    return [this](std::string_view chunk) { bytes += chunk.size(); };
  }
};

std::vector<std::string> arguments(const fs::path& input, long iterations) {
  return {"-path", input.parent_path().string() + "/", "-input", input.filename().string(), "-numiter",
          std::to_string(iterations)};
}

// The engine without the new outputs: read, analyse, summarise, and the
// summary written in one step as the engine did before.
void baseline(const Settings& s, const fs::path& scratch) {
  auto input = read_input(s);
  const AnalysisOptions o = analysis_options(s);
  std::string text;
  if (auto* t = std::get_if<DiscreteTable>(&input)) {
    text = discrete_summary(s, *t, analyse_discrete(*t, o));
  } else {
    const auto& d = std::get<ContinuousData>(input);
    text = continuous_summary(s, d, analyse_continuous(d, o));
  }
  FILE* f = std::fopen((scratch / "summary.out").c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

void bench_file(const fs::path& input, int runs, long iterations) {
  const fs::path scratch = fs::temp_directory_path() / ("velutra-outputs-bench-" + std::to_string(::getpid()));
  fs::create_directories(scratch / "VLT_Results");
  const Settings s = std::get<Settings>(parse_command_line(arguments(input, iterations)));
  std::printf("%s (%ld iterations)\n", input.filename().c_str(), iterations);
  const double base = median_of(runs, [&] { baseline(s, scratch); });
  const double whole = median_of(runs, [&] {
    std::ostringstream out, err;
    engine_main(arguments(input, iterations), (scratch / "VLT_Results").string(), out, err);
  });
  std::printf("  engine without figures and tables %8.3f s\n  engine with them                  %8.3f s   (+%.3f s)\n",
              base, whole, whole - base);

  // Each output on its own, from one analysis.
  auto read = read_input(s);
  const AnalysisOptions o = analysis_options(s);
  figures::Page page;
  std::function<std::vector<ResultTable>()> tables;
  std::function<void()> make_page;
  std::shared_ptr<void> held;
  if (auto* t = std::get_if<DiscreteTable>(&read)) {
    auto r = std::make_shared<DiscreteResults>(analyse_discrete(*t, o));
    make_page = [&s, t, r, &page] { page = figures::discrete_figures(s, *t, *r); };
    tables = [&s, t, r] { return discrete_tables(s, *t, *r); };
    held = r;
  } else {
    const auto* d = &std::get<ContinuousData>(read);
    auto r = std::make_shared<ContinuousResults>(analyse_continuous(*d, o));
    make_page = [&s, d, r, &page] { page = figures::continuous_figures(s, *d, *r); };
    tables = [&s, d, r] { return continuous_tables(s, *d, *r); };
    held = r;
  }
  const auto row = [&](const char* what, double seconds, std::size_t bytes) {
    std::printf("  %-33s %8.3f s   %10.1f kB\n", what, seconds, bytes / 1000.0);
  };
  row("page of figures made", median_of(runs, make_page), 0);
  using Writer = std::optional<std::string> (*)(const figures::Page&, const figures::ByteSink&);
  const std::pair<const char*, Writer> vector_files[] = {{"SVG written", figures::write_svg}, {"PDF written", figures::write_pdf}};
  for (const auto& [what, writer] : vector_files) {
    Counted c;
    const double t = median_of(runs, [&, writer = writer] {
      c.bytes = 0;
      writer(page, c.sink());
    });
    row(what, t, c.bytes);
  }
  Counted png;
  const double png_time = median_of(runs, [&] {
    png.bytes = 0;
    figures::write_png(page, png.sink(), 300);
  });
  row("PNG written (300 dpi)", png_time, png.bytes);
  std::size_t csv_bytes = 0;
  const double csv_time = median_of(runs, [&] {
    csv_bytes = 0;
    for (const ResultTable& t : tables()) write_csv(t, [&](std::string_view chunk) { csv_bytes += chunk.size(); });
  });
  row("CSV files written", csv_time, csv_bytes);
  const fs::path book = scratch / "tables.xlsx";
  std::optional<std::string> failed;
  const double t = median_of(runs, [&] { failed = write_workbook(tables(), book.string(), input.filename().string()); });
  if (failed) {
    std::printf("  workbook: %s\n", failed->c_str());
  } else {
    row("workbook written", t, fs::file_size(book));
  }
  std::fflush(stdout);
  fs::remove_all(scratch);
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1, runs = 5;
  if (argc > 1 && std::atoi(argv[1]) > 0 && !fs::exists(argv[1])) {
    runs = std::atoi(argv[1]);
    first = 2;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: outputs_bench [runs] FILE...\n");
    return 2;
  }
  const long iterations = std::getenv("VELUTRA_BENCH_ITERATIONS") ? std::atol(std::getenv("VELUTRA_BENCH_ITERATIONS")) : 1000;
  for (int k = first; k < argc; ++k) bench_file(fs::absolute(argv[k]), runs, iterations);
  return 0;
}
