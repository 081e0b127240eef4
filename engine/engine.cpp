#include "engine/engine.hpp"

#include <exception>
#include <new>

#include "engine/randomization.hpp"
#include "engine/summary.hpp"
#include "engine/summary_file.hpp"

namespace velutra::engine {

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
    out << "Velutra: analysing, " << settings.numiter << " iterations per randomization\n" << std::flush;

    // The randomizations to come: isolation, and random mating with premating
    // numbers; a correlation, and two selection differentials for format 4.
    const auto* discrete = std::get_if<DiscreteTable>(&input);
    const ProgressReport progress(out, discrete ? (discrete->has_premating() ? 2 : 1)
                                                : (std::get<ContinuousData>(input).format == 4 ? 3 : 1));
    std::string text;
    if (auto* table = std::get_if<DiscreteTable>(&input)) {
      const DiscreteResults r = analyse_discrete(*table, options);
      text = discrete_summary(settings, *table, r);
    } else {
      const auto& data = std::get<ContinuousData>(input);
      const ContinuousResults r = analyse_continuous(data, settings.normalize, options);
      text = continuous_summary(settings, data, r);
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
