// The console driver "cvdrvcon": text to standard output, lines from
// standard input, and the SIGINT interrupt check.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "full_start_fixture.h"

namespace {

using cvtest::FullStartTest;

// Points a standard descriptor at a file for the length of a scope.
class Redirect {
 public:
  Redirect(int fd, const std::string &path, int flags) : fd_(fd) {
    fflush(nullptr);
    saved_ = dup(fd);
    int f = open(path.c_str(), flags, 0600);
    dup2(f, fd);
    close(f);
    if (fd == 0) clearerr(stdin);
  }
  ~Redirect() {
    fflush(nullptr);
    dup2(saved_, fd_);
    close(saved_);
    if (fd_ == 0) clearerr(stdin);
  }

 private:
  int fd_, saved_;
};

class ConsoleTest : public FullStartTest {
 protected:
  void SetUp() override {
    FullStartTest::SetUp();
    ASSERT_EQ(full_start(), 0u);
    console = CvDriverRegister(cn_driver_query);
    ASSERT_NE(console, nullptr);
    ASSERT_EQ(CvDriverSet(console), 0u);
    EXPECT_EQ(CvDriverGet(), console);
  }
  CtDriver console = nullptr;
};

TEST_F(ConsoleTest, TextOutputGoesToStandardOutput) {
  std::string path = cvtest::tmp_path("console_out.txt");
  {
    Redirect out(1, path, O_WRONLY | O_CREAT | O_TRUNC);
    EXPECT_EQ(CvDriverTextOutput(nullptr, "hello, "), 0u);
    EXPECT_EQ(CvDriverTextOutput(console, "console\n"), 0u);
  }
  EXPECT_EQ(cvtest::read_file(path), "hello, console\n");
  EXPECT_EQ(CvDriverFindFromName("cvdrvcon"), console);
}

TEST_F(ConsoleTest, TextInputReadsOneBoundedLineAndEndsWithMinusOne) {
  std::string path = cvtest::tmp_path("console_in.txt");
  FILE *f = fopen(path.c_str(), "w");
  fputs("first line\nabcdefgh\n", f);
  fclose(f);
  Redirect in(0, path, O_RDONLY);
  char buffer[32];
  EXPECT_EQ(CvDriverTextInput(nullptr, buffer, sizeof buffer), 11);
  EXPECT_STREQ(buffer, "first line\n");
  EXPECT_EQ(CvDriverTextInput(nullptr, buffer, 5), 4); // at most size - 1
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_EQ(CvDriverTextInput(nullptr, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "efgh\n");
  EXPECT_EQ(CvDriverTextInput(nullptr, buffer, sizeof buffer), -1);
}

TEST_F(ConsoleTest, InterruptCheckAnswers64OncePerSignal) {
  auto check = (CtStatus(*)(void))CvCallBackGet(0x1a001a);
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check(), 0u);
  raise(SIGINT);
  EXPECT_EQ(check(), 64u);
  EXPECT_EQ(check(), 0u);
  raise(SIGINT);
  raise(SIGINT); // one flag: two signals before a poll stop it once
  EXPECT_EQ(check(), 64u);
  EXPECT_EQ(check(), 0u);
}

} // namespace
