// Calls a program makes around the kernel's stop and from inside its own
// diagnostic callback, and the old API's control variables: each answers
// a status that says what happened, and none runs twice what the kernel
// already did.
#include <algorithm>
#include <cstdio>
#include <string>

#include "cv_compat.h"
#include "cv_facet.h"
#include "cv_raytrace.h"
#include "full_start_fixture.h"
#include "in_start.h"

namespace {

using cvtest::FullStartTest;

size_t posted(CtInt32 number) {
  size_t n = 0;
  for (const cvtest::Posted &p : cvtest::log().diagnostics) n += p.number == number;
  return n;
}

// After the stop every destroy of an object made before it answers the
// not-started status and touches nothing: the objects' memory went with
// their modules.
TEST_F(FullStartTest, DestroysAfterTheStopAnswerNotStarted) {
  ASSERT_EQ(full_start(), 0u);
  ASSERT_NE(small_view(), nullptr);
  const CtDouble centre[3] = {0, 0, 0};
  CtPrim ball = CvPrimitiveCreateSphere(centre, 1.0);
  CtFreeList list = CvFreeListCreate(0x7f0002, 16);
  CtShader lamp = CvShaderCreate(CV_SHADER_CLASS_LIGHT, (CtString) "point");
  CtMaterial material = CvMaterialCreate();
  CtView view = CvViewCreate();
  ASSERT_NE(ball, nullptr);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(lamp, nullptr);
  ASSERT_NE(material, nullptr);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(in_kernel_stop(), 0u);
  struct Row {
    const char *call;
    CtStatus status;
  };
  const Row rows[] = {
      {"CvPrimitiveDestroy", CvPrimitiveDestroy(ball)},
      {"CvFreeListDestroy", CvFreeListDestroy(list)},
      {"CvShaderDestroy", CvShaderDestroy(lamp)},
      {"CvMaterialDestroy", CvMaterialDestroy(material)},
      {"CvViewDestroy", CvViewDestroy(view)},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.call);
    EXPECT_NE(r.status & CV_STATUS_NOT_STARTED, 0u) << std::hex << r.status;
    EXPECT_NE(r.status & CV_STATUS_FAILED, 0u) << std::hex << r.status;
  }
}

// A file the program opened for writing and left open is closed by the
// stop (its failed writes told there); the program's own close after the
// stop is refused rather than closing it again, and a new start and stop
// go on as usual.
TEST_F(FullStartTest, AFileTheStopClosedIsNotClosedAgain) {
  ASSERT_EQ(full_start(), 0u);
  const std::string path = cvtest::tmp_path("stopped_calls_left_open.txt");
  FILE *file = CvFileOpen(path.c_str(), CV_FILE_WRITE);
  ASSERT_NE(file, nullptr);
  ASSERT_GT(fputs("written before the stop\n", file), 0);
  ASSERT_EQ(in_kernel_stop(), 0u);
  EXPECT_EQ(CvFileClose(file), CV_STATUS_KERNEL_NOT_STARTED);
  EXPECT_EQ(CvFileClose(file), CV_STATUS_KERNEL_NOT_STARTED);
  ASSERT_EQ(full_start(), 0u);
  EXPECT_EQ(in_kernel_stop(), 0u);
  FILE *written = fopen(path.c_str(), "r");
  ASSERT_NE(written, nullptr);
  char line[64] = {};
  EXPECT_NE(fgets(line, sizeof line, written), nullptr);
  fclose(written);
  EXPECT_EQ(std::string(line), "written before the stop\n");
}

// A diagnostic callback whose own work posts again (a kernel call that
// fails) is not entered again from inside itself: each diagnostic the
// program's calls post reaches it once, and the process goes on.
int g_calls = 0, g_depth = 0, g_deepest = 0;
CtStatus posting_callback(CtStatus, CtInt32, CtInt32, CtInt32, CtData *) {
  g_calls++;
  g_deepest = std::max(g_deepest, ++g_depth);
  FILE *f = CvFileOpen("stopped_calls/no/such/file", CV_FILE_READ); // posts 362
  if (f) CvFileClose(f);
  g_depth--;
  return 0;
}

TEST_F(FullStartTest, ADiagnosticPostedFromItsOwnCallbackDoesNotRecurse) {
  ASSERT_EQ(full_start(), 0u);
  const CtFunction before = CvCallBackGet(CV_CALL_DIAGNOSTIC);
  ASSERT_EQ(CvCallBackSet(CV_CALL_DIAGNOSTIC, (CtFunction)posting_callback), 0u);
  g_calls = g_depth = g_deepest = 0;
  for (int k = 0; k < 3; k++) EXPECT_EQ(CvFileOpen("stopped_calls/missing", CV_FILE_READ), nullptr);
  ASSERT_EQ(CvCallBackSet(CV_CALL_DIAGNOSTIC, before), 0u);
  EXPECT_EQ(g_calls, 3);
  EXPECT_EQ(g_deepest, 1);
  // The kernel's own callback is back and hears the next one.
  cvtest::clear_log();
  EXPECT_EQ(CvFileOpen("stopped_calls/missing", CV_FILE_READ), nullptr);
  EXPECT_EQ(posted(362), 1u);
}

// The old API's control variables: a control a module keeps takes the
// 32-bit value as its own type and keeps it (the facet budget, an integer
// of the ray tracer, a float); an id no module keeps is refused with 104,
// and so is a control whose value is no number.
TEST_F(FullStartTest, AControlVariableIsKeptOrRefused) {
  ASSERT_EQ(full_start(), 0u);
  const CtNat32 budget = 50, depth = 6;
  const CtFloat contribution = 0.25f;
  EXPECT_EQ(CvSetControlVariable(CV_CONTROL_FACET_BUDGET, &budget), 0u);
  EXPECT_EQ(CvSetControlVariable(CV_CONTROL_OCTTREE_DEPTH, &depth), 0u);
  EXPECT_EQ(CvSetControlVariable(CV_CONTROL_MIN_PIXEL_CONTRIB, &contribution), 0u);
  CtData d;
  ASSERT_EQ(CvControlGet(CV_CONTROL_FACET_BUDGET, &d), 0u);
  EXPECT_EQ(CvDataGetNat32(&d), budget);
  CtNat32 read = 0;
  EXPECT_EQ(CvGetControlVariable(CV_CONTROL_OCTTREE_DEPTH, &read), 0u);
  EXPECT_EQ(read, depth);
  CtFloat real = 0;
  EXPECT_EQ(CvGetControlVariable(CV_CONTROL_MIN_PIXEL_CONTRIB, &real), 0u);
  EXPECT_EQ(real, contribution);
  for (CtControl unknown : {CtControl(0x12345u), CtControl(1000u), CV_CONTROL_DIAGNOSTIC_FILE}) {
    SCOPED_TRACE(unknown);
    cvtest::clear_log();
    EXPECT_EQ(CvSetControlVariable(unknown, &depth), CV_STATUS_ERROR_ARGUMENT);
    EXPECT_EQ(posted(104), 1u);
  }
  // The diagnostic file control kept its value (none).
  ASSERT_EQ(CvControlGet(CV_CONTROL_DIAGNOSTIC_FILE, &d), 0u);
  EXPECT_EQ(d.value.ptr, nullptr);
}

} // namespace
