// Damaged binary command files through the interpreter of a fully started
// kernel whose functions are inert (fuzz_kernel_session.h). Every input is
// read as the body of a binary command file: the four signature bytes
// (0xFE 'C' 'V' 'B') are put before it, so that the header, the byte
// order, the result table and every call's identifier, result number and
// argument block are what the input decides.
#include "fuzz_interp_run.h"
#include "fuzz_kernel_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fz_kernel_begin(FzKernel::inert);
  fz_run_binary(data, size);
  fz_kernel_end();
  return 0;
}
