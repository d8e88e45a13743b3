// make_seeds: writes the seed files of the fuzz targets: for the image
// readers, small pictures written by the system's own file drivers in
// every format, with and without compression, and a CVI drawing of
// colours, a clear and lines, and two damaged TIFF shapes (a tag repeated
// in an IFD that names itself as next, and a picture far larger than its
// file); for the font target, a small TrueType font;
// for the host's PNG reader, small RGB and RGBA photographs written by the
// host's own PNG writer; for the command-file and custom-paths targets,
// binary command files, command scripts for the real kernel and custom
// paths files (seed_commands.h).
//   make_seeds <corpus folder>   (writes <folder>/<target>/...)
#include "fuzz_image_read.h"
#include "seed_commands.h"
#include "seed_font.h"

#include "cv_driver.h"
#include "cv_file_drivers.h"
#include "host/png_io.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

struct Picture {
  int32_t width, height;
  std::vector<uint8_t> rgb;
};

// A gradient with a flat band, so that both runs and literals appear.
Picture make_picture(int32_t width, int32_t height) {
  Picture p{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 3)};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t *q = &p.rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
      const bool flat = y == height / 2;
      q[0] = flat ? 200 : uint8_t(x * 37);
      q[1] = flat ? 10 : uint8_t(y * 53);
      q[2] = flat ? 90 : uint8_t((x + y) * 11);
    }
  return p;
}

bool set_pointer(CtControl control, void *pointer) {
  CtData d;
  CvDataSetGenericPtr(&d, pointer);
  return CvControlSet(control, &d) == 0;
}

// Writes a picture through the named driver; `draw` adds drawing records.
bool write_file(const std::string &path, const char *driver, const Picture &p, int compression,
                bool draw) {
  CtDriver d = CvDriverFindFromName(driver);
  FILE *f = fopen(path.c_str(), "w+b");
  if (!d || !f) {
    if (f) fclose(f);
    return false;
  }
  CtStatus st = CvDriverSet(d) | CvDriverDisplayBegin(d);
  st |= set_pointer(CV_CONTROL_DRIVER_FILE, f) ? 0 : 2;
  if (compression >= 0) {
    CtData c;
    CvDataSetEnum(&c, CtEnum(compression));
    st |= CvControlSet(CV_CONTROL_DRIVER_COMPRESSION, &c);
  }
  if (draw) {
    const CtNat8 back[3] = {10, 20, 30}, fore[3] = {250, 240, 5};
    const CtInt32 a[2] = {0, 0}, b[2] = {p.width - 1, p.height - 1}, c[2] = {p.width - 1, 0};
    st |= CvDriverSetMode(d, 1) | CvDriverSetBackground(d, back) | CvDriverSetForeground(d, fore);
    st |= CvDriverImageBegin(d, 0, p.width - 1, 0, p.height - 1);
    st |= CvDriverClear(d) | CvDriverDrawLine(d, a, b) | CvDriverDrawLine(d, c, a);
  } else {
    st |= CvDriverImageBegin(d, 0, p.width - 1, 0, p.height - 1);
    for (int32_t y = 0; y < p.height; ++y)
      st |= CvDriverWriteRow(d, y, &p.rgb[size_t(y) * size_t(p.width) * 3]);
  }
  st |= CvDriverImageEnd(d) | CvDriverDisplayEnd(d);
  set_pointer(CV_CONTROL_DRIVER_FILE, nullptr);
  return fclose(f) == 0 && st == 0;
}

std::vector<uint8_t> file_bytes(const std::string &path) {
  std::vector<uint8_t> bytes;
  if (FILE *f = fopen(path.c_str(), "rb")) {
    int c;
    while ((c = getc(f)) != EOF) bytes.push_back(uint8_t(c));
    fclose(f);
  }
  return bytes;
}

bool put_bytes(const std::string &path, const std::vector<uint8_t> &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

void put_le(std::vector<uint8_t> &v, uint32_t x, int bytes) {
  for (int i = 0; i < bytes; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

void put_tiff_entry(std::vector<uint8_t> &v, uint32_t tag, uint32_t type, uint32_t count,
                    uint32_t value) {
  put_le(v, tag, 2);
  put_le(v, type, 2);
  put_le(v, count, 4);
  put_le(v, value, 4);
}

// An IFD of strip offsets repeated 16 times, each claiming most of the
// file, whose next IFD is itself.
std::vector<uint8_t> tiff_repeated_strip_offsets() {
  const uint32_t n = 16, length = 14 + 12 * n;
  std::vector<uint8_t> v{'I', 'I', 42, 0};
  put_le(v, 8, 4);
  put_le(v, n, 2);
  for (uint32_t i = 0; i < n; ++i) put_tiff_entry(v, 273, 4, length / 4 - 4, 8);
  put_le(v, 8, 4);
  return v;
}

// An 18 000 x 18 000 RGB picture in one strip of 64 bytes.
std::vector<uint8_t> tiff_larger_than_its_file() {
  const uint32_t entries = 9, bits_at = 8 + 2 + 12 * entries + 4, strip_at = bits_at + 6;
  std::vector<uint8_t> v{'I', 'I', 42, 0};
  put_le(v, 8, 4);
  put_le(v, entries, 2);
  put_tiff_entry(v, 256, 4, 1, 18000);
  put_tiff_entry(v, 257, 4, 1, 18000);
  put_tiff_entry(v, 258, 3, 3, bits_at);
  put_tiff_entry(v, 259, 3, 1, 1);
  put_tiff_entry(v, 262, 3, 1, 2);
  put_tiff_entry(v, 273, 4, 1, strip_at);
  put_tiff_entry(v, 277, 3, 1, 3);
  put_tiff_entry(v, 278, 4, 1, 18000);
  put_tiff_entry(v, 279, 4, 1, 64);
  put_le(v, 0, 4);
  for (int i = 0; i < 3; ++i) put_le(v, 8, 2);
  v.resize(v.size() + 64, 0x80);
  return v;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2 || !strcmp(argv[1], "--help")) {
    fprintf(argc == 2 ? stdout : stderr, "usage: make_seeds <corpus folder>\n");
    return argc == 2 ? 0 : 2;
  }
  static const CtEntryQuery drivers[] = {&tf_module_query, &tg_module_query, &bm_module_query,
                                         &ci_module_query, nullptr};
  fz_kernel_start(drivers);
  struct Format {
    const char *reader, *driver, *suffix;
    int any_byte; // the read_any byte that picks this suffix
    bool compresses, draws;
  };
  static const Format formats[] = {
      {"tiff", "cvdrvtif", ".tif", 0, true, false},
      {"targa", "cvdrvtga", ".tga", 1, true, false},
      {"bmp", "cvdrvbmp", ".bmp", 2, false, false},
      {"cvi", "cvdrvcvi", ".cvi", 3, false, true},
  };
  const std::string root = argv[1];
  mkdir(root.c_str(), 0777);
  mkdir((root + "/read_any").c_str(), 0777);
  int failures = 0;
  for (const Format &fm : formats) {
    const std::string folder = root + "/read_" + fm.reader;
    mkdir(folder.c_str(), 0777);
    int n = 0;
    for (const Picture &p : {make_picture(7, 5), make_picture(1, 1), make_picture(33, 2)})
      for (int variant = 0; variant < 3; ++variant) {
        const bool draw = variant == 2;
        if ((variant == 1 && !fm.compresses) || (draw && !fm.draws)) continue;
        const int compression = fm.compresses ? variant : -1;
        const std::string name = "seed" + std::to_string(n++) + fm.suffix;
        const std::string path = folder + "/" + name;
        if (!write_file(path, fm.driver, p, compression, draw)) {
          fprintf(stderr, "make_seeds: %s cannot be written\n", path.c_str());
          ++failures;
          continue;
        }
        std::vector<uint8_t> any = file_bytes(path);
        any.insert(any.begin(), uint8_t(fm.any_byte));
        if (!put_bytes(root + "/read_any/" + fm.reader + "_" + name, any)) ++failures;
      }
  }
  if (!put_bytes(root + "/read_tiff/repeated_tag.tif", tiff_repeated_strip_offsets()) ||
      !put_bytes(root + "/read_tiff/larger_than_file.tif", tiff_larger_than_its_file()))
    ++failures;
  mkdir((root + "/font_outlines").c_str(), 0777);
  if (!put_bytes(root + "/font_outlines/seed.ttf", seed_font())) ++failures;
  mkdir((root + "/host_png").c_str(), 0777);
  for (int channels : {3, 4})
    for (const Picture &p : {make_picture(7, 5), make_picture(1, 1), make_picture(33, 2)}) {
      host::Image image(p.width, p.height, channels);
      for (size_t k = 0; k < size_t(p.width) * size_t(p.height); ++k)
        for (int c = 0; c < channels; ++c)
          image.pixels[k * size_t(channels) + size_t(c)] =
              c < 3 ? p.rgb[k * 3 + size_t(c)] : uint8_t(k * 29);
      const std::string path = root + "/host_png/seed" + std::to_string(channels) + "_" +
                               std::to_string(p.width) + "x" + std::to_string(p.height) + ".png";
      std::string error;
      if (!host::WritePng(path, image, error)) {
        fprintf(stderr, "make_seeds: %s cannot be written: %s\n", path.c_str(), error.c_str());
        ++failures;
      }
    }
  mkdir((root + "/interp_binary").c_str(), 0777);
  failures += write_binary_command_seeds(root + "/interp_binary");
  mkdir((root + "/interp_kernel").c_str(), 0777);
  failures += write_handle_script_seeds(root + "/interp_kernel");
  mkdir((root + "/custom_paths").c_str(), 0777);
  failures += write_custom_paths_seeds(root + "/custom_paths");
  return failures ? 1 : 0;
}
