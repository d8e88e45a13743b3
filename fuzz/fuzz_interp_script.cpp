// Damaged command scripts through the interpreter of a fully started kernel
// whose functions are inert (fuzz_inert_kernel.h). The `source` word (which
// opens the file its statement names) is kept out by skipping inputs that
// contain it. What is reached: reading lines, tokens and literals of every
// type, declarations and type expressions, assignment, argument binding and
// checking, output arguments and printing.
#include "fuzz_inert_kernel.h"

#include "cv.h"
#include "cv_interp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool contains(const uint8_t *data, size_t size, const char *word) {
  const size_t n = strlen(word);
  for (size_t i = 0; i + n <= size; ++i)
    if (!memcmp(data + i, word, n)) return true;
  return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (contains(data, size, "source")) return -1;
  fz_inert_kernel_start();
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
  fz_inert_kernel_stop();
  return 0;
}
