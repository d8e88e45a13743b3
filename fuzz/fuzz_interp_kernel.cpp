// Command scripts and binary command files through the real kernel
// (fuzz_kernel_session.h: started once, put back after each input, only
// the calls that reach files, windows or the process's end kept out, a
// small picture). An input whose first byte is 0xFE is read as a binary command
// file (its signature's first byte, the rest supplied), any other as text;
// text that names `source` is skipped. What is reached: every wrapper's
// argument checks and the kernel functions behind them, with the lengths,
// handles and data values a damaged script or journal gives.
#include "fuzz_interp_run.h"
#include "fuzz_kernel_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const bool binary = size > 0 && data[0] == 0xFE;
  if (!binary && fz_contains(data, size, "source")) return -1;
  fz_kernel_begin(FzKernel::real);
  if (binary)
    fz_run_binary(data + 1, size - 1);
  else
    fz_run_text(data, size);
  fz_kernel_end();
  return 0;
}
