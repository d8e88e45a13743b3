// Diagnostics: the numeric form, the messages-file form, the filter, the
// two text outputs and the lost-text warning.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "core/ss_diagn.h"
#include "support/kernel_fixture.h"

using namespace cvtest;

namespace {

CtData nat(CtNat32 v) { CtData d; CvDataSetNat32(&d, v); return d; }
CtData i32(CtInt32 v) { CtData d; CvDataSetInt32(&d, v); return d; }
CtData str(const char *v) { CtData d; CvDataSetString(&d, v); return d; }
CtData dbl(double v) { CtData d; CvDataSetDouble(&d, v); return d; }
CtData flt(float v) { CtData d; CvDataSetFloat(&d, v); return d; }
CtData ptr(void *v) { CtData d; CvDataSetGenericPtr(&d, v); return d; }

// Calls the formatter directly, without ss_diag_begin and ss_diag_post, so a test can choose any
// status, number, module and argument list. An empty list passes a count of 0.
void post(CtStatus status, CtInt32 number, CtInt32 module, std::vector<CtData> args) {
  ss_diag_format(status, number, module, (CtInt32)args.size(), args.data());
}

// Joins the pieces in the order they were sent, so a test can check a whole line without depending
// on where the formatter splits it.
std::string joined() {
  std::string s;
  for (const std::string &p : log().pieces) s += p;
  return s;
}

class DiagnosticTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    start_kernel();
  }
  // The kernel is closed before the files, because it may still hold the FILE pointers that the
  // tests gave it through controls.
  void TearDown() override {
    ss_system_close();
    for (FILE *f : files_) fclose(f);
  }
  // A messages file of our own, set as the kernel's messages file.
  void use_messages(const std::string &name, const std::string &text) {
    std::string path = tmp_path(name);
    // The temporary stream is destroyed at the end of this statement, which writes the text out
    // and closes the file before it is opened for reading below.
    std::ofstream(path) << text;
    FILE *f = fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    files_.push_back(f);
    CtData v;
    CvDataSetGenericPtr(&v, f);
    ASSERT_EQ(CvControlSet(CV_CONTROL_MESSAGES_FILE, &v), 0u);
    // Drops any text produced while the file was being set, so the test starts with an empty log.
    clear_log();
  }
  std::vector<FILE *> files_;
};

// The entries a messages file must hold before the kernel uses it; a file that lacks number 5 is
// tested further down and leaves the numeric form in place.
const char *kRequired = "1 error\n2 warning\n3 debug\n5 information\n";

// Fixes the exact split into pieces, not only the text: each argument is a piece of its own with a
// leading space, strings are quoted, and the closing bracket carries the line end.
TEST_F(DiagnosticTest, NumericFormIsSentPieceByPiece) {
  post(CV_SEVERITY_WARNING, 258, 5, {str("list"), i32(7)});
  EXPECT_EQ(log().pieces, (std::vector<std::string>{"WARNING: ", " Module ", "5",
                                                    ", diagnostic code ", "258", " [",
                                                    " \"list\"", " 7", " ]\n"}));
}

TEST_F(DiagnosticTest, NumericFormPrefixesAndArgumentKinds) {
  int x = 0;
  char pointer_text[32];
  // The text of %p differs between platforms, so the expected string is made with the same
  // directive instead of being written out.
  snprintf(pointer_text, sizeof pointer_text, "%p", (void *)&x);
  CtData colour;
  CtColour c = {1, 2, 3};
  CvDataSetColour(&colour, &c);
  // Low bits beside the error severity do not change its prefix, and information and plain failure
  // have none. 4000000000 is above the signed 32-bit maximum of 2147483647, so it must be printed
  // as unsigned. A colour has no text form here and shows as "?".
  struct Case {
    CtStatus status;
    std::vector<CtData> args;
    std::string text;
  } cases[] = {
      {CV_SEVERITY_ERROR | 0x12, {}, "ERROR:  Module 3, diagnostic code 9\n"},
      {CV_SEVERITY_DEBUG, {nat(4000000000u)}, "DEBUG:  Module 3, diagnostic code 9 [ 4000000000 ]\n"},
      {CV_SEVERITY_INFORMATION, {dbl(0.25), flt(1.5f)}, " Module 3, diagnostic code 9 [ 0.25 1.5 ]\n"},
      {CV_STATUS_FAILED, {i32(-2), colour}, " Module 3, diagnostic code 9 [ -2 ? ]\n"},
      {CV_SEVERITY_WARNING, {ptr(&x)}, std::string("WARNING:  Module 3, diagnostic code 9 [ ") + pointer_text + " ]\n"},
  };
  for (Case &c : cases) {
    clear_log();
    post(c.status, 9, 3, c.args);
    EXPECT_EQ(joined(), c.text);
  }
}

// A status is shown when it shares at least one bit with the filter. With only the error bit set,
// the memory error passes because it contains that bit, and a warning does not.
TEST_F(DiagnosticTest, FilterSuppressesStatusesWithNoCommonBit) {
  CtData v = nat(CV_SEVERITY_ERROR);
  ASSERT_EQ(CvControlSet(CV_CONTROL_DIAGNOSTIC_FILTER, &v), 0u);
  struct Case {
    CtStatus status;
    bool shown;
  } cases[] = {{CV_SEVERITY_WARNING, false}, {CV_SEVERITY_DEBUG, false},
               {CV_SEVERITY_INFORMATION, false}, {0, false},
               {CV_SEVERITY_ERROR, true}, {CV_STATUS_ERROR_MEMORY, true}};
  for (const Case &c : cases) {
    clear_log();
    post(c.status, 1, 1, {});
    EXPECT_EQ(!log().pieces.empty(), c.shown) << std::hex << c.status;
  }
  // Status 0 is never shown, whatever the filter.
  v = nat(0xFFFFFFFFu);
  CvControlSet(CV_CONTROL_DIAGNOSTIC_FILTER, &v);
  clear_log();
  post(0, 414, 26, {});
  EXPECT_TRUE(log().pieces.empty());
}

TEST_F(DiagnosticTest, MessagesFileFormFillsDirectivesByTag) {
  // The entries probe the file reader too: 00258 must be found as 258, and 3070 must not be taken
  // for 307, which has no text.
  use_messages("messages-form", std::string(kRequired) +
                                    "00258 %s %04d\n"
                                    "300 first %d second %d\n"
                                    "301 %s and %d\n"
                                    "302 [%6s] [%x] [%u] [%5d] [%03x]\n"
                                    "303 tab\\there \\q\\\"end\\\"\n"
                                    "304 %f %g %g %p\n"
                                    "305 100%% %z done %d\n"
                                    "306 %s|\n"
                                    "3070 other\n");
  int x = 0;
  char pointer_text[32];
  snprintf(pointer_text, sizeof pointer_text, "%p", (void *)&x);
  CtData null_string = str(nullptr);
  // A directive whose argument has the wrong tag prints "?" but still uses that argument up, so
  // "%s and %d" over 5 and 6 gives "? and 6"; a missing argument also prints "?". Unknown
  // directives such as %z vanish without using one, as 305 shows, and unknown escapes such as \q
  // vanish too. Unlike printf, %6s pads on the right.
  struct Case {
    CtInt32 number;
    std::vector<CtData> args;
    std::string line;
  } cases[] = {
      {258, {str("list"), i32(7)}, "0258: list 0007\n"},
      {300, {i32(1)}, "0300: first 1 second ?\n"},
      {301, {i32(5), i32(6)}, "0301: ? and 6\n"},            // %s over an integer
      {301, {str("a"), str("b")}, "0301: a and ?\n"},        // %d over a string
      {302, {str("ab"), nat(255), i32(-1), i32(42), nat(10)},
       "0302: [ab    ] [ff] [4294967295] [   42] [00a]\n"},
      {303, {}, "0303: tab\there \"end\"\n"},
      {304, {flt(1.5f), dbl(0.25), flt(2.0f), ptr(&x)},
       std::string("0304: 1.500000 0.25 2 ") + pointer_text + "\n"},
      {304, {dbl(1.0), i32(3), i32(3), i32(3)}, "0304: 1.000000 ? ? ?\n"},
      {305, {i32(9)}, "0305: 100  done 9\n"},
      {306, {null_string}, "0306: <null string>|\n"},
      {307, {}, "Message without text: 307\n"},
      {12345, {}, "Message without text: 12345\n"},
  };
  for (Case &c : cases) {
    clear_log();
    post(CV_SEVERITY_WARNING, c.number, 1, c.args);
    EXPECT_EQ(joined(), c.line) << c.number;
  }
}

TEST_F(DiagnosticTest, NullStringArgumentAppendsNothing) {
  use_messages("messages-null", std::string(kRequired) + "306 %s|\n");
  install_recorder();
  // Builds the diagnostic through the begin, argument and post calls, because the rule under test
  // belongs to the argument call. A null string adds no entry, so %s finds nothing and prints "?",
  // whereas a string-tagged entry holding null prints "<null string>".
  ss_diag_begin(CV_SEVERITY_WARNING, 306, 1);
  ss_diag_arg_string(nullptr);
  ss_diag_post();
  ASSERT_EQ(log().diagnostics.size(), 1u);
  EXPECT_TRUE(log().diagnostics[0].args.empty());
  EXPECT_EQ(joined(), "0306: ?|\n");
}

// The cut line keeps its line end in place of its last character; a text
// without one gets none, and a line that fits is left whole.
TEST_F(DiagnosticTest, ComposedLineIsCutAt255CharactersKeepingItsLineEnd) {
  // Entry 311 is the last in the file and has no line end, which supplies the case of a text
  // without one.
  use_messages("messages-long", std::string(kRequired) + "310 %s%s%s\n311 %s|");
  const std::string part(200, 'x');
  // The prefix "0310: " takes 6 characters and the three parts 600. The cut leaves 6 + 248 + 1 for
  // the line end, which is 255.
  post(CV_SEVERITY_WARNING, 310, 1, {str(part.c_str()), str(part.c_str()), str(part.c_str())});
  EXPECT_EQ(joined(), "0310: " + std::string(248, 'x') + "\n");
  clear_log();
  post(CV_SEVERITY_WARNING, 311, 1, {str(part.c_str())});
  EXPECT_EQ(joined(), "0311: " + part + "|");
  clear_log();
  // Without a line end to keep, all the room goes to the text: 6 + 249 is 255, and the closing bar
  // is lost.
  post(CV_SEVERITY_WARNING, 311, 1, {str((part + part).c_str())});
  EXPECT_EQ(joined(), "0311: " + std::string(249, 'x'));
  clear_log();
  const std::string exact(248, 'y'); // "0310: " and 248 characters and the line end: 255
  post(CV_SEVERITY_WARNING, 310, 1, {str(exact.c_str()), str(""), str("")});
  EXPECT_EQ(joined(), "0310: " + exact + "\n");
  clear_log();
  // One more character makes 256, so the line end replaces the "z" and the result equals the line
  // that fitted exactly.
  post(CV_SEVERITY_WARNING, 310, 1, {str(exact.c_str()), str("z"), str("")});
  EXPECT_EQ(joined(), "0310: " + exact + "\n");
}

// Setting the file is still accepted; the missing entry shows only in the output, which stays
// numeric even though the file has a text for 258.
TEST_F(DiagnosticTest, MessagesFileWithoutTheRequiredMessagesIsNotUsed) {
  use_messages("messages-incomplete", "1 error\n2 warning\n3 debug\n258 %s %04d\n");
  post(CV_SEVERITY_WARNING, 258, 5, {str("list"), i32(7)});
  EXPECT_EQ(joined(), "WARNING:  Module 5, diagnostic code 258 [ \"list\" 7 ]\n");
}

// The file takes over from the driver for both forms: two numeric lines first, then a composed
// line once a messages file is set.
TEST_F(DiagnosticTest, DiagnosticFileReceivesTheText) {
  std::string path = tmp_path("diagnostic-file.txt");
  FILE *f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  files_.push_back(f);
  CtData v = ptr(f);
  ASSERT_EQ(CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &v), 0u);
  post(CV_SEVERITY_WARNING, 258, 5, {str("list"), i32(7)});
  post(CV_SEVERITY_INFORMATION, 547, 1, {});
  use_messages("messages-file-out", std::string(kRequired) + "258 %s %04d\n");
  post(CV_SEVERITY_WARNING, 258, 5, {str("list"), i32(7)});
  // The test reads the file through a separate handle, so text still buffered in f has to be
  // written out first.
  fflush(f);
  EXPECT_TRUE(log().pieces.empty()); // nothing went to the driver
  EXPECT_EQ(read_file(path),
            "WARNING:  Module 5, diagnostic code 258 [ \"list\" 7 ]\n"
            " Module 1, diagnostic code 547\n"
            "0258: list 0007\n");
  // Clearing the file sends text to the driver again.
  v = ptr(nullptr);
  ASSERT_EQ(CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &v), 0u);
  post(CV_SEVERITY_WARNING, 258, 5, {str("list"), i32(7)});
  EXPECT_EQ(joined(), "0258: list 0007\n");
}

TEST_F(DiagnosticTest, TextWithoutAnyOutputIsLostAndAnnouncedLater) {
  // Reopens the kernel without the modules the fixture started, so there is neither a diagnostic
  // file nor a driver to take the text.
  ss_system_close();
  ASSERT_EQ(ss_system_open(), 0u);
  install_recorder();
  clear_log();
  post(CV_SEVERITY_WARNING, 258, 5, {});
  EXPECT_TRUE(log().pieces.empty());
  FakeSpec driver;
  driver.id = CV_MODULE_DRIVER;
  driver.name = "cvdriver";
  driver.text_output = true;
  ss_module_register(fake_module(kFakeSlots - 1, driver));
  clear_log();
  ASSERT_EQ(ss_modules_initialise(), 0u);
  std::vector<CtInt32> n = numbers();
  // Stops the test here if nothing was posted, since back() on an empty vector is undefined.
  ASSERT_FALSE(n.empty());
  EXPECT_EQ(n.back(), 442); // posted once the driver's output answered
  // However the other start-up diagnostics fall, the loss must be announced once and not repeated.
  EXPECT_EQ(std::count(n.begin(), n.end(), 442), 1);
  EXPECT_NE(joined().find("diagnostic code 442\n"), std::string::npos);
}

// The shipped messages file: complete for every number the kernel core
// posts, and each text's directives fit the arguments the kernel passes.
TEST_F(DiagnosticTest, ShippedMessagesFileCoversEveryNumberWithFittingDirectives) {
  // The test needs CV_DIR to name the directory that holds the messages tree and fails at once if
  // it is unset.
  const char *dir = getenv("CV_DIR");
  ASSERT_NE(dir, nullptr);
  std::string path = std::string(dir) + "/messages/english/diagnos";
  std::ifstream in(path);
  ASSERT_TRUE(in.good()) << path;
  std::stringstream text;
  text << in.rdbuf();
  // Uses a copy of the shipped text, so the file goes through the same required-entries check as
  // the small ones above.
  use_messages("messages-shipped", text.str());

  int x = 0;
  struct Case {
    CtInt32 number;
    std::vector<CtData> args;
  } cases[] = {
      {200, {i32(60)}},
      {201, {i32(9)}},
      {202, {i32(9), i32(3), i32(4)}},
      {203, {}},
      {204, {i32(0x50001), i32(5), i32(1)}},
      {205, {i32(0x50001), i32(5), i32(1)}},
      {234, {str("cvview"), i32(9)}},
      {235, {str("cvview"), i32(9)}},
      {259, {str("cvview"), i32(9)}},
      {260, {str("cvview"), i32(9)}},
      {293, {str("cvgeom"), i32(1), nat(32), i32(3), i32(1)}},
      {294, {i32(3), i32(0), i32(3)}},
      {362, {str("a.txt")}},
      {363, {str("a.txt")}},
      {364, {str("a.txt")}},
      {365, {nat(7)}},
      {392,
       {str("cvview"), i32(9), nat(CV_VERSION_KERNEL), str("sos_"), str("Tue Dec  1"),
        str("KEDA2-1")}},
      {414, {}},
      {442, {}},
      {444, {i32(1), i32(0x10003), i32(2)}},
      {481, {str("cvview"), i32(9)}},
      {491, {str("cvdrvwin")}},
      {492, {str("cvdrvwin")}},
      {493, {str("cvdrvwin"), str("CV_CONTROL_DRIVER_WIDTH"), i32(200)}},
      {592, {str("cvdrvwin")}},
      {593, {str("cvdrvwin")}},
      {594, {str("cvdrvwin")}},
      {547, {str("cvview"), ptr(&x)}},
      {548, {i32(9)}},
      {549, {str("cvsystem"), i32(1), ptr(&x), str("cvview"), i32(9), ptr(&x)}},
  };
  for (Case &c : cases) {
    clear_log();
    post(CV_SEVERITY_WARNING, c.number, 1, c.args);
    std::string line = joined();
    char head[8];
    // For a three-digit number this gives six characters, such as "0200: ". The fallback line
    // "Message without text" does not start that way, so a number missing from the file fails the
    // comparison below.
    snprintf(head, sizeof head, "%04d: ", c.number);
    EXPECT_EQ(line.substr(0, 6), head) << line;
    // The formatter writes "?" for an argument that is missing or has the wrong tag, so its
    // absence shows that the directives fit. In turn, none of these texts may contain a question
    // mark of its own.
    EXPECT_EQ(line.find('?'), std::string::npos) << line;
    EXPECT_EQ(line.back(), '\n');
  }
  clear_log();
  // Checks one shipped text word for word; it also shows that the composed form has no severity
  // prefix, where the numeric form would begin with "DEBUG: ".
  post(CV_SEVERITY_DEBUG, 234, 1, {str("cvview"), i32(9)});
  EXPECT_EQ(joined(), "0234: Module \"cvview\" (id 9) initialised.\n");
}

} // namespace
