// Writes the manual page of one program, from the tables its --help is
// made of: write_manual_page window|engine FILE.
#include <fstream>
#include <iostream>
#include <string>

#include "app/program_usage.hpp"
#include "engine/usage.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: write_manual_page window|engine FILE\n";
    return 2;
  }
  const std::string which = argv[1];
  if (which != "window" && which != "engine") {
    std::cerr << "write_manual_page: unknown program " << which << "\n";
    return 2;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << (which == "window" ? velutra::program_manual_page() : velutra::engine::manual_page());
  out.close();
  if (!out) {
    std::cerr << "write_manual_page: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
