// Damaged preferences files through the section store and the workspace: the
// input becomes the preferences file of a scratch Windows folder, the
// workspace loads it (reading every record and writing the section back),
// then the store takes a record too large for any damaged block's room and
// saves again.
#include "app/persist/VKestrelWorkspace.h"
#include "app/persist/VPreferences.h"
#include "win32/win_files.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string scratch_folder;
std::string preferences_path;

void remove_scratch() {
  if (scratch_folder.empty()) return;
  unlink(preferences_path.c_str());
  rmdir(scratch_folder.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (scratch_folder.empty()) {
    char folder[] = "/tmp/fuzz_preferences_XXXXXX";
    if (!mkdtemp(folder)) abort();
    scratch_folder = folder;
    preferences_path = scratch_folder + "/Quintara 3D EmberlineFilter Preferences";
    W32SetWindowsDirectory(folder);
    atexit(remove_scratch);
  }
  FILE *f = fopen(preferences_path.c_str(), "wb");
  if (!f) abort();
  if (size && fwrite(data, 1, size, f) != size) abort();
  fclose(f);

  VKestrelWorkspace workspace(true);
  workspace.fApp.storedFlag = 1;
  workspace.Save();

  VPreferences store("Quintara 3D", "EmberlineFilter", "Settings");
  static const uint8_t value[400] = {};
  store.SetValue("Fuzz", value, sizeof value);
  uint8_t back[400];
  store.GetValue("Fuzz", back, sizeof back);
  return 0;
}
