// Where tests put the files they write: under the test binary's build
// folder, never into the source tree. CV_TEST_TMP overrides it.
#pragma once

#include <cstdlib>
#include <string>

namespace cvtest {

inline std::string test_tmp_dir() {
  if (const char *dir = std::getenv("CV_TEST_TMP")) return dir;
#ifdef CV_TEST_BUILD_DIR
  return CV_TEST_BUILD_DIR;
#else
  return ".";
#endif
}

} // namespace cvtest
