// Where the filter finds its Type 1 font manager: libATMLIB.so in the folder
// of the library or program that holds this code.
#pragma once

#include <string>

// The absolute path, or empty when the folder cannot be told.
std::string FontManagerLibraryPath();
