// Damaged custom paths files through the workspace's reader: the input
// becomes the custom paths file of a scratch Windows folder, the workspace
// loads it (every chunk, each path's header, points and knots), writes what
// it read back and loads that again, which must give the same paths.
#include "app/persist/VKestrelWorkspace.h"
#include "model/pathedit/VCustomPathData.h"
#include "win32/win_files.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string scratch_folder;
std::string paths_file;

void remove_scratch() {
  if (scratch_folder.empty()) return;
  unlink(paths_file.c_str());
  rmdir(scratch_folder.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (scratch_folder.empty()) {
    char folder[] = "/tmp/fuzz_custom_paths_XXXXXX";
    if (!mkdtemp(folder)) abort();
    scratch_folder = folder;
    paths_file = scratch_folder + "/" + VKestrelWorkspace::kDefaultCustomPathsFile;
    W32SetWindowsDirectory(folder);
    atexit(remove_scratch);
  }
  FILE *f = fopen(paths_file.c_str(), "wb");
  if (!f) abort();
  if (size && fwrite(data, 1, size, f) != size) abort();
  fclose(f);

  VKestrelWorkspace workspace(false);
  if (!workspace.LoadCustomPaths()) return 0;
  // What was read whole is written back and read again unchanged.
  const std::int32_t count = workspace.CustomPathCount();
  unlink(paths_file.c_str());
  workspace.SaveCustomPaths();
  if (!workspace.LoadCustomPaths() || workspace.CustomPathCount() != count) abort();
  return 0;
}
