// Loads one continuous mating file through the real window's INPUT command
// and prints, on one line: rows, milliseconds from the choice to idle, peak
// resident memory, the mean time of a scroll step with its redraw, and
// whether the last row was reached by scrolling.
//   continuous_load_bench FILE
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/gui.hpp"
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

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  try {
    velutra::GUI gui(std::make_unique<ChooseOnce>(argv[1]));
    gui.interp.call({".", "configure", "-background", velutra::kCream});
    gui.interp.update();

    const auto start = std::chrono::steady_clock::now();
    gui.open();
    gui.interp.update();
    const double load_ms = ms_since(start);

    auto* list = dynamic_cast<velutra::TableTreeview*>(gui.table1.get());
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

    std::printf("c++  rows=%zu load_ms=%.0f peak_kb=%ld scroll_step_ms=%.3f last_row_first_cell=%s\n",
                list->row_count(), load_ms, peak_kb(), step_ms, last.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
