/*
 * Starts the kernel modules that a radiosity test needs and builds scenes, lights and settings
 * through the public Cv calls, checking statuses with gtest as it goes. A test makes primitives
 * and lights here, hands them to the scene, sets controls, runs an execute, and then reads the
 * result back with colour_at or the posted message numbers. Materials made by quad collect in the
 * static materials_ list, which TearDown empties so that nothing carries over into the next test.
 */
#include "radiosity_fixture.h"

#include <cmath>

namespace radtest {

void RadiosityTest::SetUp() {
  RenderTest::SetUp();
  for (CtEntryQuery q :
       {go_module_query, rs_module_query, rt_module_query, ar_module_query, rp_module_query})
    ASSERT_EQ(ss_module_register(q), 0u);
  // Initialisation comes after every module above has been registered.
  ASSERT_EQ(ss_modules_initialise(), 0u);
  // Drops messages posted during start-up, so a test sees only its own.
  posted().clear();
}

void RadiosityTest::TearDown() {
  CtData d;
  CvDataSetNull(&d);
  CvPrimitiveListSet(nullptr);
  CvExecute(CV_EXECUTE_RAD_RESET_ALL);
  // The materials go after the scene list is cleared and the solver reset, since primitives made
  // by quad refer to them.
  for (CtMaterial m : materials_) CvMaterialDestroy(m);
  materials_.clear();
  RenderTest::TearDown();
}

CtPrim RadiosityTest::quad(V3 a, V3 b, V3 c, V3 d, float kd) {
  const V3 p[4] = {a, b, c, d};
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetGenericPtr(&values[0], (void *)p);
  CtPrim prim = CvPrimitiveCreatePolygon(4, 1, props, values);
  EXPECT_NE(prim, nullptr);
  // A kd of 0 still gets a matte material; only a negative one, the default, leaves the primitive
  // without.
  if (kd >= 0) {
    CtMaterial m = CvMaterialCreate();
    materials_.push_back(m);
    EXPECT_EQ(CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_REFLECTANCE, "matte"), 0u);
    CtData v;
    CvDataSetFloat(&v, kd);
    EXPECT_EQ(
        CvShaderSetArg(CvMaterialGetShader(m, CV_SHADER_CLASS_REFLECTANCE), "diffuse factor", &v),
        0u);
    EXPECT_EQ(CvPrimitiveSetMaterial(prim, m), 0u);
  }
  return prim;
}

// Each wall has its own four vertices, so a corner of the box occurs three times, once for each
// wall that meets there.
std::vector<CtPrim> RadiosityTest::room(float s, float kd) {
  return {
      quad({0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}, kd), // floor z = 0, up
      quad({0, 0, s}, {0, s, s}, {s, s, s}, {s, 0, s}, kd), // ceiling, down
      quad({0, 0, 0}, {0, s, 0}, {0, s, s}, {0, 0, s}, kd), // x = 0, +x
      quad({s, 0, 0}, {s, 0, s}, {s, s, s}, {s, s, 0}, kd), // x = s, -x
      quad({0, 0, 0}, {0, 0, s}, {s, 0, s}, {s, 0, 0}, kd), // y = 0, +y
      quad({0, s, 0}, {s, s, 0}, {s, s, s}, {0, s, s}, kd), // y = s, -y
  };
}

CtPrim RadiosityTest::room_mesh(float s) {
  const V3 corners[8] = {{0, 0, 0}, {s, 0, 0}, {0, s, 0}, {s, s, 0},
                         {0, 0, s}, {s, 0, s}, {0, s, s}, {s, s, s}};
  CtNat32 nverts[6] = {4, 4, 4, 4, 4, 4};
  // A corner's index has bit 0 for x = s, bit 1 for y = s and bit 2 for z = s, so 5 is {s, 0, s}.
  // The first face, 0 1 3 2, is the floor, wound to face up into the room; the others face inward
  // likewise.
  CtNat32 indices[24] = {0, 1, 3, 2, 4, 6, 7, 5, 0, 4, 5, 1, 2, 3, 7, 6, 0, 2, 6, 4, 1, 5, 7, 3};
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetGenericPtr(&values[0], (void *)corners);
  CtPrim prim = CvPrimitiveCreateMeshOld(6, nverts, indices, 1, props, values);
  EXPECT_NE(prim, nullptr);
  return prim;
}

CtShader RadiosityTest::point_light(V3 at, float power) {
  CtShader l = CvShaderCreate(CV_SHADER_CLASS_LIGHT, "point");
  EXPECT_NE(l, nullptr);
  CtData v;
  CtPoint p{at.x, at.y, at.z};
  CvDataSetPoint(&v, &p);
  EXPECT_EQ(CvShaderSetArg(l, "location", &v), 0u);
  // Equal channels make the light grey, so one number describes it.
  CtColour c{power, power, power};
  CvDataSetColour(&v, &c);
  EXPECT_EQ(CvShaderSetArg(l, "power", &v), 0u);
  return l;
}

CtShader RadiosityTest::area_light(CtPrim geometry, float unshot) {
  CtShader l = CvShaderCreate(CV_SHADER_CLASS_LIGHT, "area");
  EXPECT_NE(l, nullptr);
  CtData v;
  CvDataSetGenericPtr(&v, geometry);
  EXPECT_EQ(CvShaderSetArg(l, "primitive", &v), 0u);
  CtColour c{unshot, unshot, unshot};
  CvDataSetColour(&v, &c);
  EXPECT_EQ(CvShaderSetArg(l, "unshot", &v), 0u);
  return l;
}

// Any status but 0 fails the test, warnings included; a test that expects a refusal must call
// CvControlSet itself.
void RadiosityTest::set_nat(CtControl id, CtNat32 v) {
  CtData d;
  CvDataSetNat32(&d, v);
  EXPECT_EQ(CvControlSet(id, &d), 0u) << std::hex << id;
}

void RadiosityTest::set_float(CtControl id, float v) {
  CtData d;
  CvDataSetFloat(&d, v);
  EXPECT_EQ(CvControlSet(id, &d), 0u) << std::hex << id;
}

CtNat32 RadiosityTest::get_nat(CtControl id) {
  CtData d;
  EXPECT_EQ(CvControlGet(id, &d), 0u) << std::hex << id;
  return d.value.n32;
}

float RadiosityTest::get_float(CtControl id) {
  CtData d;
  EXPECT_EQ(CvControlGet(id, &d), 0u) << std::hex << id;
  return d.value.f32;
}

void RadiosityTest::fix_counts(CtNat32 patches, CtNat32 sources, CtNat32 elements) {
  set_nat(CV_CONTROL_RADIOS_NUM_PATCHES, patches);
  set_nat(CV_CONTROL_RADIOS_NUM_SOURCES, sources);
  set_nat(CV_CONTROL_RADIOS_INIT_ELEMENTS, elements);
}

// Takes the first match in list order. Where walls of a room meet at a corner, that is the vertex
// of whichever wall comes first.
CtColour RadiosityTest::colour_at(V3 p) {
  CtPref solution = CvRadiosityGetSolution();
  if (!solution) {
    ADD_FAILURE() << "no solution";
    return {0, 0, 0};
  }
  CtPref r = solution;
  do {
    // The list is circular and solution is its last reference, so stepping first visits the head
    // first and solution at the end.
    r = r->next;
    CtPrim prim = CvPrimitiveReferenceGetPrim(r);
    CtData d;
    // A nonzero status means there are no vertices to read. The continue jumps to the loop's
    // condition, so the walk still ends at solution.
    if (CvPrimitiveGetProperty(prim, CV_PROP_PRIM_VERTS, &d)) continue;
    // The property's value points to the handle, not to the vertex itself, hence the extra
    // dereference.
    CtVert first = *(CtVert *)d.value.ptr;
    for (CtVert v = first; v;) {
      CvVertexGetProperty(prim, v, CV_PROP_VERT_WORLD, &d);
      const float *w = (const float *)d.value.ptr;
      if (std::fabs(w[0] - p.x) < 1e-5f && std::fabs(w[1] - p.y) < 1e-5f &&
          std::fabs(w[2] - p.z) < 1e-5f) {
        CvVertexGetProperty(prim, v, CV_PROP_VERT_COLOUR, &d);
        const float *c = (const float *)d.value.ptr;
        return {c[0], c[1], c[2]};
      }
      CvVertexGetProperty(prim, v, CV_PROP_VERT_NEXT, &d);
      v = *(CtVert *)d.value.ptr;
      // Ends a circular vertex list; one that ends in null is stopped by the loop's condition.
      if (v == first) break;
    }
  } while (r != solution);
  ADD_FAILURE() << "no vertex at " << p.x << " " << p.y << " " << p.z;
  return {0, 0, 0};
}

std::vector<CtInt32> RadiosityTest::radiosity_numbers() {
  std::vector<CtInt32> out;
  for (const rtest::Posted &p : posted())
    if (p.module == CV_MODULE_RADIOSITY) out.push_back(p.number);
  return out;
}

} // namespace radtest
