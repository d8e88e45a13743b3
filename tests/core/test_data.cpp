// CtData: the tag each setter writes, raw getters, and the pool.
#include <cstring>

#include "support/kernel_fixture.h"

using namespace cvtest;

namespace {

// Each case wraps one setter in a lambda without captures, which converts to the common function
// pointer type. Scalar cases ignore the argument and pass a fixed value; pointer and array cases
// cast it back to the type the setter takes.
TEST(Data, SettersWriteTheirTags) {
  CtData d;
  // Only the address of x is used, so it needs no value.
  int x;
  CtColour c = {0, 0, 0};
  CtVector v = {0, 0, 0};
  CtPoint p = {0, 0, 0};
  CtHPoint h = {0, 0, 0, 0};
  CtBounds b = {0, 0, 0, 0, 0, 0};
  CtInt32 ints[2] = {0, 0};
  CtNat32 nats[2] = {0, 0};
  CtFloat floats[2] = {0, 0};
  CtDouble doubles[2] = {0, 0};
  CtEnum enums[2] = {0, 0};
  struct Case {
    void (*set)(CtData *, void *);
    void *arg;
    CtDataType tag;
  };
#define SCALAR(Name, value) [](CtData *d, void *) { CvDataSet##Name(d, value); }
#define BYPTR(Name, Type) [](CtData *d, void *a) { CvDataSet##Name(d, (Type)a); }
#define ARRAY(Name, Type) [](CtData *d, void *a) { CvDataSet##Name##Array(d, 2, (Type *)a); }
  Case cases[] = {
      {SCALAR(Int32, -1), nullptr, CV_TYPE_INT32},
      {SCALAR(Nat32, 1u), nullptr, CV_TYPE_NAT32},
      {SCALAR(Bitfield, 1u), nullptr, (CtDataType)39},
      {SCALAR(Float, 1.0f), nullptr, CV_TYPE_FLOAT},
      {SCALAR(Double, 1.0), nullptr, CV_TYPE_DOUBLE},
      {SCALAR(Boolean, 1), nullptr, CV_TYPE_BOOLEAN},
      {SCALAR(Enum, 1u), nullptr, CV_TYPE_ENUM},
      {SCALAR(Status, 2u), nullptr, CV_TYPE_STATUS},
      {SCALAR(String, "s"), nullptr, CV_TYPE_STRING},
      {SCALAR(Func, nullptr), nullptr, CV_TYPE_FUNCTION},
      {BYPTR(GenericPtr, void *), &x, CV_TYPE_POINTER},
      {BYPTR(Int32Ptr, CtInt32 *), ints, CV_TYPE_INT32_PTR},
      {BYPTR(Nat32Ptr, CtNat32 *), nats, CV_TYPE_NAT32_PTR},
      {BYPTR(FloatPtr, CtFloat *), floats, CV_TYPE_FLOAT_PTR},
      {BYPTR(DoublePtr, CtDouble *), doubles, CV_TYPE_DOUBLE_PTR},
      {BYPTR(EnumPtr, CtEnum *), enums, CV_TYPE_ENUM_PTR},
      {BYPTR(BooleanPtr, CtBoolean *), ints, CV_TYPE_BOOLEAN_PTR},
      {BYPTR(DataPtr, CtData *), &d, CV_TYPE_DATA_PTR},
      {BYPTR(Colour, const CtColour *), &c, CV_TYPE_COLOUR},
      {BYPTR(Vector, const CtVector *), &v, CV_TYPE_VECTOR},
      {BYPTR(Point, const CtPoint *), &p, CV_TYPE_POINT},
      {BYPTR(HPoint, const CtHPoint *), &h, CV_TYPE_HPOINT},
      {BYPTR(Bounds, const CtBounds *), &b, (CtDataType)44},
      {ARRAY(Int32, CtInt32), ints, CV_TYPE_INT32_ARRAY},
      {ARRAY(Nat32, CtNat32), nats, CV_TYPE_NAT32_ARRAY},
      {ARRAY(Float, CtFloat), floats, CV_TYPE_FLOAT_ARRAY},
      {ARRAY(Double, CtDouble), doubles, CV_TYPE_DOUBLE_ARRAY},
      {ARRAY(Enum, CtEnum), enums, CV_TYPE_ENUM_ARRAY},
  };
#undef SCALAR
#undef BYPTR
#undef ARRAY
  for (const Case &c : cases) {
    // The record is shared by all cases, so it goes back to null first; otherwise a setter that
    // wrote no tag could pass on the tag of the case before it.
    CvDataSetNull(&d);
    c.set(&d, c.arg);
    EXPECT_EQ(CvDataGetType(&d), c.tag);
  }
  CvDataSetNull(&d);
  EXPECT_EQ(CvDataGetType(&d), CV_TYPE_NULL);
}

TEST(Data, GettersReturnTheStoredBitsWithoutConversion) {
  CtData d;
  CvDataSetFloat(&d, 1.0f);
  // 0x3F800000 is the IEEE single-precision pattern of 1.0, so a getter that converted the value
  // would return 1 and fail here.
  EXPECT_EQ(CvDataGetInt32(&d), 0x3F800000);
  CvDataSetDouble(&d, 2.5);
  CtDouble back = CvDataGetDouble(&d);
  EXPECT_EQ(back, 2.5);
  CtInt32 values[3] = {4, 5, 6};
  CvDataSetInt32Array(&d, 3, values);
  // The comparison is between pointers: the record must hold the caller's own array, which
  // therefore has to outlive the record's use.
  EXPECT_EQ(CvDataGetInt32Array(&d), values);
  EXPECT_EQ(CvDataGetArrayCount(&d), 3u);
}

// All six words are filled with a pattern before the set. The colour may overwrite words 0 to 2,
// and words 3 to 5 must keep the pattern, so a setter that cleared or copied the whole value would
// be caught.
TEST(Data, ColourWritesExactlyThreeFloats) {
  CtData d;
  for (int k = 0; k < 6; k++) d.value.words[k] = 0xA5A5A5A5u;
  CtColour c = {0.25f, 0.5f, 0.75f};
  CvDataSetColour(&d, &c);
  EXPECT_EQ(d.value.floats[0], 0.25f);
  EXPECT_EQ(d.value.floats[1], 0.5f);
  EXPECT_EQ(d.value.floats[2], 0.75f);
  for (int k = 3; k < 6; k++) EXPECT_EQ(d.value.words[k], 0xA5A5A5A5u);
  CtColour out = CvDataGetColour(&d);
  EXPECT_EQ(out.blue, 0.75f);

  // Bounds fill all six floats, so reading the last one, zmax, shows that the copy does not stop
  // after three as it does for a colour.
  CtBounds b = {1, 2, 3, 4, 5, 6};
  CvDataSetBounds(&d, &b);
  EXPECT_EQ(CvDataGetBounds(&d).zmax, 6.0f);
  CtDoublePoint dp = {1.0, -2.0, 3.5};
  CvDataSetDoublePoint(&d, &dp);
  EXPECT_EQ(CvDataGetDoublePoint(&d).z, 3.5);
}

class DataPoolTest : public KernelTest {};

TEST_F(DataPoolTest, CreateGivesNullTaggedRecordsAndDestroyReturnsThem) {
  start_kernel();
  CtData *a = CvDataCreate();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(CvDataGetType(a), CV_TYPE_NULL);
  // Gives the record a tag other than null, so that the null tag seen after its reuse must have
  // been written by the create call.
  CvDataSetInt32(a, 12);
  CtData *b = CvDataNew();
  ASSERT_NE(b, nullptr);
  // Both records are live at this point, so the pool must not hand out the same one twice.
  EXPECT_NE(a, b);
  // The value can hold doubles, so a pooled record must be aligned for them.
  EXPECT_EQ((CtWord)b % alignof(double), 0u);
  EXPECT_EQ(CvDataDestroy(a), nullptr);
  CtData *c = CvDataCreate(); // the freed record comes back, tagged null again
  EXPECT_EQ(c, a);
  EXPECT_EQ(CvDataGetType(c), CV_TYPE_NULL);
  EXPECT_EQ(CvDataDestroy(nullptr), nullptr);
  CvDataDestroy(b);
  CvDataDestroy(c);
}

} // namespace
