// read_cvi - times CvImageRead of a CVI file: by default a 42-byte file
// that declares an 18 918 x 18 918 picture (just under the size cap) and
// clears it 32 times, the worst a file of that length can ask for; with
// --lines N a file over the same picture of N line records, each from
// corner to corner (17 bytes a line, thousands of rows each).
//
// A file the reader refuses (as damaged) is reported with the time the
// refusal took.
//
//   read_cvi [--repeat N] [--lines N] [FILE]
//     FILE          an image file (CVI, TIFF, Targa or BMP) to read instead
//     --repeat N    read it N times (default 1) and give each time
//     --lines N     read the file of N corner-to-corner lines
#include <chrono>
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
               "usage: %s [--repeat N] [--lines N] [FILE]\n"
               "Times the kernel's reading of an image file, CVI, TIFF, Targa or BMP (by\n"
               "default a 42-byte CVI file that\n"
               "clears an 18918 x 18918 picture 32 times; --lines N: N lines from corner\n"
               "to corner of that picture).\n",
               kProgram);
}

// The size record, 32 clears and the end record.
std::vector<unsigned char> clear_bomb() {
  std::vector<unsigned char> v{0x01, 0x00, 0x00, 0x49, 0xe6, 0x00, 0x00, 0x49, 0xe6};
  v.insert(v.end(), 32, 0x08);
  v.push_back(0x1c);
  return v;
}

// The size record, `lines` line records from corner to corner and the end
// record.
std::vector<unsigned char> line_bomb(long lines) {
  std::vector<unsigned char> v{0x01, 0x00, 0x00, 0x49, 0xe6, 0x00, 0x00, 0x49, 0xe6};
  for (long k = 0; k < lines; k++)
    v.insert(v.end(), {0x0b, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x49, 0xe5, 0, 0, 0x49, 0xe5});
  v.push_back(0x1c);
  return v;
}

bool write_file(const std::string &path, const std::vector<unsigned char> &bytes) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char **argv) {
  std::string file;
  long repeat = 1, lines = 0;
  for (int i = 1; i < argc; i++) {
    if (!std::strcmp(argv[i], "--help")) {
      usage(stdout);
      return 0;
    } else if ((!std::strcmp(argv[i], "--repeat") || !std::strcmp(argv[i], "--lines")) &&
               i + 1 < argc) {
      const char *option = argv[i];
      char *end = nullptr;
      long &count = option[2] == 'r' ? repeat : lines;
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
    if (made < 0 || !write_file(file, lines ? line_bomb(lines) : clear_bomb())) {
      std::fprintf(stderr, "%s: cannot write a sample file in %s: %s\n", kProgram, folder.c_str(),
                   std::strerror(error != 0 ? error : errno));
      return 1;
    }
  }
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
      std::printf("%s: refused in %.3f s\n", shown.c_str(), seconds);
      continue;
    }
    std::printf("%s: %u x %u pixels in %.3f s\n", shown.c_str(), (unsigned)image->width,
                (unsigned)image->height, seconds);
    CvImageDestroy(image);
  }
  ss_system_close();
  if (made >= 0) close(made);
  return status;
}
