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

// Points the filter's settings ($XDG_CONFIG_HOME) at an empty folder of the
// test's own, so that no test reads or writes the user's settings; answers
// the folder.
inline std::string use_own_settings_folder() {
  const std::string folder = test_tmp_dir() + "/config";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  return folder;
}

} // namespace cvtest
