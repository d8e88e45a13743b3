// Damaged files through CvImageRead with only the tga driver registered.
#include "fuzz_image_read.h"

#include "cv_file_drivers.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  static const CtEntryQuery drivers[] = {&tg_module_query, nullptr};
  fz_kernel_start(drivers);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fz_read_image(data, size, ".tga");
  return 0;
}
