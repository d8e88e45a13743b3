// test_reader.cpp - a reader driver for the texture tests: files that
// start with "TEXR", then width and height as little-endian 32-bit words,
// then the RGB rows top first. Registered as the current driver, it
// answers display begin and end and nothing else but reading.
#include "shading_fixture.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "cv_driver.h"
#include "image/id_driver.h"

namespace shtest {

// Seeks to the start on each call, so it works wherever an earlier call left the file. Success
// leaves the position at byte 12, the first pixel row, which read() relies on. The outputs are set
// only when all 12 bytes arrive and the tag matches. The cast on the top byte keeps a value of 128
// or more from being shifted into the sign bit of an int.
static bool read_header(CtImage image, CtNat32 *w, CtNat32 *h) {
  if (!image->file) return false;
  unsigned char b[12];
  std::fseek(image->file, 0, SEEK_SET);
  if (std::fread(b, 1, 12, image->file) != 12 || std::memcmp(b, "TEXR", 4) != 0) return false;
  *w = b[4] | b[5] << 8 | b[6] << 16 | (CtNat32)b[7] << 24;
  *h = b[8] | b[9] << 8 | b[10] << 16 | (CtNat32)b[11] << 24;
  return true;
}

static CtStatus probe(CtImage image) {
  CtNat32 w, h;
  if (!read_header(image, &w, &h)) return 258;
  image->width = w;
  image->height = h;
  return 0;
}

static CtStatus read(CtImage image) {
  CtNat32 w, h;
  if (!read_header(image, &w, &h)) return 2;
  // File rows are packed while image rows lie stride bytes apart, so each row is read on its own:
  // width 5 takes 15 bytes whatever the stride. A short row ends the read, and the rows before it
  // stay filled.
  for (CtNat32 y = 0; y < h; y++)
    if (std::fread(image->pixels + (size_t)y * image->stride, 1, (size_t)w * 3, image->file) !=
        (size_t)w * 3)
      return 2;
  return 0;
}

static CtStatus display(void) { return 0; }

// A code not listed here still returns 0, with a null function as its answer.
static CtStatus access(CtBoolean set, CtNat32 code, CtFunction *fn) {
  if (set) return 0x20000012u;
  *fn = code == ID_FUNC_PROBE_IMAGE  ? (CtFunction)&probe
        : code == ID_FUNC_READ_IMAGE ? (CtFunction)&read
        : code == ID_FUNC_DISPLAY_BEGIN || code == ID_FUNC_DISPLAY_END ? (CtFunction)&display
                                     : nullptr;
  return 0;
}

static CtStatus control_get(CtNat32 control, CtData *value) {
  if (control == CV_CONTROL_DRIVER_NAME) {
    CvDataSetString(value, "texreader");
    return 0;
  }
  if (control == CV_CONTROL_DRIVER_FILE_SUFFIX) return 18; // found by probing
  CvDataSetNat32(value, 0);
  return 0;
}

static CtStatus control_set(CtNat32, CtData *) { return 0; }

static CtStatus query(CtNat32 code, CtData *answer) {
  switch (code) {
    case 1: CvDataSetFunc(answer, (CtFunction)&control_set); break;
    case 2: CvDataSetFunc(answer, (CtFunction)&control_get); break;
    case 6: CvDataSetString(answer, "texreader"); break;
    case 12: CvDataSetFunc(answer, (CtFunction)&access); break;
    default: CvDataSetNull(answer); break;
  }
  return 0;
}

// ASSERT_NE needs a void function, and its failure leaves only this one; the caller carries on.
void register_reader() { ASSERT_NE(id_driver_register(&query), nullptr); }

std::string write_image_file(const std::string &name, CtNat32 w, CtNat32 h,
                             const std::vector<CtNat8> &rgb) {
  std::string path = tmp_path(name);
  std::ofstream out(path, std::ios::binary);
  unsigned char head[12] = {'T', 'E', 'X', 'R'};
  for (int k = 0; k < 4; k++) {
    // Low byte first: a width of 300 is stored as 44, 1, 0, 0.
    head[4 + k] = (unsigned char)(w >> (8 * k));
    head[8 + k] = (unsigned char)(h >> (8 * k));
  }
  out.write((const char *)head, 12);
  out.write((const char *)rgb.data(), (std::streamsize)rgb.size());
  // The stream closes as the function returns, so the caller gets the path of a fully flushed
  // file.
  return path;
}

} // namespace shtest
