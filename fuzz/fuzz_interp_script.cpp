// Damaged command scripts through the interpreter of a fully started kernel
// whose functions are inert (fuzz_kernel_session.h). The `source` word
// (which opens the file its statement names) is kept out by skipping inputs
// that contain it. What is reached: reading lines, tokens and literals of
// every type, declarations and type expressions, assignment, argument
// binding and checking, output arguments and printing.
#include "fuzz_interp_run.h"
#include "fuzz_kernel_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (fz_contains(data, size, "source")) return -1;
  fz_kernel_begin(FzKernel::inert);
  fz_run_text(data, size);
  fz_kernel_end();
  return 0;
}
