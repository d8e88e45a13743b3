// A library that holds the font manager's locator, as libEmberlineFilter.so
// does, and answers where it looks.
#include <cstring>

#include "model/fonts/FontManagerLocation.h"

extern "C" __attribute__((visibility("default"))) void FontManagerLocationProbe(char* out,
                                                                                unsigned size) {
    const std::string path = FontManagerLibraryPath();
    std::strncpy(out, path.c_str(), size - 1);
    out[size - 1] = 0;
}
