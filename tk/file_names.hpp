// File names as Tcl reads and writes them.
//
// Tcl turns a file name into text with the system encoding, and back again
// to open the file. Its own UTF-8 decoder takes a byte that begins no
// character for the character of the same number: the name "a\xFF.txt" reads
// as "aÿ.txt", which encodes back to "a\xC3\xBF.txt", another name. So Tk's
// file chooser lists such a file and then says that it does not exist.
//
// Where the system encoding is UTF-8, this binding gives Tcl a system
// encoding of its own: UTF-8 for every valid character, and each other byte
// b read as the code point U+DC00 + b (U+DC80 to U+DCFF, lone low surrogates,
// which no UTF-8 text holds) and written back as that byte. Every name then
// reads as one text and comes back as itself; Tk draws the stray bytes as
// boxes.
#pragma once

#include <string>

#include "tk/interp.hpp"

namespace tk {

// The name of that encoding.
inline constexpr const char* kFileNameEncoding = "utf-8-names";

// Makes it Tcl's system encoding if the system encoding is UTF-8 (once for
// the process; the interpreter does it when the first one is created).
void use_file_name_encoding();

// The bytes of the file name that Tcl holds in `name` (a result of the file
// chooser or of glob), in the system encoding, as open() takes it.
std::string native_file_name(const Obj& name);

}  // namespace tk
