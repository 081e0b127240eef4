#include "engine/engine.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <new>

#include "engine/randomization.hpp"
#include "engine/summary.hpp"
#include "engine/summary_picture.hpp"
#include "engine/summary_file.hpp"

namespace velutra::engine {
namespace {

struct ResampledColumn {
  const char* name;
  const std::vector<double>* values;
};

// One row per iteration: its number, then each statistic as the
// randomization drew it, tab-separated.
void write_resampled(const ChunkSink& sink, const std::vector<ResampledColumn>& columns) {
  std::string chunk = "iteration";
  for (const ResampledColumn& c : columns) chunk += std::string("\t") + c.name;
  chunk += "\n";
  std::size_t rows = 0;
  for (const ResampledColumn& c : columns) rows = std::max(rows, c.values->size());
  char number[40];
  for (std::size_t k = 0; k < rows; ++k) {
    chunk += std::to_string(k + 1);
    for (const ResampledColumn& c : columns) {
      if (k < c.values->size()) {
        std::snprintf(number, sizeof number, "\t%.6f", (*c.values)[k]);
        chunk += number;
      } else {
        chunk += "\t";
      }
    }
    chunk += "\n";
    if (chunk.size() > (1u << 16)) {
      sink(chunk);
      chunk.clear();
    }
  }
  sink(chunk);
}

}  // namespace

int run_engine(const std::vector<std::string>& args, const std::string& results, std::ostream& out,
               std::ostream& err) {
  try {
    auto parsed = parse_command_line(args);
    if (auto* e = std::get_if<CommandLineError>(&parsed)) {
      err << "Velutra: " << e->message << "\n";
      return kBadCommandLine;
    }
    const Settings& settings = std::get<Settings>(parsed);

    out << "Velutra: reading " << printable(input_path(settings)) << "\n" << std::flush;
    auto input = read_input(settings);
    if (auto* e = std::get_if<InputError>(&input)) {
      err << "Velutra: " << printable(e->message) << "\n";
      return kBadInput;
    }

    AnalysisOptions options;
    options.iterations = settings.numiter;
    options.zeros = settings.zeros;
    options.threads = settings.threads;
    options.keep_resampled = settings.rdistrib;
    out << "Velutra: analysing, " << settings.numiter << " iterations per randomization\n" << std::flush;

    // The randomizations to come: isolation, and random mating with premating
    // numbers; a correlation, and two selection differentials for format 4.
    const auto* discrete = std::get_if<DiscreteTable>(&input);
    const ProgressReport progress(out, discrete ? (discrete->has_premating() ? 2 : 1)
                                                : (std::get<ContinuousData>(input).format == 4 ? 3 : 1));
    std::string text, picture;
    std::function<void(const ChunkSink&)> resampled;
    if (auto* table = std::get_if<DiscreteTable>(&input)) {
      DiscreteResults r = analyse_discrete(*table, options);
      text = discrete_summary(settings, *table, r);
      picture = discrete_picture(settings, *table, r);
      resampled = [r = std::move(r), premating = table->has_premating()](const ChunkSink& sink) {
        write_resampled(sink, premating ? std::vector<ResampledColumn>{{"G random mating", &r.random_mating.resampled_values},
                                                                       {"G isolation", &r.isolation.resampled_values},
                                                                       {"G selection", &r.selection.resampled_values}}
                                        : std::vector<ResampledColumn>{{"G isolation", &r.isolation.resampled_values}});
      };
    } else {
      const auto& data = std::get<ContinuousData>(input);
      ContinuousResults r = analyse_continuous(data, settings.normalize, options);
      text = continuous_summary(settings, data, r);
      picture = continuous_picture(settings, data, r);
      resampled = [r = std::move(r), format = data.format](const ChunkSink& sink) {
        write_resampled(sink, format == 4 ? std::vector<ResampledColumn>{{"r", &r.resampled_r},
                                                                         {"S females", &r.resampled_female_S},
                                                                         {"S males", &r.resampled_male_S}}
                                          : std::vector<ResampledColumn>{{"r", &r.resampled_r}});
      };
    }

    // The picture and the resampled values first: a summary in place then
    // always has its companions from the same run.
    const std::vector<std::pair<std::string, std::function<void(const ChunkSink&)>>> files = [&] {
      std::vector<std::pair<std::string, std::function<void(const ChunkSink&)>>> f;
      if (settings.rdistrib) f.emplace_back(contract::run_file_name(contract::RunFile::resampled, settings.file), resampled);
      f.emplace_back(contract::run_file_name(contract::RunFile::figure_svg, settings.file), [&picture](const ChunkSink& sink) { sink(picture); });
      return f;
    }();
    for (const auto& [file_name, produce] : files) {
      if (auto failed = write_file(results, file_name, produce)) {
        err << "Velutra: " << printable(*failed) << "\n";
        return kCannotWrite;
      }
    }
    const std::string name = contract::summary_file_name(settings.file);
    if (auto failed = write_summary(results, name, text)) {
      err << "Velutra: " << printable(*failed) << "\n";
      return kCannotWrite;
    }
    out << "Velutra: summary written to " << printable(results + "/" + name) << "\n" << std::flush;
    return kDone;
  } catch (const std::bad_alloc&) {
    err << "Velutra: not enough memory for this analysis\n";
  } catch (const std::exception& e) {
    err << "Velutra: " << printable(e.what()) << "\n";
  }
  return kFailed;
}

}  // namespace velutra::engine
