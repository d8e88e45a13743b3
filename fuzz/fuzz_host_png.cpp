// Damaged PNG files through the image-editor host's reader (libpng), as the
// host opens a photograph: from a file, into 8-bit RGB or RGBA.
//
// Each chunk's check sum is made right before the file is written, as
// libpng refuses a chunk whose check sum is wrong before it looks at the
// chunk: otherwise nearly every mutation of a header or palette would stop
// there and the reader behind it would go unexercised.
#include "host/png_io.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

std::string scratch_folder;

void remove_scratch() {
  if (!scratch_folder.empty()) rmdir(scratch_folder.c_str());
}

uint32_t big_endian(const uint8_t *p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Rewrites the check sum of every whole chunk after the 8-byte signature.
void fix_check_sums(std::vector<uint8_t> &file) {
  size_t at = 8;
  while (file.size() - at >= 12) {
    const uint32_t length = big_endian(&file[at]);
    if (length > file.size() - at - 12) break;
    const uint32_t sum = uint32_t(crc32(0, &file[at + 4], uInt(length + 4)));
    uint8_t *out = &file[at + 8 + length];
    for (int k = 0; k < 4; ++k) out[k] = uint8_t(sum >> (24 - 8 * k));
    at += 12 + size_t(length);
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  const char *tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/cvfuzz.XXXXXX";
  if (!mkdtemp(pattern.data())) {
    fprintf(stderr, "fuzz: no scratch folder\n");
    exit(1);
  }
  scratch_folder = pattern;
  atexit(remove_scratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string path = scratch_folder + "/input.png";
  std::vector<uint8_t> file(data, data + size);
  if (file.size() >= 8) fix_check_sums(file);
  FILE *f = fopen(path.c_str(), "wb");
  if (!f || (size && fwrite(file.data(), 1, size, f) != size) || fclose(f) != 0) {
    fprintf(stderr, "fuzz: the scratch file cannot be written\n");
    exit(1);
  }
  host::Image image;
  host::PngReadInfo info;
  std::string error;
  if (host::ReadPng(path, image, info, error) && !image.pixels.empty()) {
    // Every pixel handed back must be defined.
    unsigned sum = 0;
    for (uint8_t b : image.pixels) sum += b;
    if (sum == 0xFFFFFFFFu) fprintf(stderr, "%u", sum);
  }
  unlink(path.c_str());
  return 0;
}
