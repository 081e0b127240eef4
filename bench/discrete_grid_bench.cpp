// Loads a discrete mating file of N female and N male types through the real
// window, as the INPUT command does, and reports in one line: the time from
// the choice to an idle window, the time to destroy the grid at the next
// choice, and the process's peak memory.
//
//   discrete_grid_bench N [folder] [no-input-methods]    (needs DISPLAY)
//
// "no-input-methods" switches Tk's X input methods off first, to show what
// the input context Tk makes for every window costs (the program keeps them).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/gui.hpp"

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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s N [folder] [no-input-methods]\n", argv[0]);
    return 2;
  }
  const int n = std::atoi(argv[1]);
  const std::string folder = argc > 2 ? argv[2] : "/tmp";
  const std::string file = folder + "/bench_" + std::to_string(n) + ".txt";
  {
    std::ofstream out(file);
    out << "#format\n2\n#number of types\n" << n << " " << n << "\n#premating males\n";
    for (int j = 0; j < n; ++j) out << 100 + j << (j + 1 < n ? " " : "\n");
    out << "#premating females\n";
    for (int i = 0; i < n; ++i) out << 200 + i << (i + 1 < n ? " " : "\n");
    out << "#matings\n";
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) out << (i * 7 + j * 3) % 50 << (j + 1 < n ? " " : "\n");
    }
  }

  auto owned = std::make_unique<ScriptedDesktop>();
  ScriptedDesktop* desktop = owned.get();
  velutra::GUI gui(std::move(owned));
  gui.interp.call({".", "configure", "-background", velutra::kCream});
  const bool no_input_methods = argc > 3 && std::string(argv[3]) == "no-input-methods";
  if (no_input_methods) gui.interp.call({"tk", "useinputmethods", 0});
  gui.interp.update();

  desktop->next = file;
  Clock::time_point start = Clock::now();
  gui.open();
  const double open_ms = ms_since(start);
  gui.interp.update();
  const double load_ms = ms_since(start);
  if (!gui.table1) {
    std::fprintf(stderr, "the file was not shown\n");
    return 1;
  }

  desktop->next = folder + "/notes.md";  // the next choice: the grid goes
  start = Clock::now();
  gui.open();
  gui.interp.update();
  const double destroy_ms = ms_since(start);

  std::printf("%s types=%d widgets=%d load_ms=%.0f (in INPUT %.0f) destroy_ms=%.0f peak_kib=%ld\n", no_input_methods ? "c++/no-im" : "c++", n,
              (n + 2) * (n + 2) - 1, load_ms, open_ms, destroy_ms, peak_kib());
  return 0;
}
