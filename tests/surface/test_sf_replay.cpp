// The surface-callback journal: replay callbacks put in a class's slots
// read the recorded results in call order.
#include <cstdio>
#include <string>
#include <vector>

#include "sf_replay.h"
#include "sf_vars.h"
#include "surface_fixture.h"

namespace cvtest {
namespace {

// Fixture for callbacks that take their results from a file. A test writes a journal, has replay
// callbacks put in the slots, and calls them with a null data pointer: the answers depend on the
// file position alone, so the order of calls decides which record is read.
class ReplayTest : public SurfaceTest {
 protected:
  // The journal is unset before its stream is closed, so that no replay callback is left with a
  // closed file. stream stays null in tests that don't call journal().
  void TearDown() override {
    sf_set_callback_journal_file(nullptr);
    if (stream) fclose(stream);
    SurfaceTest::TearDown();
  }
  // A journal file holding `doubles` and then `floats`, rewound.
  FILE *journal(const std::vector<CtDouble> &doubles, const std::vector<CtFloat> &floats = {}) {
    stream = tmpfile();
    if (!doubles.empty()) fwrite(doubles.data(), sizeof(CtDouble), doubles.size(), stream);
    if (!floats.empty()) fwrite(floats.data(), sizeof(CtFloat), floats.size(), stream);
    // Writing leaves the position at the end, and a stream must be repositioned before it turns
    // from writing to reading.
    rewind(stream);
    return stream;
  }
  // Returns what the slot holds after the call, which for a reading callback is a replay function
  // and not the fake passed in.
  CtFunction surface_slot(CtSurfCallBack slot) {
    EXPECT_EQ(sf_replay_set_surface_callback(cls, slot, (CtPointer)&fake), 0u);
    return cls->slot[slot];
  }
  CtFunction curve_slot(CtSurfCurvClass c, CtSurfCurvCallBack slot) {
    EXPECT_EQ(sf_replay_set_curve_callback(c, slot, (CtPointer)&fake), 0u);
    return c->slot[slot];
  }
  static void fake() {}
  FILE *stream = nullptr;
};

TEST_F(ReplayTest, WithoutAFileAReadingCallbackAnswersTwoAndWritesNothing) {
  auto point = (CtSurfPointFunc)surface_slot(CV_SURF_CLASS_FUNC_POINT);
  ASSERT_NE((CtFunction)point, (CtFunction)&fake);
  CtDouble uv[2] = {0.5, 0.5}, out[3] = {7, 8, 9};
  EXPECT_EQ(point(nullptr, uv, out), CV_STATUS_FAILED);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(out[2], 9);
}

TEST_F(ReplayTest, EachCallbackReadsItsRecords) {
  std::vector<CtDouble> d;
  // The 16 doubles are 9 for the point and two derivatives, 4 for the curve and 3 for the normal;
  // 6 floats for the box follow. Each double is its position counted from 1, so a value tells
  // where it was read.
  for (int k = 0; k < 9 + 4 + 3; k++) d.push_back(k + 1);
  sf_set_callback_journal_file(journal(d, {1, 2, 3, 4, 5, 6}));
  CtDouble uv[2] = {}, p[3], du[3], dv[3];
  auto derivs = (CtSurfDerivs1Func)surface_slot(CV_SURF_CLASS_FUNC_DERIVS1);
  EXPECT_EQ(derivs(nullptr, uv, p, du, dv), 0u);
  EXPECT_EQ(ftell(stream), 72);
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(dv[2], 9);

  CtSurfCurvClass curve = CvSurfaceCurveClassCreate();
  ASSERT_NE(curve, nullptr);
  auto deriv = (CtSurfCurvDerivFunc)curve_slot(curve, CV_SURF_CURV_CLASS_FUNC_DERIV);
  CtDouble t[2], dt[2];
  EXPECT_EQ(deriv(nullptr, 0.5, t, dt), 0u);
  EXPECT_EQ(ftell(stream), 72 + 32);
  EXPECT_EQ(t[0], 10);
  EXPECT_EQ(dt[1], 13);

  auto normal = (CtSurfPointFunc)surface_slot(CV_SURF_CLASS_FUNC_NORMAL);
  EXPECT_EQ(normal(nullptr, uv, p), 0u);
  EXPECT_EQ(p[2], 16);

  auto bounds = (CtSurfBoundsFunc)surface_slot(CV_SURF_CLASS_FUNC_BOUNDS);
  CtDouble rect[4] = {};
  CtFloat box[6];
  EXPECT_EQ(bounds(nullptr, rect, box), 0u);
  // The offsets add up in bytes: 9 * 8 = 72, 4 * 8 = 32, 3 * 8 = 24 and 6 * 4 = 24 for the floats.
  EXPECT_EQ(ftell(stream), 72 + 32 + 24 + 24);
  EXPECT_EQ(box[5], 6.0f);

  // At the end of the file a record is short: the evaluation fails and
  // the output keeps its values.
  EXPECT_EQ(bounds(nullptr, rect, box), CV_STATUS_FAILED);
  EXPECT_EQ(box[0], 1.0f);
  CvSurfaceCurveClassDestroy(curve);
}

TEST_F(ReplayTest, ShortRecordsFailWhole) {
  // Five doubles would fill p and part of du, but a record of nine is needed, so p must keep its
  // -1.
  sf_set_callback_journal_file(journal({1, 2, 3, 4, 5}));
  auto derivs = (CtSurfDerivs1Func)surface_slot(CV_SURF_CLASS_FUNC_DERIVS1);
  CtDouble uv[2] = {}, p[3] = {-1, -1, -1}, du[3], dv[3];
  EXPECT_EQ(derivs(nullptr, uv, p, du, dv), CV_STATUS_FAILED);
  EXPECT_EQ(p[0], -1);
}

// The journal file is a place of the handle records: closed through the
// kernel, it is read no more, and the next file opened (glibc gives it
// the same address) is not taken for it; what is no file is refused.
TEST_F(ReplayTest, AClosedJournalIsReadNoMore) {
  const std::string path = ::testing::TempDir() + "replay_closed.bin";
  const std::vector<CtDouble> d = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  FILE *w = fopen(path.c_str(), "wb");
  ASSERT_NE(w, nullptr);
  fwrite(d.data(), sizeof(CtDouble), d.size(), w);
  fclose(w);
  auto point = (CtSurfPointFunc)surface_slot(CV_SURF_CLASS_FUNC_POINT);
  CtDouble uv[2] = {}, out[3] = {};
  FILE *old = CvFileOpen(path.c_str(), CV_FILE_READ);
  ASSERT_NE(old, nullptr);
  ASSERT_EQ(sf_set_callback_journal_file(old), 0u);
  // This takes 3 of the 9 doubles. Six remain, so the failure after the close can't be put down to
  // the end of the file.
  EXPECT_EQ(point(nullptr, uv, out), 0u);
  EXPECT_EQ(out[0], 1);
  ASSERT_EQ(CvFileClose(old), 0u);
  out[0] = -1;
  EXPECT_EQ(point(nullptr, uv, out), CV_STATUS_FAILED);
  FILE *next = CvFileOpen(path.c_str(), CV_FILE_READ);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(point(nullptr, uv, out), CV_STATUS_FAILED);
  EXPECT_EQ(out[0], -1);
  // A position still at 0 shows that the callback took nothing from the new file.
  EXPECT_EQ(ftell(next), 0);
  EXPECT_EQ(CvFileClose(next), 0u);

  CtPrim group = CvPrimitiveCreateGroup(nullptr);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(sf_set_callback_journal_file(reinterpret_cast<FILE *>(group)),
            CV_STATUS_WARNING_ARGUMENT);
  EXPECT_EQ(point(nullptr, uv, out), CV_STATUS_FAILED);
  EXPECT_EQ(CvPrimitiveDestroy(group), 0u);
}

TEST_F(ReplayTest, NonReadingSlotsAndUnknownSlots) {
  // No journal file is set here, so copy and destroy can succeed only by not reading: copy hands
  // back its argument and destroy answers 0.
  auto copy = (CtSurfCopyFunc)surface_slot(CV_SURF_CLASS_FUNC_COPY);
  int data = 0;
  EXPECT_EQ(copy(&data), (CtPointer)&data);
  auto destroy = (CtSurfDestroyFunc)surface_slot(CV_SURF_CLASS_FUNC_DESTROY);
  EXPECT_EQ(destroy(&data), 0u);
  CtFunction before = cls->slot[CV_SURF_CLASS_FUNC_POINT];
  EXPECT_EQ(sf_replay_set_surface_callback(cls, (CtSurfCallBack)8, (CtPointer)&fake),
            CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(cls->slot[CV_SURF_CLASS_FUNC_POINT], before);
}

} // namespace
} // namespace cvtest
