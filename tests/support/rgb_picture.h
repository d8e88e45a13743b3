// An 8-bit RGB picture as a test reads it back from a binary PPM file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace cvtest {

struct RgbPicture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char *at(int x, int y) const { return &rgb[3 * ((size_t)y * width + x)]; }
};

// Reads a binary PPM with 255 as its largest value.
inline bool read_ppm(const std::string &path, RgbPicture *p) {
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  int maxval = 0;
  bool ok = std::fscanf(f, "P6 %d %d %d", &p->width, &p->height, &maxval) == 3 && maxval == 255 &&
            std::fgetc(f) != EOF;
  if (ok) {
    p->rgb.resize((size_t)p->width * p->height * 3);
    ok = std::fread(p->rgb.data(), 1, p->rgb.size(), f) == p->rgb.size();
  }
  std::fclose(f);
  return ok;
}

} // namespace cvtest
