// Damaged command scripts through the interpreter of a fully started kernel.
//
// Scripts are trusted code: a statement can call any registered kernel
// function, pass it a pointer written as a number, free memory it names and
// open files by name. Fuzzing that would report the kernel doing what it was
// told. So every registered function is made inert before the input runs:
// its wrapper is replaced by one that answers a zero of the function's
// return type and calls nothing, and the `source` word (which opens the file
// its statement names) is kept out by skipping inputs that contain it. What
// remains reachable is the interpreter itself: reading lines, tokens and
// literals of every type, declarations and type expressions, assignment,
// argument binding and checking, output arguments and printing. The
// interpreter's own pure words (echo, exit_on, CvFloatAdd, CvFloatSubtract)
// keep their behaviour.
//
// The kernel is opened and closed around each input, so that variables one
// input declares cannot change what the next one does.
#include "cv.h"
#include "cv_interp.h"
#include "cv_module.h"
#include "cv_start.h"
#include "interp/ci_interp.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

bool contains(const uint8_t *data, size_t size, const char *word) {
  const size_t n = strlen(word);
  for (size_t i = 0; i + n <= size; ++i)
    if (!memcmp(data + i, word, n)) return true;
  return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (contains(data, size, "source")) return -1;
  // Diagnostics are swallowed from the open on, the start's own included.
  if (ss_system_open() != 0 ||
      CvCallBackSet(CV_CALL_DIAGNOSTIC, reinterpret_cast<CtFunction>(&swallow)) != 0 ||
      in_kernel_start() != 0 || !ci_state) {
    fprintf(stderr, "fuzz: the kernel does not start\n");
    abort();
  }
  make_inert(ci_state->func_tree);
  // What the script prints goes to the null driver: the start makes the
  // window driver current, and painting its console is not what is fuzzed.
  CtDriver null_driver = CvDriverFindFromName("cvdrvnul");
  if (!null_driver || CvDriverSet(null_driver) != 0) {
    fprintf(stderr, "fuzz: the null driver cannot be made current\n");
    abort();
  }
  // The script as a file, and its first line as a single statement.
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  if (FILE *f = fmemopen(text.data(), size ? size : 1, "r")) {
    CvInterpreterProcessFile("fuzz.cv", f);
    fclose(f);
  }
  std::vector<char> line(text.begin(), std::find(text.begin(), text.end(), '\n'));
  line.push_back('\0');
  CvInterpreterProcessCommand(line.data());
  in_kernel_stop();
  return 0;
}
