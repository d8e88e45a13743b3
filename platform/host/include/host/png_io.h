// PNG files in and out, through libpng.
//
// Reading gives 8-bit RGB or RGBA whatever the file holds: grey becomes RGB,
// a palette RGB (RGBA when it has transparency), 16-bit channels are scaled
// to 8 bits (the caller is told, so that it can say so). Writing goes
// through the shared output writer (host/output_files.h): the file is put in
// place only when it is complete, a failed write leaves the old one
// untouched, a FIFO or device is written into, a link is followed and a
// replaced file keeps its owner and permissions.
#pragma once

#include "host/host_image.h"

#include <string>

namespace host {

struct PngReadInfo {
    bool reducedFrom16Bits = false;
    bool convertedFromGrey = false;
    bool convertedFromPalette = false;
};

// False with a message (without the file name) on failure.
bool ReadPng(const std::string &path, Image &image, PngReadInfo &info, std::string &error);
bool WritePng(const std::string &path, const Image &image, std::string &error);
// Writes the PNG data into the file at `path` itself, which must be there
// (it is emptied first), without a temporary file: for a file its caller
// has made aside.
bool WritePngInto(const std::string &path, const Image &image, std::string &error);

} // namespace host
