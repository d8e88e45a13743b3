// Damaged binary command files through the interpreter of a fully started
// kernel whose functions are inert (fuzz_inert_kernel.h). Every input is
// read as the body of a binary command file: the four signature bytes
// (0xFE 'C' 'V' 'B') are put before it, so that the header, the byte
// order, the result table and every call's identifier, result number and
// argument block are what the input decides.
#include "fuzz_inert_kernel.h"

#include "cv.h"
#include "cv_interp.h"

#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fz_inert_kernel_start();
  std::vector<unsigned char> file = {0xFE, 'C', 'V', 'B'};
  file.insert(file.end(), data, data + size);
  if (FILE *f = fmemopen(file.data(), file.size(), "rb")) {
    CvInterpreterProcessFile("fuzz.cvb", f);
    fclose(f);
  }
  fz_inert_kernel_stop();
  return 0;
}
