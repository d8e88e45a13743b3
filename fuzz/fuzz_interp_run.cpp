// Running one fuzz input as a command file (fuzz_interp_run.h).
#include "fuzz_interp_run.h"

#include "cv.h"
#include "cv_interp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

bool fz_contains(const uint8_t *data, size_t size, const char *word) {
  const size_t n = strlen(word);
  // Adding n to i, instead of subtracting it from size, cannot wrap when the input is shorter than
  // the word.
  for (size_t i = 0; i + n <= size; ++i)
    if (!memcmp(data + i, word, n)) return true;
  return false;
}

void fz_run_text(const uint8_t *data, size_t size) {
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  // The added null stays outside the stream, except for empty input, which becomes one null byte
  // because fmemopen may refuse length zero.
  if (FILE *f = fmemopen(text.data(), size ? size : 1, "r")) {
    CvInterpreterProcessFile("fuzz.cv", f);
    fclose(f);
  }
  // "ab\ncd" gives "ab"; without a newline, the whole text is one statement.
  std::vector<char> line(text.begin(), std::find(text.begin(), text.end(), '\n'));
  line.push_back('\0');
  CvInterpreterProcessCommand(line.data());
}

void fz_run_binary(const uint8_t *data, size_t size) {
  // The signature keeps the buffer non-empty even when size is 0.
  std::vector<unsigned char> file = {0xFE, 'C', 'V', 'B'};
  file.insert(file.end(), data, data + size);
  if (FILE *f = fmemopen(file.data(), file.size(), "rb")) {
    CvInterpreterProcessFile("fuzz.cvb", f);
    fclose(f);
  }
}
