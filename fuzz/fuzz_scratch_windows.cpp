// fuzz_scratch_windows.cpp: one input as a file of a scratch Windows folder.
#include "fuzz_scratch_windows.h"

#include "win32/win_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

std::string scratch_folder;
std::string scratch_file;

// The folder with all the workspace wrote into it.
void remove_scratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch_folder, ignored);
}

} // namespace

const std::string &fz_write_windows_file(const char *prefix, const char *name, const uint8_t *data,
                                         size_t size) {
  if (scratch_folder.empty()) {
    std::string folder = std::string("/tmp/") + prefix + "_XXXXXX";
    if (!mkdtemp(folder.data())) abort();
    scratch_folder = folder;
    scratch_file = scratch_folder + "/" + name;
    W32SetWindowsDirectory(scratch_folder.c_str());
    atexit(remove_scratch);
  }
  FILE *f = fopen(scratch_file.c_str(), "wb");
  if (!f) abort();
  if (size && fwrite(data, 1, size, f) != size) abort();
  fclose(f);
  return scratch_file;
}
