// The console driver "cvdrvcon": text to standard output, lines from
// standard input, and the SIGINT interrupt check.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "full_start_fixture.h"
#include "image/id_driver.h"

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

// The console has one control, its name; every other control, read or
// set, answers that the driver does not provide it.
TEST_F(ConsoleTest, ControlsOtherThanTheNameAreNotProvided) {
  CtData value;
  ASSERT_EQ(id_driver_module_control_get(console, CV_CONTROL_DRIVER_NAME, &value), 0u);
  EXPECT_STREQ((const char *)value.value.ptr, "cvdrvcon");
  EXPECT_EQ(id_driver_module_control_get(console, CV_CONTROL_DRIVER_CLEAR, &value),
            CV_STATUS_NOT_PROVIDED);
  // The set handler, as the driver module fetches it from the entry query.
  CtData handler;
  ASSERT_EQ(cn_driver_query(CV_QUERY_CONTROL_SET, &handler), 0u);
  auto set = (CtStatus(*)(CtNat32, CtData *))handler.value.fn;
  ASSERT_NE(set, nullptr);
  CvDataSetBoolean(&value, CV_TRUE);
  EXPECT_EQ(set(CV_CONTROL_DRIVER_CLEAR, &value), CV_STATUS_NOT_PROVIDED);
}

} // namespace
