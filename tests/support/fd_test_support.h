// Helpers of the image file tests: an in-memory picture that collects
// decoded rows, test pictures, files under the build folder, diagnostics.
#pragma once

#include "image/fd_file.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fdt {

// A picture of 3-byte pixels, red, green, blue, row 0 at the top.
struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    std::vector<int> row_hits;          // how often each row was delivered
    int rows_outside = 0;               // deliveries outside the picture

    Picture() = default;
    Picture(uint32_t w, uint32_t h) : width(w), height(h), rgb(size_t(w) * h * 3), row_hits(h) {}
    uint8_t *row(uint32_t y) { return rgb.data() + size_t(y) * width * 3; }
    const uint8_t *pixel(uint32_t x, uint32_t y) const { return rgb.data() + (size_t(y) * width + x) * 3; }
    FdRowSink sink();
};

// A picture whose every pixel differs from its neighbours (seeded).
Picture pattern(uint32_t w, uint32_t h, uint32_t seed = 1);
// A picture with long runs of equal pixels and some noise.
Picture runs(uint32_t w, uint32_t h);

// Path under the test's build folder (cvtest::test_tmp_dir()).
std::string temp_path(const std::string &name);
std::vector<uint8_t> file_bytes(const std::string &path);
void write_bytes(const std::string &path, const std::vector<uint8_t> &bytes);
// A read-only stream over a copy of `bytes`; closed (and freed) by close_mem.
FILE *open_mem(const std::vector<uint8_t> &bytes);
void close_mem(FILE *f);

// Diagnostics posted through fd_diag while a Recorder lives.
struct Diagnostic {
    uint32_t severity;
    int32_t number, module;
    std::string text;
    int int_count;
    int32_t a, b;
};
struct Recorder {
    Recorder();
    ~Recorder();
    std::vector<Diagnostic> seen;
    bool has(int32_t number) const;
};

// Reads a file's bytes through a codec into *out: probe(stream, &width,
// &height) and, when it answers 0, decode(&sink) into a picture of that
// size. Answers the codec's status.
template <typename Probe, typename Decode>
uint32_t read_picture(const std::vector<uint8_t> &bytes, Picture *out, Probe probe, Decode decode) {
  FILE *f = open_mem(bytes);
  uint32_t w = 0, h = 0;
  uint32_t st = probe(f, &w, &h);
  if (st == 0) {
    *out = Picture(w, h);
    FdRowSink s = out->sink();
    st = decode(&s);
  }
  close_mem(f);
  return st;
}

void put16(std::vector<uint8_t> &v, uint32_t x);
void put32(std::vector<uint8_t> &v, uint32_t x);

} // namespace fdt
