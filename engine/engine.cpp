/*
 * Carries one run from its arguments to the result files and turns each outcome into an exit code.
 * The command line is parsed first, then the results folder is opened, the input read and
 * analysed, and the summary composed. Discrete and continuous inputs take separate branches that
 * fill the same text and callbacks, and leave_files() then runs those callbacks against one
 * RunSet. The callbacks share ownership of the results, which therefore outlive the branch that
 * made them. Progress and the list of files go to one stream, errors to the other.
 */
#include "engine/engine.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <new>

#include "engine/randomization.hpp"
#include "engine/summary.hpp"
#include "engine/figures/summary_figures.hpp"
#include "engine/result_files.hpp"
#include "engine/run_set.hpp"

namespace velutra::engine {
namespace {

// Only points at the values, so the results that own them must live until the writing ends; the
// callbacks in engine_main() hold them for that long.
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
  // The longest column sets the number of rows. With columns of 3 and 2 values, the third row has
  // a number in the first and an empty cell in the second, its tab kept so that later columns stay
  // in place.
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
    // Text is handed on once it passes 65536 bytes, which bounds the memory used for long runs.
    // The check comes after a full row, so no row is split between chunks.
    if (chunk.size() > (1u << 16)) {
      sink(chunk);
      chunk.clear();
    }
  }
  // Sends what is left since the last full chunk. With no rows at all, this is the call that
  // writes the heading.
  sink(chunk);
}

// The share of the run's time each of its stages is expected to take, in the
// order they run, so the window's bar moves at one pace: for a discrete file
// isolation, random mating (with premating numbers) and the bootstrap of the
// joint indices, whose costs an iteration grow with the table's cells (about
// 0.035, 0.014 and 0.013 us a cell on one core, measured on tables of 3 x 3
// to 30 x 30); for a continuous file the correlation and, for format 4, the
// two selection differentials, alike in cost.
std::vector<double> stage_weights(const std::variant<DiscreteTable, ContinuousData, InputError>& input) {
  // The number and order of the weights must follow the stages run. A 3 x 3 table has 9 cells,
  // giving 0.415 for isolation, 0.226 for random mating and 0.237 for the bootstrap; without
  // premating numbers the middle one is absent.
  if (const auto* table = std::get_if<DiscreteTable>(&input)) {
    const double cells = static_cast<double>(table->K1) * static_cast<double>(table->K2);
    std::vector<double> weights{0.1 + 0.035 * cells};
    if (table->has_premating()) weights.push_back(0.1 + 0.014 * cells);
    weights.push_back(0.12 + 0.013 * cells);
    return weights;
  }
  // An InputError here would make std::get throw; engine_main() returns on one before calling
  // this. The parentheses matter too: they ask for 3 or 1 copies of 1.0, where braces would list
  // two elements.
  return std::vector<double>(std::get<ContinuousData>(input).format == 4 ? 3 : 1, 1.0);
}

using Outputs = std::function<std::optional<std::string>(RunSet&)>;

// Writes the run's files as one set and reports them: `outputs` (the
// figures and tables), then `files`.
int leave_files(const ResultsFolder& folder, const std::string& input_file, const Outputs& outputs,
                const std::vector<std::pair<contract::RunFile, Producer>>& files, std::ostream& out,
                std::ostream& err) {
  // The first failure is kept and each later step is skipped, so the message reported is that of
  // the original cause.
  RunSet set(folder, input_file);
  std::optional<std::string> failed;
  if (!set.problem().empty()) failed = set.problem();
  if (!failed) failed = outputs(set);
  for (const auto& [kind, produce] : files) {
    if (!failed) failed = set.write(kind, produce);
  }
  // The set is committed only when every file was written. Both arms must have the variant's type,
  // hence the explicit conversion of the message.
  std::variant<RunSet::Committed, std::string> committed = failed ? std::variant<RunSet::Committed, std::string>(*failed) : set.commit();
  if (auto* why = std::get_if<std::string>(&committed)) {
    err << "Velutra: summary not written: " << printable(*why) << "\n";
    return kCannotWrite;
  }
  const RunSet::Committed& done = std::get<RunSet::Committed>(committed);
  // Files are announced only after the commit has succeeded, so a failed run lists none.
  out << contract::folder_report_line(done.folder) << "\n";
  for (const contract::WrittenFile& file : done.files) out << contract::wrote_report_line(file) << "\n";
  out << std::flush;
  return kDone;
}

}  // namespace

int engine_main(const std::vector<std::string>& args, const std::string& results, std::ostream& out,
               std::ostream& err) {
  // The folder is opened by a callback, which the other overload calls only after the arguments
  // parse. Capturing by reference is enough, as the callback is used only during this call.
  return engine_main(args, [&results] { return ResultsFolder::at(results); }, out, err);
}

int engine_main(const std::vector<std::string>& args, const OpenResults& open_results, std::ostream& out,
               std::ostream& err) {
  try {
    auto parsed = parse_command_line(args);
    if (auto* e = std::get_if<CommandLineError>(&parsed)) {
      err << "Velutra: " << e->message << "\n";
      return kBadCommandLine;
    }
    const Settings& settings = std::get<Settings>(parsed);
    auto opened = open_results();
    if (auto* problem = std::get_if<std::string>(&opened)) {
      err << "Velutra: summary not written: " << printable(*problem) << "\n";
      return kCannotWrite;
    }
    const ResultsFolder& results = std::get<ResultsFolder>(opened);
    tidy_stopped_runs(results);

    // Flushed at once, so that the line can be seen while a long read is under way.
    out << "Velutra: reading " << printable(input_path(settings)) << "\n" << std::flush;
    auto input = read_input(settings);
    if (auto* e = std::get_if<InputError>(&input)) {
      err << "Velutra: " << printable(e->message) << "\n";
      return kBadInput;
    }

    const AnalysisOptions options = analysis_options(settings);
    out << "Velutra: analysing, " << settings.numiter << " iterations per randomization\n" << std::flush;

    // Being a named object, it lives until the try block ends and so spans the analysis; an
    // unnamed temporary would be gone before the analysis began.
    const ProgressReport progress(out, stage_weights(input));
    std::string text;
    Outputs outputs;
    Producer resampled;
    if (auto* table = std::get_if<DiscreteTable>(&input)) {
      auto held = std::make_shared<const DiscreteResults>(analyse_discrete(*table, options));
      const DiscreteResults& r = *held;
      text = discrete_summary(settings, *table, r) + files_section(settings.file);
      // The figures are made now, while the callback is built, but the tables only when it runs.
      // The table pointer is copied because it is local to this branch, whereas the input it
      // points into lives on until the files are written.
      outputs = [&, table, held, page = figures::discrete_figures(settings, *table, r)](RunSet& set) {
        return write_outputs(set, page, discrete_tables(settings, *table, *held), stamp_of(input_path(settings), settings.file));
      };
      // Holds its own share of the results, since the columns point into them. Only isolation has
      // a column without premating numbers.
      resampled = [held, premating = table->has_premating()](const ChunkSink& sink) {
        const DiscreteResults& r = *held;
        write_resampled(sink, premating ? std::vector<ResampledColumn>{{"G random mating", &r.random_mating.resampled_values},
                                                                       {"G isolation", &r.isolation.resampled_values},
                                                                       {"G selection", &r.selection.resampled_values}}
                                        : std::vector<ResampledColumn>{{"G isolation", &r.isolation.resampled_values}});
      };
    } else {
      const auto& data = std::get<ContinuousData>(input);
      auto held = std::make_shared<const ContinuousResults>(analyse_continuous(data, options));
      const ContinuousResults& r = *held;
      text = continuous_summary(settings, data, r) + files_section(settings.file);
      outputs = [&, held, page = figures::continuous_figures(settings, data, r)](RunSet& set) {
        return write_outputs(set, page, continuous_tables(settings, data, *held), stamp_of(input_path(settings), settings.file));
      };
      // Format 4 adds the two selection differentials, the same condition that gives it three
      // stages in stage_weights().
      resampled = [held, format = data.format](const ChunkSink& sink) {
        const ContinuousResults& r = *held;
        write_resampled(sink, format == 4 ? std::vector<ResampledColumn>{{"r", &r.resampled_r},
                                                                         {"S females", &r.resampled_female_S},
                                                                         {"S males", &r.resampled_male_S}}
                                          : std::vector<ResampledColumn>{{"r", &r.resampled_r}});
      };
    }

    std::vector<std::pair<contract::RunFile, Producer>> files;
    // The resampled values are written only on request, and the summary comes last in the set
    // either way.
    if (settings.rdistrib) files.emplace_back(contract::RunFile::resampled, resampled);
    files.emplace_back(contract::RunFile::summary, [&text](const ChunkSink& sink) { sink(text); });
    return leave_files(results, settings.file, outputs, files, out, err);
  } catch (const std::bad_alloc&) {
    // This handler must stand before the general one: std::bad_alloc derives from std::exception
    // and would otherwise be caught there.
    err << "Velutra: not enough memory for this analysis\n";
  } catch (const std::exception& e) {
    err << "Velutra: " << printable(e.what()) << "\n";
  }
  // Reached only from the handlers above, since each path through the try block returns its own
  // code.
  return kFailed;
}

}  // namespace velutra::engine
