// Where tests put the files they write: under the test binary's build
// folder, never into the source tree (CV_TEST_TMP overrides the folder).
// Each test gets a folder of its own, since CTest runs tests in parallel
// processes and two tests must never write the same file.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace cvtest {

inline std::string test_tmp_dir() {
  std::string dir;
  if (const char *env = std::getenv("CV_TEST_TMP")) {
    dir = env;
  } else {
#ifdef CV_TEST_BUILD_DIR
    dir = CV_TEST_BUILD_DIR;
#else
    dir = ".";
#endif
  }
  if (const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info()) {
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char &c : name)
      if (c == '/') c = '_';
    dir += "/scratch/" + name;
  }
  std::filesystem::create_directories(dir);
  return dir;
}

} // namespace cvtest
