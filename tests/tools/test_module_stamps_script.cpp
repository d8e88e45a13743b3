// The module information listing of cvshell shows the build times of the
// polygon constructors and the radiosity solver and shaders, each its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(ModuleStampsScript, TheListingShowsEachModulesOwnBuildTime) {
  const fs::path dir = fs::path(CV_TEST_BUILD_DIR) / "module_stamps";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string command = "cd '" + dir.string() +
                              "' && TZ=UTC0 '" CVSHELL
                              "' -c 'CvExecute CV_EXECUTE_MODULE_INFO' > out.txt 2> err.txt";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(dir / "err.txt");
  std::stringstream text;
  text << in.rdbuf();
  const std::string err = text.str();
  // Seconds since 1970 to calendar text, worked by hand: 0x31ed5d1f =
  // 837639455 = 9694 days (1996-07-17, a Wednesday) + 77855 s (21:37:35);
  // 0x31ed5d2a 11 s later; 0x31ed5e3f = 9694 days + 78143 s (21:42:23).
  const struct {
    const char *name, *built;
  } modules[] = {{"\"cvpoly\" (id 3)", "Wed Jul 17 21:37:35 1996"},
                 {"\"cvradios\" (id 6)", "Wed Jul 17 21:37:46 1996"},
                 {"\"cvshrad\" (id 34)", "Wed Jul 17 21:42:23 1996"}};
  for (const auto &m : modules) {
    SCOPED_TRACE(m.name);
    const size_t at = err.find(std::string("0392: Module ") + m.name);
    ASSERT_NE(at, std::string::npos) << err;
    const std::string line = err.substr(at, err.find('\n', at) - at);
    EXPECT_NE(line.find(m.built), std::string::npos) << line;
  }
}

} // namespace
