// Continuous mating files (.csv, .tsv). Reading is not built yet: every file
// ends in the load reset.
#include "app/gui.hpp"

namespace velutra {

LoadOutcome GUI::load_continuous(std::istream&) { return LoadOutcome::failure(); }

}  // namespace velutra
