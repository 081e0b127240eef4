#pragma once

#include <string>

namespace velutra {

// The folder that holds the running executable, read from the system
// (/proc/self/exe), not the working directory. Empty when it cannot be read.
std::string executable_folder();

}  // namespace velutra
