// Writing the image: the bytes from the lowest to the highest address the source wrote, into a
// file that appears whole or not at all.
#pragma once

#include <string>

#include "assembler/assembly.h"

// Writes the image to `path` through a temporary file beside it; false, with a message, when
// that fails (no file is then left behind).
bool WriteImageFile(const Assembly& a, const std::string& path, std::string& error);
