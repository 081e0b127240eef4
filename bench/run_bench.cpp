// The cost of a run beside the engine's own time, and the window process's
// peak memory while it runs.
//
//   run_bench            every case, each measured in a fresh process
//
// For each case the stand-in engine first runs alone with both streams on
// /dev/null (its own time), then through the runner (pipes drained, the end
// of standard error kept), then through a baseline reader that keeps all of
// standard error, as the window once did. With a display (DISPLAY set) the whole RUN handler is timed
// too; its four 0.1 s pauses are taken off. Memory is the process's peak
// resident size after the run less its size before it.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/engine_runner.hpp"
#include "app/gui.hpp"
#include "helpers/gui_probe.hpp"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::string self_folder() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

// `argv` as posix_spawn takes it: pointers into the strings, then a null.
std::vector<char*> spawn_arguments(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  return args;
}

// The engine alone, both streams on /dev/null.
double engine_alone(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args = spawn_arguments(argv);
  const auto start = Clock::now();
  pid_t pid;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) return -1;
  int status;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return seconds_since(start);
}

// The baseline: both pipes drained as the runner does, but standard error
// kept whole, as the window did before it kept only its end.
double keep_whole(const std::vector<std::string>& argv, std::size_t& kept) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  std::vector<char*> args = spawn_arguments(argv);
  const auto start = Clock::now();
  pid_t pid;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) return -1;
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  std::string errors;
  static char buffer[1 << 18];
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !fds[i].revents) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
      } else if (i == 1) {
        errors.append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  int status;
  waitpid(pid, &status, 0);
  kept = errors.size();
  return seconds_since(start);
}

class QuietDesktop : public velutra::Desktop {
 public:
  std::string choose_file_to_open(tk::Interp&, const std::vector<velutra::FileType>&) override {
    return {};
  }
  void show_error(tk::Interp&, const std::string& m) override { std::fprintf(stderr, "box: %s\n", m.c_str()); }
  void show_info(tk::Interp&, const std::string&) override {}
  void end_program(tk::Interp&, int) override {}
};

// One measurement in this process: prints "seconds peak_growth_kib".
int measure(const std::string& mode, const std::string& out_bytes, const std::string& err_bytes) {
  const std::string engine = self_folder() + "/noisy_engine";
  const std::vector<std::string> argv{engine, out_bytes, err_bytes};
  if (mode == "alone") {
    std::printf("%.4f 0\n", engine_alone(argv));
    return 0;
  }
  if (mode == "whole") {
    const long before = peak_kib();
    std::size_t kept = 0;
    const double t = keep_whole(argv, kept);
    std::printf("%.4f %ld\n", t, peak_kib() - before);
    return 0;
  }
  if (mode == "runner") {
    const long before = peak_kib();
    const auto start = Clock::now();
    const velutra::EngineRun run = velutra::run_engine_process(argv);
    const double t = seconds_since(start);
    if (!run.succeeded()) return 1;
    std::printf("%.4f %ld\n", t, peak_kib() - before);
    return 0;
  }
  // The whole RUN handler, with an engine that takes the bench's sizes from
  // a wrapper script placed as the engine file.
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("velutra-bench-" + std::to_string(getpid()));
  fs::create_directories(folder / "VLT_Results");
  {
    std::ofstream script(folder / "Velutra_v1.2.2_U");
    script << "#!/bin/sh\nprintf 'summary\\n' > \"$(dirname \"$0\")/VLT_Results/VTSummary_$4.out\"\n"
           << "exec '" << engine << "' " << out_bytes << " " << err_bytes << "\n";
  }
  fs::permissions(folder / "Velutra_v1.2.2_U", fs::perms::owner_all);
  double t = 0;
  long growth = 0;
  {
    velutra::GUI gui(std::make_unique<QuietDesktop>());
    std::ostringstream console;
    velutra::testing::GuiProbe probe(gui);
    probe.set_console(console);
    probe.set_engine_folder(folder.string());
    probe.hold_loaded_file("/tmp/", "m1.txt");
    gui.interp.update();
    const long before = peak_kib();
    const auto start = Clock::now();
    gui.Velutra();
    t = seconds_since(start) - 0.4;
    growth = peak_kib() - before;
  }
  fs::remove_all(folder);
  std::printf("%.4f %ld\n", t, growth);
  return 0;
}

// Runs one measurement in a fresh copy of this program.
bool fresh(const std::string& mode, unsigned long long out, unsigned long long err, double& t,
           long& kib) {
  const std::string cmd = "'" + (std::filesystem::canonical("/proc/self/exe")).string() +
                          "' --one " + mode + " " + std::to_string(out) + " " + std::to_string(err);
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  const int got = std::fscanf(p, "%lf %ld", &t, &kib);
  return pclose(p) == 0 && got == 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--one") == 0) return measure(argv[2], argv[3], argv[4]);

  const bool with_window = std::getenv("DISPLAY") != nullptr;
  struct Case {
    const char* name;
    unsigned long long out, err;
  };
  constexpr unsigned long long MB = 1000ULL * 1000;
  const Case cases[] = {
      {"1 MB each", MB, MB},
      {"500 MB each", 500 * MB, 500 * MB},
      {"500 MB stdout only", 500 * MB, 0},
      {"500 MB stderr only", 0, 500 * MB},
  };
  std::printf("%-20s %10s %10s %10s %12s %12s %10s %12s\n", "case", "engine s", "runner s", "overhead",
              "runner MiB", "whole MiB", "RUN s", "RUN MiB");
  for (const Case& c : cases) {
    constexpr int kRepeats = 3;
    std::vector<double> alone, runner, handler;
    long runner_kib = 0, handler_kib = 0, whole_kib = 0;
    for (int i = 0; i < kRepeats; ++i) {
      double t;
      long kib;
      if (fresh("alone", c.out, c.err, t, kib)) alone.push_back(t);
      if (fresh("runner", c.out, c.err, t, kib)) runner.push_back(t), runner_kib = std::max(runner_kib, kib);
      if (fresh("whole", c.out, c.err, t, kib)) whole_kib = std::max(whole_kib, kib);
      if (with_window && fresh("window", c.out, c.err, t, kib))
        handler.push_back(t), handler_kib = std::max(handler_kib, kib);
    }
    const auto median = [](std::vector<double> v) {
      if (v.empty()) return -1.0;
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    const double a = median(alone), r = median(runner), h = median(handler);
    std::printf("%-20s %10.3f %10.3f %10.3f %12.1f %12.1f", c.name, a, r, r - a, runner_kib / 1024.0,
                whole_kib / 1024.0);
    if (with_window) std::printf(" %10.3f %12.1f", h, handler_kib / 1024.0);
    std::printf("\n");
    std::fflush(stdout);
  }
  std::printf("runner and RUN keep the last 64 KiB of standard error; \"whole MiB\" is the baseline that keeps all of it.\n");
  return 0;
}
