// Damaged files through CvImageRead with every file driver registered: the
// first byte picks the name's suffix, so that a file reaches a reader by
// its name or, when that reader's probe fails, by its contents.
#include "fuzz_image_read.h"

#include "cv_file_drivers.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  static const CtEntryQuery drivers[] = {&tf_module_query, &tg_module_query, &bm_module_query,
                                         &ci_module_query, &ps_module_query, nullptr};
  fz_kernel_start(drivers);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const char *const suffixes[] = {".tif", ".tga", ".bmp", ".cvi", ".ps", ".img"};
  if (size == 0) return 0;
  fz_read_image(data + 1, size - 1, suffixes[data[0] % 6]);
  return 0;
}
