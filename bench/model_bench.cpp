// What the model fits add to a run of the engine.
//
//   model_bench [runs]
//
// For a 10 x 10 table with the window's default settings and a 20 x 20
// table with every family ("-models_all 1"), each with premating numbers,
// times in the same run: the whole engine (read, randomizations, fits,
// summary) with its default 10000 iterations; the same run with
// "-models_none 1" and the default families off, which fits random mating
// and the saturated model only (the baseline); and the fits alone. Each
// figure is the median of `runs` runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/model_fit.hpp"

using namespace velutra::engine;

namespace {

DiscreteTable make_table(int k) {
  DiscreteTable t;
  t.format = 2;
  t.K1 = t.K2 = k;
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < k; ++j) {
      // Some assortment and a few empty cells, as real tables have.
      const int v = i == j ? 20 : (i * 7 + j * 3) % 11;
      t.counts.push_back(v == 10 ? 0 : v);
    }
    t.female_premating.push_back(100 + 10 * i);
    t.male_premating.push_back(100 + 7 * i);
  }
  return t;
}

std::string file_text(const DiscreteTable& t) {
  std::ostringstream out;
  out << "#format\n2\n#number of types\n" << t.K1 << " " << t.K2 << "\n#premating males\n";
  for (double v : t.male_premating) out << v << " ";
  out << "\n#premating females\n";
  for (double v : t.female_premating) out << v << " ";
  out << "\n#matings\n";
  for (int i = 0; i < t.K1; ++i) {
    for (int j = 0; j < t.K2; ++j) out << t.count(i, j) << " ";
    out << "\n";
  }
  return out.str();
}

double median_seconds(int runs, const std::function<void()>& work) {
  std::vector<double> s;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    work();
    s.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(s.begin(), s.end());
  return s[s.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velutra_model_bench";
  std::filesystem::create_directories(folder);

  struct Case {
    int k;
    std::vector<std::string> flags;  // the model flags beyond the window's defaults
    const char* what;
  } cases[] = {
      {10, {}, "defaults"},
      {20, {"-models_all", "1"}, "-models_all"},
  };
  const std::vector<std::string> baseline_flags{"-models_choice", "0",     "-models_bias",   "0", "-models_femcompet",
                                                "0",              "-models_malecompet", "0", "-models_seppar", "0",
                                                "-models_none",   "1"};

  std::printf("%-8s %-13s %8s %12s %12s %12s %10s\n", "table", "models", "fitted", "engine s", "baseline s", "fits s",
              "fits/run");
  for (const Case& c : cases) {
    const DiscreteTable t = make_table(c.k);
    const std::string name = "table_" + std::to_string(c.k) + ".txt";
    std::ofstream(folder / name) << file_text(t);
    const auto engine_run = [&](const std::vector<std::string>& flags) {
      std::vector<std::string> args{"-path", folder.string() + "/", "-input", name};
      args.insert(args.end(), flags.begin(), flags.end());
      std::ostringstream out, err;
      if (engine_main(args, (folder / "results").string(), out, err) != kDone) {
        std::fprintf(stderr, "engine failed: %s\n", err.str().c_str());
        std::exit(1);
      }
    };
    ModelOptions s;
    for (std::size_t f = 0; f + 1 < c.flags.size(); f += 2) {
      if (c.flags[f] == "-models_all") s.families[6] = true;
    }
    int fitted = 0;
    for (const ModelResult& m : fit_discrete_models(t, s).models) fitted += m.ranked();
    const double whole = median_seconds(runs, [&] { engine_run(c.flags); });
    const double baseline = median_seconds(runs, [&] { engine_run(baseline_flags); });
    const double fits = median_seconds(runs, [&] { (void)fit_discrete_models(t, s); });
    std::printf("%2dx%-5d %-13s %8d %12.3f %12.3f %12.3f %9.0f%%\n", c.k, c.k, c.what, fitted, whole, baseline, fits,
                100.0 * fits / whole);
    std::fflush(stdout);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
