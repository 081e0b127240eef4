// VelutraDesk: one window; command-line arguments are ignored.
#include <cstdio>

#include "app/gui.hpp"

int main() {
  try {
    velutra::GUI gui;
    gui.interp.call({".", "configure", "-background", velutra::kCream});
    gui.run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "VelutraDesk: %s\n", e.what());
    return 1;
  }
  return 0;
}
