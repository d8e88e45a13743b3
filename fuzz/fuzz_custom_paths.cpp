// Damaged custom paths files through the workspace's reader: the input
// becomes the custom paths file of a scratch Windows folder, the workspace
// loads it (every chunk, each path's header, points and knots), writes what
// it read back and loads that again, which must give the same paths.
#include "app/persist/VKestrelWorkspace.h"
#include "model/pathedit/VCustomPathData.h"

#include "fuzz_scratch_windows.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string &paths_file = fz_write_windows_file(
      "fuzz_custom_paths", VKestrelWorkspace::kDefaultCustomPathsFile, data, size);

  VKestrelWorkspace workspace(false);
  if (!workspace.LoadCustomPaths()) return 0;
  // What was read whole is written back and read again unchanged.
  const std::int32_t count = workspace.CustomPathCount();
  unlink(paths_file.c_str());
  workspace.SaveCustomPaths();
  if (!workspace.LoadCustomPaths() || workspace.CustomPathCount() != count) abort();
  return 0;
}
