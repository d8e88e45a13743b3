// Shading globals: descriptors by name, push and pop, the fixed capacity;
// background and foreground slots.
#include <cstddef>

#include "shading_fixture.h"
#include "si_compiled.h"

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
  // The record's first 32 bytes hold no global, so 0 answers only an
  // unknown name, whose address is the record's own: a write through it
  // lands in the reserved bytes and changes no global.
  EXPECT_GE(CvShaderFindGlobalOffset("prim"), 32u);
  EXPECT_EQ(CvShaderFindGlobalOffset("nothing"), 0u);
  EXPECT_EQ(CvShaderFindGlobalAddress("nothing"), (void *)G());
  EXPECT_EQ(CvShaderFindGlobalAddress("nothing"), (void *)G()->reserved);
  // Pointer slots start at their storage inside the record.
  EXPECT_EQ(G()->N, &G()->N_storage);
  EXPECT_EQ(G()->P, &G()->P_storage);
  EXPECT_EQ(G()->Ci, &G()->Ci_storage);
}

namespace {

// A colour shader that reads the primitive and polygon being shaded, the
// globals at the very start of the record.
struct PrimReader {
  SiInstanceHead head;
  CtPrim *prim;
  CtPoly *poly;
  CtColour *Co;
};
const SiGlobalUse prim_reader_globals[] = {SI_GLOBAL_OF(PrimReader, prim, "prim"),
                                           SI_GLOBAL_OF(PrimReader, poly, "poly"),
                                           SI_GLOBAL_OF(PrimReader, Co, "Co")};
void prim_reader_evaluate(void *data) {
  PrimReader *d = (PrimReader *)data;
  *d->Co = {*d->prim ? 1.0f : 0.0f, *d->poly ? 1.0f : 0.0f, 0};
}
const SiCompiledShader prim_reader = {
    "cvh_prim_reader_colour", "prim reader", CV_SHADER_CLASS_COLOUR, sizeof(PrimReader),
    SI_NO_TABLE, SI_TABLE(prim_reader_globals), CV_FALSE,
    prim_reader_evaluate, prim_reader_evaluate, nullptr, nullptr, nullptr};
SI_COMPILED_SHADER(reg_prim_reader, prim_reader)

} // namespace

// A compiled shader keeps the address of every global it declares, the
// first ones of the record included.
TEST_F(ShadingTest, ShadersGetTheAddressOfEveryGlobalTheyDeclare) {
  reg_prim_reader();
  CtShader s = CvShaderCreate(CV_SHADER_CLASS_COLOUR, "prim reader");
  ASSERT_NE(s, nullptr);
  const PrimReader *d = (const PrimReader *)s->data;
  EXPECT_EQ(d->prim, &G()->prim);
  EXPECT_EQ(d->poly, &G()->poly);
  EXPECT_EQ(d->Co, &G()->Co);
  int a = 0, b = 0;
  G()->prim = (CtPrim)&a;
  G()->poly = (CtPoly)&b;
  si_shader_evaluate(s);
  EXPECT_EQ(G()->Co.red, 1.0f);
  EXPECT_EQ(G()->Co.green, 1.0f);
  G()->prim = nullptr;
  G()->poly = nullptr;
  CvShaderDestroy(s);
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
