// Damaged files through CvImageRead with only the bmp driver registered.
#include "fuzz_image_read.h"

#include "cv_file_drivers.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  static const CtEntryQuery drivers[] = {&bm_module_query, nullptr};
  fz_kernel_start(drivers);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fz_read_image(data, size, ".bmp");
  return 0;
}
