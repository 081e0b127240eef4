// What the window knows about the chosen input file.
#pragma once

#include <string>
#include <vector>

namespace velutra {

// Paths and names are the system's bytes, as the file chooser gave them and
// open() takes them; they need not be UTF-8 (the toolkit shows a byte that
// is no character as U+FFFD).
struct InputState {
  std::string fh;           // full path the last file chooser returned; empty after a cancel
  std::string path = "./";  // folder of the chosen file, always ending with one separator
  std::string filename;     // name without folder; empty while no file is loaded
  int format = 0;           // format number read from the last file
  int K1 = 0;               // number of female types
  int K2 = 0;               // number of male types
  std::vector<std::string> N1;  // premating female numbers, as read
  std::vector<std::string> N2;  // premating male numbers, as read
  bool isfile = false;      // a usable input file is loaded
};

}  // namespace velutra
