// Loads a discrete mating file of N female and N male types through the real
// window, as the INPUT command does, and reports in one line: the time from
// the choice to an idle window, the time to replace the grid by another of
// the same size, the median time of a scroll step (the view command as a
// scrollbar calls it, and the redraw), the time to close the grid at the
// next choice, and the process's peak memory before the first choice and at
// the end.
//
//   discrete_grid_bench N [folder] [no-input-methods]    (needs DISPLAY)
//
// "no-input-methods" switches Tk's X input methods off first, to show what
// the input context Tk makes for every window costs (the program keeps them).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/gui.hpp"
#include "helpers/gui_probe.hpp"
#include "tables/table_frame.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Chooses the files it is told to; boxes are printed, never shown.
class ScriptedDesktop : public velutra::Desktop {
 public:
  std::string next;
  std::string choose_file_to_open(tk::Interp&, const std::vector<velutra::FileType>&) override { return next; }
  void show_error(tk::Interp&, const std::string& message) override {
    std::fprintf(stderr, "box: %s\n", message.c_str());
  }
  void show_info(tk::Interp&, const std::string&) override {}
  void end_program(tk::Interp&, int status) override { std::exit(status); }
};

long peak_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A format-2 file of n x n types; `seed` changes every count.
void write_file(const std::string& path, int n, int seed) {
  std::ofstream out(path);
  out << "#format\n2\n#number of types\n" << n << " " << n << "\n#premating males\n";
  for (int j = 0; j < n; ++j) out << 100 + j << (j + 1 < n ? " " : "\n");
  out << "#premating females\n";
  for (int i = 0; i < n; ++i) out << 200 + i << (i + 1 < n ? " " : "\n");
  out << "#matings\n";
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) out << (i * 7 + j * 3 + seed) % 50 << (j + 1 < n ? " " : "\n");
  }
}

// Runs a scrollbar's command with the words Tk appends to it.
void drive(tk::Interp& interp, const tk::Widget& bar, std::vector<tk::Obj> words) {
  std::vector<tk::Obj> all;
  for (const std::string& w : tk::split_list(interp, bar.cget("-command"))) all.emplace_back(w);
  all.insert(all.end(), words.begin(), words.end());
  interp.call(all);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s N [folder] [no-input-methods]\n", argv[0]);
    return 2;
  }
  const int n = std::atoi(argv[1]);
  const std::string folder = argc > 2 ? argv[2] : "/tmp";
  const std::string first = folder + "/bench_" + std::to_string(n) + ".txt";
  const std::string second = folder + "/bench_" + std::to_string(n) + "_b.txt";
  write_file(first, n, 0);
  write_file(second, n, 1);

  auto owned = std::make_unique<ScriptedDesktop>();
  ScriptedDesktop* desktop = owned.get();
  velutra::GUI gui(std::move(owned));
  gui.interp.call({".", "configure", "-background", velutra::kCream});
  const bool no_input_methods = argc > 3 && std::string(argv[3]) == "no-input-methods";
  if (no_input_methods) gui.interp.call({"tk", "useinputmethods", 0});
  gui.interp.update();
  const long empty_kib = peak_kib();

  const auto choose = [&](const std::string& path) {
    desktop->next = path;
    const Clock::time_point start = Clock::now();
    gui.open();
    gui.interp.update();
    return ms_since(start);
  };

  const double load_ms = choose(first);
  if (!velutra::testing::GuiProbe(gui).table1) {
    std::fprintf(stderr, "the file was not shown\n");
    return 1;
  }
  const double replace_ms = choose(second);
  auto* grid = dynamic_cast<velutra::TableFrame*>(velutra::testing::GuiProbe(gui).table1.get());
  if (!grid) return 1;

  // Scroll steps from the middle of the grid, one row or column at a time
  // and back, each with the redraw it causes.
  double step_ms = 0;
  if (grid->scroll_y.is_gridded()) {
    drive(gui.interp, grid->scroll_x, {"moveto", 0.5});
    drive(gui.interp, grid->scroll_y, {"moveto", 0.5});
    gui.interp.update();
    std::vector<double> steps;
    const tk::Widget* bars[] = {&grid->scroll_y, &grid->scroll_x};
    for (int k = 0; k < 60; ++k) {
      const Clock::time_point start = Clock::now();
      drive(gui.interp, *bars[k % 2], {"scroll", (k / 2) % 2 == 0 ? 1 : -1, "units"});
      gui.interp.update();
      steps.push_back(ms_since(start));
    }
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    step_ms = steps[steps.size() / 2];
  }

  // Steps from the top left corner over cells never shown before: 30 to the
  // right, each bringing a new column (its light blue first cell), then back
  // to the left edge and 30 down, each bringing a new row (its pink first
  // cell); then the same steps again over cells seen before. The figures are
  // the median and the largest step of each kind.
  double first_ms = 0, first_max_ms = 0, seen_ms = 0, seen_max_ms = 0;
  if (grid->scroll_y.is_gridded()) {
    drive(gui.interp, grid->scroll_x, {"moveto", 0});
    drive(gui.interp, grid->scroll_y, {"moveto", 0});
    gui.interp.update();
    const auto walk = [&](double& median, double& largest) {
      std::vector<double> steps;
      for (const tk::Widget* bar : {&grid->scroll_x, &grid->scroll_y}) {
        for (int k = 0; k < 30; ++k) {
          const Clock::time_point start = Clock::now();
          drive(gui.interp, *bar, {"scroll", 1, "units"});
          gui.interp.update();
          steps.push_back(ms_since(start));
        }
        drive(gui.interp, *bar, {"moveto", 0});
        gui.interp.update();
      }
      largest = *std::max_element(steps.begin(), steps.end());
      std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
      median = steps[steps.size() / 2];
    };
    // A fresh grid: the one loaded above has been scrolled in its middle only.
    choose(first);
    grid = dynamic_cast<velutra::TableFrame*>(velutra::testing::GuiProbe(gui).table1.get());
    if (!grid) return 1;
    walk(first_ms, first_max_ms);
    walk(seen_ms, seen_max_ms);
  }

  const double close_ms = choose(folder + "/notes.md");  // the next choice: the grid goes

  std::printf("%s types=%d load_ms=%.1f replace_ms=%.1f step_ms=%.2f first_step_ms=%.2f first_step_max_ms=%.2f "
              "seen_step_ms=%.2f seen_step_max_ms=%.2f close_ms=%.1f empty_kib=%ld peak_kib=%ld\n",
              no_input_methods ? "c++/no-im" : "c++", n, load_ms, replace_ms, step_ms, first_ms, first_max_ms,
              seen_ms, seen_max_ms, close_ms, empty_kib, peak_kib());
  return 0;
}
