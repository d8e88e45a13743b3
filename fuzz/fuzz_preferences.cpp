// Damaged preferences files through the section store and the workspace: the
// input becomes the preferences file of a scratch Windows folder, the
// workspace loads it (reading every record and writing the section back),
// then the store takes a record too large for any damaged block's room and
// saves again.
#include "app/persist/VKestrelWorkspace.h"
#include "app/persist/VPreferences.h"

#include "fuzz_scratch_windows.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fz_write_windows_file("fuzz_preferences", "Quintara 3D EmberlineFilter Preferences", data, size);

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
