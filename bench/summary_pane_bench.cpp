// The results pane with large summaries, in a real window (needs DISPLAY):
// the time to show a 2,000-line summary, and the longest time the window
// goes without answering while a 10 MB one is shown. The baseline, in the
// same run, is the whole summary read line by line and inserted at once,
// as the pane was filled before it was read in steps.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/gui.hpp"
#include "helpers/gui_probe.hpp"
#include "app/results_layout.hpp"
#include "tk/events.hpp"

using namespace velutra;
using Clock = std::chrono::steady_clock;

namespace {

class Quiet : public Desktop {
 public:
  std::string choose_file_to_open(tk::Interp&, const std::vector<FileType>&) override { return {}; }
  void show_error(tk::Interp&, const std::string& m) override { std::fprintf(stderr, "error: %s\n", m.c_str()); }
  void show_info(tk::Interp&, const std::string&) override {}
  void end_program(tk::Interp&, int) override {}
};

std::string summary_of(std::size_t bytes) {
  std::string text = "mates.txt: 300 x 300 types\nNot random: sexual isolation, no selection.\n";
  for (std::size_t i = 3; text.size() < bytes; ++i) {
    text += "T" + std::to_string(i % 300) + " x T" + std::to_string(i / 300) + "\t" + std::to_string(i) +
            "\t0.0123\t1.2345\t0.0456\t1.0000\t0.9876\t0.0001\t1.0000\n";
  }
  return text;
}

// Runs `show` while a timer of 5 ms records the longest wait between its turns.
std::pair<double, double> timed(GUI& gui, const std::function<void()>& show) {
  Clock::time_point last = Clock::now();
  double longest = 0;
  bool on = true;
  tk::Command tick;
  tick = gui.interp.command([&](const tk::Args&) {
    const Clock::time_point now = Clock::now();
    longest = std::max(longest, std::chrono::duration<double>(now - last).count());
    last = now;
    if (on) gui.interp.call({"after", 5, tick});
    return std::string();
  });
  gui.interp.call({"after", 5, tick});
  const Clock::time_point start = Clock::now();
  last = start;
  show();
  gui.interp.update_idletasks();
  const double took = std::chrono::duration<double>(Clock::now() - start).count();
  const Clock::time_point end = Clock::now();
  longest = std::max(longest, std::chrono::duration<double>(end - last).count());
  on = false;
  gui.interp.update();
  return {took, longest};
}

}  // namespace

int main() {
  const std::string folder = "/tmp/velutra-pane-bench";
  std::filesystem::create_directories(folder + "/VLT_Results");
  GUI gui(std::make_unique<Quiet>());
  velutra::testing::GuiProbe probe(gui);
  probe.set_engine_folder(folder);
  std::ostringstream console;
  probe.set_console(console);
  probe.name_input_file("mates.txt");
  gui.interp.update();
  std::printf("%-22s %-10s %12s %22s\n", "summary", "way", "shown in s", "longest no answer s");
  for (const std::size_t bytes : {std::size_t(2000) * 60, std::size_t(10) << 20}) {
    const std::string text = summary_of(bytes);
    std::ofstream(folder + "/VLT_Results/VTSummary_mates.txt.out", std::ios::binary) << text;
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    const std::string name = std::to_string(lines) + " lines, " + std::to_string(text.size() >> 10) + " KiB";
    gui.clear_text();
    const auto [base_took, base_longest] = timed(gui, [&] {
      std::istringstream in(text);
      read_summary(in, [&](const PaneInsert& at) { probe.pane_insert(at.index, at.text, at.tags); });
    });
    gui.clear_text();
    const auto [took, longest] = timed(gui, [&] { gui.show_results(folder + "/engine", ""); });
    std::printf("%-22s %-10s %12.3f %22.3f\n", name.c_str(), "baseline", base_took, base_longest);
    std::printf("%-22s %-10s %12.3f %22.3f\n", name.c_str(), "window", took, longest);
  }
}
