// Shading globals: descriptors by name, push and pop, the fixed capacity;
// background and foreground slots.
#include <cstddef>

#include "shading_fixture.h"

using namespace shtest;

TEST_F(ShadingTest, GlobalOffsetsFollowTheRecord) {
  struct Case {
    const char *name;
    size_t offset;
  };
  const Case cases[] = {
      {"Co", offsetof(CtShaderGlobalsRecord, Co)},       {"prim", offsetof(CtShaderGlobalsRecord, prim)},
      {"N", offsetof(CtShaderGlobalsRecord, N)},         {"reverse", offsetof(CtShaderGlobalsRecord, reverse)},
      {"s", offsetof(CtShaderGlobalsRecord, s)},         {"yp", offsetof(CtShaderGlobalsRecord, yp)},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(CvShaderFindGlobalOffset(c.name), c.offset) << c.name;
    EXPECT_EQ(CvShaderFindGlobalAddress(c.name), (char *)G() + c.offset) << c.name;
  }
  // "prim" is at offset 0 here, as is any unknown name: the address of an
  // unknown name is the record itself.
  EXPECT_EQ(CvShaderFindGlobalOffset("nothing"), 0u);
  EXPECT_EQ(CvShaderFindGlobalAddress("nothing"), (void *)G());
  // Pointer slots start at their storage inside the record.
  EXPECT_EQ(G()->N, &G()->N_storage);
  EXPECT_EQ(G()->P, &G()->P_storage);
  EXPECT_EQ(G()->Ci, &G()->Ci_storage);
}

TEST_F(ShadingTest, PushAndPopNestAsAStack) {
  G()->Co = {0.1f, 0.2f, 0.3f};
  ASSERT_EQ(si_globals_push(), 0u);
  G()->Co = {0.4f, 0.5f, 0.6f};
  ASSERT_EQ(si_globals_push(), 0u);
  G()->Co = {0.7f, 0.8f, 0.9f};
  G()->s = 5;
  ASSERT_EQ(si_globals_pop(), 0u);
  EXPECT_EQ(G()->Co.red, 0.4f);
  ASSERT_EQ(si_globals_pop(), 0u);
  EXPECT_EQ(G()->Co.red, 0.1f);
  EXPECT_EQ(G()->Co.blue, 0.3f);
  EXPECT_EQ(G()->s, 0.0f);
  EXPECT_EQ(si_globals_pop(), 0x20000012u); // nothing saved
  EXPECT_EQ(G()->Co.green, 0.2f);
}

TEST_F(ShadingTest, DescriptorTableHoldsAHundredAndGlobalsCannotBeAdded) {
  EXPECT_EQ(si_state->global_count, 37);
  for (int k = 37; k < 100; k++) {
    std::string name = "g" + std::to_string(k);
    ASSERT_EQ(si_global_register(name.c_str(), 0, nullptr), 0u) << k;
  }
  EXPECT_EQ(si_global_register("one too many", 0, nullptr), 2u);
  // A value address that is not record + offset is refused.
  si_state->global_count = 37;
  EXPECT_EQ(si_global_register("misplaced", 8, (char *)G() + 12), 2u);
  EXPECT_EQ(CvShaderAddGlobal(CV_TYPE_FLOAT, "extra"), 1u);
  EXPECT_EQ(shader_numbers(), std::vector<CtInt32>{101});
}

TEST_F(ShadingTest, BackgroundAndForegroundSlotsTakeOnlyTheirClass) {
  CtShader background = CvShaderCreate(CV_SHADER_CLASS_BACKGROUND, "probe");
  CtShader foreground = CvShaderCreate(CV_SHADER_CLASS_FOREGROUND, "probe");
  CtShader colour = CvShaderCreate(CV_SHADER_CLASS_COLOUR, "plain");
  EXPECT_EQ(CvBackgroundGet(), nullptr);
  EXPECT_EQ(CvBackgroundSet(background), 0u);
  EXPECT_EQ(CvBackgroundSet(colour), 0x20000012u);
  EXPECT_EQ(CvForegroundSet(background), 0x20000012u);
  EXPECT_EQ(CvForegroundSet(foreground), 0u);
  EXPECT_EQ(CvBackgroundGet(), background);
  EXPECT_EQ(CvForegroundGet(), foreground);
  EXPECT_EQ(shader_numbers(), (std::vector<CtInt32>{360, 361}));
  EXPECT_EQ(diags()[0].args[0].value.ptr, (void *)colour);
  EXPECT_EQ(diags()[0].args[1].value.n32, CV_SHADER_CLASS_COLOUR);
  EXPECT_EQ(CvBackgroundSet(nullptr), 0u);
  EXPECT_EQ(CvBackgroundGet(), nullptr);
  CvForegroundSet(nullptr);
  CvShaderDestroy(background);
  CvShaderDestroy(foreground);
  CvShaderDestroy(colour);
}
