// Every diagnostic the transform and view modules post has a text in the
// shipped messages file whose directives fit the arguments posted.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "ss_diagn.h"
#include "xv_fixture.h"

namespace {

using xvtest::KernelFixture;

// Replaces the base fixture's recorder with ss_diag_format, so posted diagnostics become lines of
// text in a scratch file that the test reads back.
class XvMessages : public KernelFixture {
 protected:
  FILE *messages = nullptr, *output = nullptr;
  std::string output_path;

  void SetUp() override {
    // The base set-up has to come first: it reopens the kernel and installs its own diagnostic
    // callback, which the last step here then overrides.
    KernelFixture::SetUp();
    const char *dir = std::getenv("CV_DIR");
    const char *tmp = std::getenv("CV_TEST_TMP");
    ASSERT_NE(dir, nullptr);
    // Tests run in their build folder, which is also where CV_TEST_TMP points.
    if (!tmp) tmp = ".";
    messages = std::fopen((std::string(dir) + "/messages/english/diagnos").c_str(), "r");
    ASSERT_NE(messages, nullptr);
    output_path = std::string(tmp) + "/xv_messages.txt";
    output = std::fopen(output_path.c_str(), "w");
    ASSERT_NE(output, nullptr);
    CtData d;
    CvDataSetGenericPtr(&d, messages);
    ASSERT_EQ(CvControlSet(CV_CONTROL_MESSAGES_FILE, &d), 0u);
    CvDataSetGenericPtr(&d, output);
    ASSERT_EQ(CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &d), 0u);
    CvDataSetNat32(&d, 0xFFFFFFFFu);
    ASSERT_EQ(CvControlSet(CV_CONTROL_DIAGNOSTIC_FILTER, &d), 0u);
    ASSERT_EQ(CvCallBackSet(CV_CALL_DIAGNOSTIC, (CtFunction)ss_diag_format), 0u);
  }
  void TearDown() override {
    // The kernel was handed both streams, so it closes before they do. The null checks matter
    // because gtest still runs TearDown when an assertion stops SetUp part way.
    KernelFixture::TearDown();
    if (messages) std::fclose(messages);
    if (output) std::fclose(output);
  }
};

TEST_F(XvMessages, EveryPostedNumberHasAFittingText) {
  // Post each number through the code path that posts it.
  CvViewCopy(nullptr);                                    // 208
  CvViewDestroy(nullptr);                                 // 209
  CvViewSet(nullptr);                                     // 210
  CvViewSetResolution(nullptr, 0, 5, 0.0);                // 487, 488
  CtPoint from = {0, 0, 0}, to = {1, 0, 0};
  CtVector up = {0, 0, 0};
  CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_PERSPECTIVE, 0.0);  // 496, 489
  CvViewSetClipping(nullptr, 2.0, 2.0);                   // 497
  CtMatrix singular = {0};
  CvViewSetMatrices(nullptr, singular, nullptr);          // 514
  // The identity, row by row.
  CtMatrix square = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  CvViewSetMatrices(nullptr, nullptr, square);
  CvViewEvaluate(nullptr);                                // 513
  CtTransform t = CvTransformCreate();
  CvTransformDebug(t);                                    // 386, 366, 367, 367
  CvTransformDestroy(t);
  // The output stream stays open until TearDown, so without the flush the reader below could miss
  // lines still held in its buffer.
  std::fflush(output);

  std::ifstream in(output_path);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  for (int number : {208, 209, 210, 487, 488, 496, 489, 497, 514, 513, 386, 366, 367}) {
    // Four digits, a colon, a space and the terminating zero take 7 of the 8 bytes: 208 becomes
    // "0208: ".
    char head[8];
    std::snprintf(head, sizeof head, "%04d: ", number);
    size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos) << number << "\n" << text;
    // With no newline after the match, the huge length is cut by substr to the rest of the text.
    std::string line = text.substr(at, text.find('\n', at) - at);
    // A question mark in the line is taken as the sign of a directive that did not fit its
    // argument.
    EXPECT_EQ(line.find('?'), std::string::npos) << line;
  }
  EXPECT_NE(text.find("Transform kind Identity, scale 1"), std::string::npos) << text;
}

}  // namespace
