// The RUN command. Not built yet.
#include "app/gui.hpp"

namespace velutra {

void GUI::Velutra() {}

}  // namespace velutra
