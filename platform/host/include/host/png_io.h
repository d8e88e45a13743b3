// PNG files in and out, through libpng.
//
// Reading gives 8-bit RGB or RGBA whatever the file holds: grey becomes RGB,
// a palette RGB (RGBA when it has transparency), 16-bit channels are scaled
// to 8 bits (the caller is told, so that it can say so). Writing goes to a
// temporary file beside the target, which is renamed over it only when it is
// complete: a failed write leaves no file and the old one untouched.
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
// Removes the temporary file of a WritePng under way, if any; safe in a
// signal handler. A program that writes one file at a time calls it from
// its handlers of the signals that end it.
void RemovePngTemporary() noexcept;

} // namespace host
