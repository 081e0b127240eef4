// Loads one continuous mating file through the real window's INPUT command
// twice and prints, on one line: rows, milliseconds from the choice to idle
// (the first time and again), peak resident memory, the mean time of a scroll step with its redraw, and
// whether the last row was reached by scrolling.
//   continuous_load_bench FILE          the C++ reader and list
//   continuous_load_bench --tcl FILE    treeview_load.tcl's list, built in
//                                       the same window for comparison
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/gui.hpp"
#include "helpers/gui_probe.hpp"
#include "tables/table_treeview.hpp"

namespace {

class ChooseOnce : public velutra::Desktop {
 public:
  explicit ChooseOnce(std::string path) : path_(std::move(path)) {}
  std::string choose_file_to_open(tk::Interp&, const std::vector<velutra::FileType>&) override {
    return path_;
  }
  void show_error(tk::Interp&, const std::string& message) override {
    std::fprintf(stderr, "error box: %s\n", message.c_str());
  }
  void show_info(tk::Interp&, const std::string&) override {}
  void end_program(tk::Interp&, int) override {}

 private:
  std::string path_;
};

long peak_kb() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == "VmHWM:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
  return -1;
}

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// The plain Tcl list in the real window's input table area, sized as the
// window sizes it for a format-4 list.
int run_tcl_list(velutra::GUI& gui, const std::string& file) {
  gui.interp.set_var("::embedded", "1");
  gui.interp.call({"source", VELUTRA_BENCH_DIR "/treeview_load.tcl"});
  const auto load = [&] {
    const auto start = std::chrono::steady_clock::now();
    velutra::testing::GuiProbe(gui).hide_progress_bar();
    gui.clear_text();
    const std::string n = gui.interp.call({"load_list", file, velutra::testing::GuiProbe(gui).container3.path()});
    velutra::testing::GuiProbe(gui).frame_borde3.configure({"-width", 415, "-height", 350});
    gui.interp.update();
    return std::pair{n, ms_since(start)};
  };
  const auto [rows, load_ms] = load();
  const double again_ms = load().second;
  const std::string tree = gui.interp.get_var("::tree");
  gui.interp.call({tree, "yview", "moveto", "0.5"});
  gui.interp.update();
  constexpr int kSteps = 200;
  const auto scroll_start = std::chrono::steady_clock::now();
  for (int i = 0; i < kSteps; ++i) {
    gui.interp.call({tree, "yview", "scroll", "1", "units"});
    gui.interp.update();
  }
  const double step_ms = ms_since(scroll_start) / kSteps;
  gui.interp.call({tree, "yview", "moveto", "1"});
  gui.interp.update();
  const std::vector<std::string> items = tk::split_list(gui.interp, gui.interp.call({tree, "children", ""}));
  const std::string last = items.empty() ? "" : gui.interp.call({tree, "set", items.back(), "Pop Fem"});
  std::printf("tcl in window  rows=%s load_ms=%.0f again_ms=%.0f peak_kb=%ld scroll_step_ms=%.3f last_row_first_cell=%s\n",
              rows.c_str(), load_ms, again_ms, peak_kb(), step_ms, last.c_str());
  return 0;
}

int main(int argc, char** argv) {
  const bool tcl = argc == 3 && std::string(argv[1]) == "--tcl";
  if (argc != 2 && !tcl) {
    std::fprintf(stderr, "usage: %s [--tcl] FILE\n", argv[0]);
    return 2;
  }
  const std::string file = argv[argc - 1];
  try {
    velutra::GUI gui(std::make_unique<ChooseOnce>(file));
    gui.interp.call({".", "configure", "-background", velutra::kCream});
    gui.interp.update();
    if (tcl) return run_tcl_list(gui, file);

    // The first choice, then the same file chosen again (the old list goes).
    auto start = std::chrono::steady_clock::now();
    gui.open();
    gui.interp.update();
    const double load_ms = ms_since(start);
    start = std::chrono::steady_clock::now();
    gui.open();
    gui.interp.update();
    const double again_ms = ms_since(start);

    auto* list = dynamic_cast<velutra::TableTreeview*>(velutra::testing::GuiProbe(gui).table1.get());
    if (!list) {
      std::fprintf(stderr, "no list was shown\n");
      return 1;
    }
    const std::string view = list->scroll_y.cget("-command");
    gui.interp.call({view, "moveto", "0.5"});
    gui.interp.update();
    constexpr int kSteps = 200;
    const auto scroll_start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) {
      gui.interp.call({view, "scroll", "1", "units"});
      gui.interp.update();
    }
    const double step_ms = ms_since(scroll_start) / kSteps;

    gui.interp.call({view, "moveto", "1"});
    gui.interp.update();
    const std::vector<std::string> items =
        tk::split_list(gui.interp, list->tree.call({"children", ""}));
    const std::string last = items.empty() ? "" : list->tree.call({"set", items.back(), "Pop Fem"});

    std::printf("c++ in window  rows=%zu load_ms=%.0f again_ms=%.0f peak_kb=%ld scroll_step_ms=%.3f last_row_first_cell=%s\n",
                list->row_count(), load_ms, again_ms, peak_kb(), step_ms, last.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
