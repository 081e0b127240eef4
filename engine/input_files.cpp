// Reading the input file named on the command line. Not wired to the
// readers yet: every file is refused.
#include "engine/engine.hpp"
#include "engine/summary.hpp"

namespace velutra::engine {

std::variant<DiscreteTable, ContinuousData, InputError> read_input(const Settings& settings) {
  return InputError{printable(settings.file) + ": the readers are not built in yet"};
}

}  // namespace velutra::engine
