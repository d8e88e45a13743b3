// The inert kernel of the command-file targets (fuzz_inert_kernel.h).
#include "fuzz_inert_kernel.h"

#include "cv.h"
#include "cv_interp.h"
#include "cv_module.h"
#include "cv_start.h"
#include "interp/ci_interp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

CtStatus swallow(CtStatus, CtInt32, CtInt32, CtInt32, CtData *) { return 0; }

// Answers a zero of the function's return type.
void inert_wrapper(CtData *, CtData *) {}

bool keeps_own_wrapper(const char *name) {
  static const char *const pure[] = {"echo", "exit_on", "CvFloatAdd", "CvFloatSubtract"};
  for (const char *p : pure)
    if (!strcmp(name, p)) return true;
  return false;
}

void make_inert(CiTreeNode *node) {
  for (; node; node = node->right) {
    make_inert(node->left);
    auto *f = static_cast<CiFunction *>(node->payload);
    if (f && !keeps_own_wrapper(f->name)) {
      f->wrapper = inert_wrapper;
      f->function = nullptr;
    }
  }
}

} // namespace

void fz_inert_kernel_start() {
  // Diagnostics are swallowed from the open on, the start's own included.
  if (ss_system_open() != 0 ||
      CvCallBackSet(CV_CALL_DIAGNOSTIC, reinterpret_cast<CtFunction>(&swallow)) != 0 ||
      in_kernel_start() != 0 || !ci_state) {
    fprintf(stderr, "fuzz: the kernel does not start\n");
    abort();
  }
  make_inert(ci_state->func_tree);
  // The start makes the window driver current, and painting its console is
  // not what is fuzzed.
  CtDriver null_driver = CvDriverFindFromName("cvdrvnul");
  if (!null_driver || CvDriverSet(null_driver) != 0) {
    fprintf(stderr, "fuzz: the null driver cannot be made current\n");
    abort();
  }
}

void fz_inert_kernel_stop() { in_kernel_stop(); }
