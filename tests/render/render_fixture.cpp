/*
 * Starts a fresh kernel for each test and keeps in file-level state what a render sends to the
 * driver and what the diagnostic callback receives. SetUp installs the callbacks, set_view fixes
 * the image size, and the scene and light helpers supply the input; render then makes the
 * callbacks fill g_rec, which the pixel readers look up by row. set_view must come before render,
 * because its width tells the row callbacks how much to copy. TearDown takes the scene apart while
 * the kernel is still open.
 */
#include "render_fixture.h"

#include <cstring>
#include "image/id_driver.h"

namespace rtest {

static std::vector<Posted> g_posted;
// The driver callbacks get no context pointer, so the recorder has to live at file level.
static Recorded g_rec;
// What a test made through the fixture, destroyed before the kernel closes
// (materials and shaders belong to their maker).
static std::vector<CtMaterial> g_materials;
static std::vector<CtShader> g_lights;
static CtSref g_light_list = nullptr;

Recorded &recorded() { return g_rec; }
std::vector<Posted> &RenderTest::posted() { return g_posted; }

static CtStatus record_diag(CtStatus status, CtInt32 number, CtInt32 module, CtInt32 count,
                            CtData *args) {
  g_posted.push_back({status, number, module, std::vector<CtData>(args, args + count)});
  return 0;
}

static CtStatus rec_row8(CtInt32 y, const CtNat8 *rgb) {
  // The row arrives without a length, so columns decides how much is read. A row written twice
  // keeps its last pixels here, while row_order lists both calls.
  g_rec.rows8[y].assign(rgb, rgb + g_rec.columns * 3);
  g_rec.row_order.push_back(y);
  return 0;
}
static CtStatus rec_row_float(CtInt32 y, const float *p) {
  g_rec.rows_float[y].assign(p, p + g_rec.columns * 3);
  g_rec.row_order.push_back(y);
  return 0;
}
static CtStatus rec_row_rgba(CtInt32 y, const float *p) {
  // Shares rows_float with the three-float rows but stores four per pixel, so channels must be 4
  // before pixelf reads such a row.
  g_rec.rows_float[y].assign(p, p + g_rec.columns * 4);
  g_rec.row_order.push_back(y);
  return 0;
}
static CtStatus rec_begin(CtInt32 x0, CtInt32 x1, CtInt32 y0, CtInt32 y1) {
  g_rec.begins.push_back({x0, x1, y0, y1});
  return 0;
}
static CtStatus rec_end(void) {
  g_rec.ends++;
  return 0;
}
static CtStatus rec_check(void) {
  g_rec.checks++;
  // With interrupt_at 3, checks 1 and 2 answer 0, and the third and every later one answer 64.
  return g_rec.interrupt_at > 0 && g_rec.checks >= g_rec.interrupt_at ? 64 : 0;
}

static void put_slot(CtNat32 code, CtFunction f) {
  ASSERT_EQ(id_current_driver_slot(1, code, &f), 0u);
}

void RenderTest::SetUp() {
  // Closes any kernel still open, so that the test starts from a new one.
  ss_system_close();
  g_posted.clear();
  g_rec = Recorded();
  ASSERT_EQ(ss_system_open(), 0u);
  ASSERT_EQ(CvCallBackSet(CV_CALL_DIAGNOSTIC, (CtFunction)record_diag), 0u);
  CtEntryQuery modules[] = {mm_module_query, id_module_query, pg_module_query,
                            pi_module_query, xf_module_query, vc_module_query,
                            si_module_query, st_module_query, sr_module_query};
  for (CtEntryQuery q : modules) ASSERT_EQ(ss_module_register(q), 0u);
  ASSERT_EQ(ss_modules_initialise(), 0u);
  put_slot(ID_FUNC_WRITE_ROW, (CtFunction)rec_row8);
  put_slot(ID_FUNC_WRITE_ROW_FLOAT, (CtFunction)rec_row_float);
  put_slot(ID_FUNC_WRITE_ROW_RGBA, (CtFunction)rec_row_rgba);
  put_slot(ID_FUNC_IMAGE_BEGIN, (CtFunction)rec_begin);
  put_slot(ID_FUNC_IMAGE_END, (CtFunction)rec_end);
  put_slot(ID_FUNC_CHECK_INTERRUPT, (CtFunction)rec_check);
  // Drops whatever was posted during start-up, so that a test sees only its own diagnostics.
  g_posted.clear();
}

void RenderTest::TearDown() {
  if (g_light_list) {
    // The list is detached before it is destroyed, and the lights it refers to go after it.
    CvLightListSet(nullptr);
    CvShaderReferenceDestroy(g_light_list, CV_FALSE);
  }
  g_light_list = nullptr;
  for (CtShader l : g_lights) CvShaderDestroy(l);
  g_lights.clear();
  CvPrimitiveListSet(nullptr);
  for (CtMaterial m : g_materials) CvMaterialDestroy(m);
  g_materials.clear();
  ss_system_close();
  g_posted.clear();
}

void RenderTest::set_view(int width, int height) {
  // The eye sits 10 above the plane z = 0, inside the clipping range 1 to 20. For 200 x 100 it is
  // at (100, 50, 10) and the extent is 100, one world unit per pixel.
  CtPoint from{width / 2.0f, height / 2.0f, 10.0f}, to{width / 2.0f, height / 2.0f, 0.0f};
  CtVector up{0, 1, 0};
  ASSERT_EQ(CvViewSetResolution(nullptr, width, height, 1.0), 0u);
  // The orthographic width is the extent of the image's shorter side.
  double extent = width < height ? width : height;
  ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_ORTHOGRAPHIC, extent), 0u);
  ASSERT_EQ(CvViewSetClipping(nullptr, 1.0, 20.0), 0u);
  g_rec.columns = width;
}

CtPrim RenderTest::triangle(const V3 p[3], CtColour colour, const V3 *normals,
                            const char *reflectance) {
  CtProp props[2] = {CV_PROP_VERT_WORLD, CV_PROP_VERT_NORMAL};
  CtData values[2];
  CvDataSetGenericPtr(&values[0], (void *)p);
  CvDataSetGenericPtr(&values[1], (void *)normals);
  // Without normals the count is 1, so the null pointer in values[1] is not part of the polygon's
  // properties.
  CtPrim prim = CvPrimitiveCreatePolygon(3, normals ? 2 : 1, props, values);
  EXPECT_NE(prim, nullptr);
  CtMaterial m = CvMaterialCreate();
  EXPECT_NE(m, nullptr);
  g_materials.push_back(m);
  EXPECT_EQ(CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_REFLECTANCE, reflectance), 0u);
  EXPECT_EQ(CvMaterialSetColour(m, colour), 0u);
  EXPECT_EQ(CvPrimitiveSetMaterial(prim, m), 0u);
  return prim;
}

void RenderTest::set_scene(const std::vector<CtPrim> &prims) {
  CtPref list = CvPrimitiveListCreate((CtNat32)prims.size(), const_cast<CtPrim *>(prims.data()));
  ASSERT_EQ(CvPrimitiveListSet(list), 0u);
}

void RenderTest::set_lights(const std::vector<CtShader> &lights) {
  g_lights.insert(g_lights.end(), lights.begin(), lights.end());
  g_light_list = CvShaderListCreate((CtNat32)lights.size(), const_cast<CtShader *>(lights.data()));
  ASSERT_EQ(CvLightListSet(g_light_list), 0u);
}

CtStatus RenderTest::render(CtExecute id) { return CvExecute(id); }

std::vector<CtNat8> RenderTest::pixel8(int x, int y) {
  auto it = g_rec.rows8.find(y);
  // A row that was not recorded gives an empty vector, so check the size before indexing; x itself
  // is not checked against columns.
  if (it == g_rec.rows8.end()) return {};
  const CtNat8 *p = it->second.data() + x * 3;
  return {p[0], p[1], p[2]};
}

const float *RenderTest::pixelf(int x, int y) {
  auto it = g_rec.rows_float.find(y);
  if (it == g_rec.rows_float.end()) return nullptr;
  return it->second.data() + x * g_rec.channels;
}

}  // namespace rtest
