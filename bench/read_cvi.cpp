// read_cvi - times CvImageRead of a CVI file: by default a 42-byte file
// that declares an 18 918 x 18 918 picture (just under the size cap) and
// clears it 32 times, the worst a file of that length can ask for; with
// --lines N a file over the same picture of N line records, each from
// corner to corner (17 bytes a line, thousands of rows each); with
// --shape NAME a file of about --bytes N bytes (64 KiB by default) made to
// cost the most for its length in one shape of picture:
//   tall     1 x 16 777 216, lines down its whole height
//   wide     16 777 216 x 1, lines across its whole width
//   legal    1 x 33 554 432 drawn a quarter by an image block, then lines
//   missing  4 096 x 4 096, clears in new colours between lines outside it
//   corners  4 096 x 4 096, lines from corner to corner
//   full     4 096 x 4 096 drawn whole by image blocks of short runs, an
//            ordinary picture to compare the others with (about 8 MB)
// Each time is given with the time per kilobyte of the file.
//
// A file the reader refuses (as damaged) is reported with the time the
// refusal took.
//
//   read_cvi [--repeat N] [--lines N] [--shape NAME [--bytes N]] [FILE]
//     FILE          an image file (CVI, TIFF, Targa or BMP) to read instead
//     --repeat N    read it N times (default 1) and give each time
//     --lines N     read the file of N corner-to-corner lines
//     --shape NAME  read a file of that shape
//     --bytes N     its length in bytes, about
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "cv.h"
#include "host/output_files.h"

namespace {

const char *kProgram = "read_cvi";

void usage(FILE *to) {
  std::fprintf(to,
               "usage: %s [--repeat N] [--lines N] [--shape NAME [--bytes N]] [FILE]\n"
               "Times the kernel's reading of an image file, CVI, TIFF, Targa or BMP (by\n"
               "default a 42-byte CVI file that\n"
               "clears an 18918 x 18918 picture 32 times; --lines N: N lines from corner\n"
               "to corner of that picture; --shape tall|wide|legal|missing|corners|full:\n"
               "a file of about --bytes N bytes (65536) of that shape), and gives the\n"
               "time per kilobyte of the file.\n",
               kProgram);
}

using Bytes = std::vector<unsigned char>;

void put32(Bytes &v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<unsigned char>(x >> s));
}

Bytes size_record(uint32_t w, uint32_t h) {
  Bytes v{0x01};
  put32(v, w);
  put32(v, h);
  return v;
}

void line(Bytes &v, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  v.push_back(0x0b);
  for (int32_t x : {x0, y0, x1, y1}) put32(v, static_cast<uint32_t>(x));
}

// An image block at (x, y), w wide, of `pixels` pixels in runs of `run`
// pixels, each run a colour of its own.
void block(Bytes &v, uint32_t y, uint32_t w, uint64_t pixels, unsigned run) {
  v.push_back(0x11);
  put32(v, 0);
  put32(v, y);
  put32(v, w);
  for (uint64_t k = 0; k < pixels / run; ++k)
    v.insert(v.end(), {static_cast<unsigned char>(run), static_cast<unsigned char>(k),
                       static_cast<unsigned char>(k >> 8), 7});
  v.insert(v.end(), {0, 0, 0, 0});
}

// The size record, 32 clears and the end record.
Bytes clear_bomb() {
  Bytes v = size_record(18918, 18918);
  v.insert(v.end(), 32, 0x08);
  v.push_back(0x1c);
  return v;
}

// The size record, `lines` line records from corner to corner and the end
// record.
Bytes line_bomb(long lines) {
  Bytes v = size_record(18918, 18918);
  for (long k = 0; k < lines; k++) line(v, 0, 0, 18917, 18917);
  v.push_back(0x1c);
  return v;
}

// A file of that shape and about `bytes` long; empty for an unknown shape.
Bytes shaped(const std::string &shape, size_t bytes) {
  const int32_t free_side = 1 << 24, side = 4096;
  Bytes v;
  if (shape == "tall" || shape == "wide") {
    const bool tall = shape == "tall";
    v = size_record(tall ? 1 : free_side, tall ? free_side : 1);
    while (v.size() + 18 < bytes) line(v, 0, 0, tall ? 0 : free_side - 1, tall ? free_side - 1 : 0);
  } else if (shape == "legal") {
    v = size_record(1, 2 * free_side);
    block(v, 0, 1, uint64_t(free_side) / 2, 128);
    while (v.size() + 18 < bytes) line(v, 0, 0, 0, 2 * free_side - 1);
  } else if (shape == "missing") {
    v = size_record(side, side);
    for (int k = 0; v.size() + 18 < bytes; k++) {
      if (k % 64 == 0) v.insert(v.end(), {0x07, static_cast<unsigned char>(k >> 6), 0, 0, 0x08});
      line(v, -2000000000, -2000000000 + k, 2000000000, -2000000000 + k);
    }
  } else if (shape == "corners") {
    v = size_record(side, side);
    v.push_back(0x08);
    while (v.size() + 18 < bytes) line(v, 0, 0, side - 1, side - 1);
  } else if (shape == "full") {
    v = size_record(side, side);
    block(v, 0, side, uint64_t(side) * side, 8);
  } else {
    return v;
  }
  v.push_back(0x1c);
  return v;
}

bool write_file(const std::string &path, const Bytes &bytes) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

long file_length(const std::string &path) {
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  const long length = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
  std::fclose(f);
  return length;
}

} // namespace

int main(int argc, char **argv) {
  std::string file, shape;
  long repeat = 1, lines = 0, bytes = 65536;
  for (int i = 1; i < argc; i++) {
    if (!std::strcmp(argv[i], "--help")) {
      usage(stdout);
      return 0;
    } else if (!std::strcmp(argv[i], "--shape") && i + 1 < argc) {
      shape = argv[++i];
      if (shaped(shape, 0).empty()) {
        std::fprintf(stderr, "%s: no shape '%s'\n", kProgram, shape.c_str());
        return 2;
      }
    } else if ((!std::strcmp(argv[i], "--repeat") || !std::strcmp(argv[i], "--lines") ||
                !std::strcmp(argv[i], "--bytes")) &&
               i + 1 < argc) {
      const char *option = argv[i];
      char *end = nullptr;
      long &count = option[2] == 'r' ? repeat : option[2] == 'l' ? lines : bytes;
      count = std::strtol(argv[++i], &end, 10);
      if (*end || count < 1) {
        std::fprintf(stderr, "%s: %s takes a count above 0, not '%s'\n", kProgram, option, argv[i]);
        return 2;
      }
    } else if (argv[i][0] == '-' || !file.empty()) {
      usage(stderr);
      return 2;
    } else {
      file = argv[i];
    }
  }
  // The sample is made in the temporary folder (TMPDIR) and its name taken
  // back at once: it is read through its descriptor, so that no ending of
  // the run leaves it behind.
  int made = -1;
  std::string shown = file; // the file's name in the report
  if (file.empty()) {
    const std::string folder = host::TemporaryFolder();
    std::string name = folder + "/read_cvi_XXXXXX";
    made = mkstemp(name.data());
    const int error = made < 0 ? errno : 0;
    if (made >= 0) unlink(name.c_str());
    file = "/proc/self/fd/" + std::to_string(made);
    shown = name;
    const Bytes made_bytes = !shape.empty() ? shaped(shape, size_t(bytes))
                             : lines        ? line_bomb(lines)
                                            : clear_bomb();
    if (made < 0 || !write_file(file, made_bytes)) {
      std::fprintf(stderr, "%s: cannot write a sample file in %s: %s\n", kProgram, folder.c_str(),
                   std::strerror(error != 0 ? error : errno));
      return 1;
    }
  }
  const double kilobytes = double(file_length(file)) / 1024.0;
  int status = 0;
  if (ss_system_open() != 0 || ss_module_register(mm_module_query) != 0 ||
      ss_module_register(id_module_query) != 0 || ss_module_register(ci_module_query) != 0 ||
      ss_module_register(tf_module_query) != 0 || ss_module_register(tg_module_query) != 0 ||
      ss_module_register(bm_module_query) != 0 || ss_modules_initialise() != 0) {
    std::fprintf(stderr, "%s: the kernel does not start\n", kProgram);
    status = 1;
  }
  for (long k = 0; k < repeat && status == 0; k++) {
    auto start = std::chrono::steady_clock::now();
    CtImage image = CvImageRead(file.c_str());
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!image) {
      // Refusing a damaged file is an answer too: its time is the figure.
      std::printf("%s: %.1f KB refused in %.3f s, %.3f ms per KB\n", shown.c_str(), kilobytes,
                  seconds, 1000.0 * seconds / kilobytes);
      continue;
    }
    std::printf("%s: %.1f KB, %u x %u pixels in %.3f s, %.3f ms per KB\n", shown.c_str(), kilobytes,
                (unsigned)image->width, (unsigned)image->height, seconds,
                1000.0 * seconds / kilobytes);
    CvImageDestroy(image);
  }
  ss_system_close();
  if (made >= 0) close(made);
  return status;
}
