/* kernel_once.h - the kernel started once for a benchmark program, on its
 * first use, and stopped when the program ends. */
#ifndef BENCH_KERNEL_ONCE_H
#define BENCH_KERNEL_ONCE_H

#include "cv_start.h"

namespace bench {

struct KernelOnce {
  KernelOnce() { in_kernel_start(); }
  ~KernelOnce() { in_kernel_stop(); }
};

inline KernelOnce &kernel() {
  static KernelOnce k;
  return k;
}

} // namespace bench

#endif
