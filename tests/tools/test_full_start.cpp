// The kernel's full start and stop, and the application hooks.
#include <cstdio>
#include <string>
#include <vector>

#include "full_start_fixture.h"
#include "in_start.h"
#include "mm_alloc.h"

namespace {

using cvtest::FullStartTest;
using cvtest::ScopedEnv;

// Checks which modules the full start brings up and in what order, how environment variables steer
// its diagnostics, that a stop gives back the memory in use, and that application hooks can be
// replaced and restored. started_names reads the running modules back from the kernel, and
// formatted_notice provokes one diagnostic so that a test can see whether it carries a text or
// just a number. The memory tests call in_kernel_start and in_kernel_stop directly and compare
// mm_blocks_in_use around them.
std::vector<std::string> started_names() {
  std::vector<CtNat32> ids(CvModuleGetList(nullptr, 0));
  CvModuleGetList(ids.data(), (CtNat32)ids.size());
  std::vector<std::string> names;
  for (CtNat32 id : ids) names.push_back(CvModuleGetName(id));
  return names;
}

TEST_F(FullStartTest, StartsTheBuiltModulesInTheFullOrder) {
  const std::vector<std::string> order = {
      "cvdriver", "cvdrvwin", "cvview",   "cvgeom",  "cvxform",  "cvpoly",
      "cvshader", "cvrenray", "cvrenwir", "cvshstd", "cvshadv",  "cvshrad",
      "cvrenstd", "cvrenadv", "cvinterp", "cvgeops", "cvrenhid", "cvdrvcvi",
      "cvdrvbmp", "cvdrvtga", "cvdrvtif", "cvdrvps", "cvdrvdum", "cvcompat",
      "cvharn",   "cvsurf",   "cvfacet",  "cvimp",   "cvpatch",  "cvradios",
      "cvnc",     "cvselect", "cvtree",   "cvrt",    "cvmultip", "cvgeoout"};
  CtNat32 count = 0;
  const InModule *table = in_start_modules(&count);
  // Asserted, not expected, because the loop below indexes order with k up to count.
  ASSERT_EQ(count, order.size());
  // These two are listed ahead of the table's modules and have no entry in it.
  std::vector<std::string> expected = {"cvsystem", "cvmemman"};
  for (CtNat32 k = 0; k < count; k++) {
    EXPECT_EQ(table[k].name, order[k]);
    // An entry without a query keeps its place in the table but starts no module, so its name is
    // checked above and left out here.
    if (table[k].query) expected.push_back(table[k].name);
  }
  ASSERT_EQ(full_start(), 0u);
  EXPECT_EQ(started_names(), expected);
  CtNat32 registrations = 0;
  in_start_registrations(&registrations);
  EXPECT_EQ(registrations, 33u);
}

// The diagnostics of one posted notice, as the kernel formats them.
std::string formatted_notice() {
  std::string path = cvtest::tmp_path("full_start_notice.txt");
  FILE *f = fopen(path.c_str(), "w");
  CtData value;
  CvDataSetGenericPtr(&value, f);
  EXPECT_EQ(CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &value), 0u);
  CvModuleIsInitialised(18, CV_TRUE); // no module has id 18: debug 481 with "?" and the id
  // The kernel lets go of the stream before fclose, so no later diagnostic is written to a closed
  // file. Reading waits until after fclose, which flushes the buffered text.
  CvDataSetGenericPtr(&value, nullptr);
  CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &value);
  fclose(f);
  return cvtest::read_file(path);
}

TEST_F(FullStartTest, MessagesFileFromCvDirGivesTexts) {
  ASSERT_NE(getenv("CV_DIR"), nullptr);
  ASSERT_EQ(full_start(), 0u);
  CtData value;
  ASSERT_EQ(CvControlGet(CV_CONTROL_MESSAGES_FILE, &value), 0u);
  EXPECT_NE(value.value.ptr, nullptr);
  std::string text = formatted_notice();
  // This phrase marks the numeric form used when there is no messages file; its absence, with the
  // number padded to 0481, shows that a text was found.
  EXPECT_EQ(text.find("diagnostic code"), std::string::npos) << text;
  EXPECT_NE(text.find("0481"), std::string::npos) << text;
}

TEST_F(FullStartTest, WithoutCvDirDiagnosticsAreNumeric) {
  // A null value clears the variable. The scope has to open before full_start, which is when the
  // variable takes effect.
  ScopedEnv dir("CV_DIR", nullptr);
  ASSERT_EQ(full_start(), 0u);
  EXPECT_NE(formatted_notice().find("diagnostic code 481"), std::string::npos);
}

TEST_F(FullStartTest, MissingMessagesFileIsReportedAndNotUsed) {
  ScopedEnv dir("CV_DIR", cvtest::tmp_path("no-such-folder").c_str());
  ASSERT_EQ(full_start(), 0u);
  // The recorder is in place before the start, so the report of the missing file is the first
  // number it holds.
  EXPECT_EQ(cvtest::numbers().front(), 362);
  CtData value;
  ASSERT_EQ(CvControlGet(CV_CONTROL_MESSAGES_FILE, &value), 0u);
  EXPECT_EQ(value.value.ptr, nullptr);
}

TEST_F(FullStartTest, DebugLevelFromTheEnvironmentStillReadsZero) {
  ScopedEnv debug("CV_DEBUG", "3");
  ASSERT_EQ(full_start(), 0u);
  CtData value;
  ASSERT_EQ(CvControlGet(CV_CONTROL_DEBUG, &value), 0u);
  EXPECT_EQ(CvDataGetNat32(&value), 0u);
}

TEST_F(FullStartTest, RepeatedStartsAndStopsLeakNothing) {
  ASSERT_EQ(in_kernel_start(), 0u);
  ASSERT_EQ(in_kernel_stop(), 0u);
  // The baseline is taken after one complete cycle, so the loop measures just what further cycles
  // add.
  size_t before = mm_blocks_in_use();
  for (int k = 0; k < 100; k++) {
    ASSERT_EQ(in_kernel_start(), 0u);
    ASSERT_EQ(in_kernel_stop(), 0u);
  }
  EXPECT_EQ(mm_blocks_in_use(), before);
  // Equality alone would accept a remainder that the first cycle left and later ones did not
  // increase; zero rules that out.
  EXPECT_EQ(before, 0u);
}

// What a program makes and never destroys goes back at the stop: shaders
// (lights in the light list, a copy, those a material holds), patches of
// every class with trimming curves of both kinds, an image and its texture,
// and a view.
TEST_F(FullStartTest, AStopFreesWhatAProgramLeftAlive) {
  ASSERT_EQ(in_kernel_start(), 0u);
  ASSERT_EQ(in_kernel_stop(), 0u);
  const size_t before = mm_blocks_in_use();
  ASSERT_EQ(in_kernel_start(), 0u);

  CtView view = CvViewCreate();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(CvViewSet(view), 0u);
  CtShader lamp = CvShaderCreate(CV_SHADER_CLASS_LIGHT, (CtString) "point");
  CtShader spot = CvShaderCreate(CV_SHADER_CLASS_LIGHT, (CtString) "spot");
  ASSERT_NE(lamp, nullptr);
  ASSERT_NE(spot, nullptr);
  CtShader lights[] = {lamp, spot};
  EXPECT_EQ(CvLightListSet(CvShaderListCreate(2, lights)), 0u);
  CtShader marble = CvShaderCreate(CV_SHADER_CLASS_COLOUR, (CtString) "marble");
  ASSERT_NE(marble, nullptr);
  // The copy's handle is dropped at once, so the test has no way to destroy it later.
  EXPECT_NE(CvShaderCopy(marble), nullptr);
  CtMaterial material = CvMaterialCreate();
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(
      CvMaterialSetShaderByPrototype(material, CV_SHADER_CLASS_REFLECTANCE, (CtString) "plastic"),
      0u);
  EXPECT_EQ(CvMaterialSetShader(material, marble), 0u);

  // The pixels stay the test's own: 4 x 4 texels of 3 bytes, 48 in all, with rows of 12. The
  // vector outlives the stop below, so image->pixels is valid throughout.
  std::vector<CtNat8> texels(4 * 4 * 3, 128);
  CtImage image = CvImageCreate();
  ASSERT_NE(image, nullptr);
  image->width = image->height = 4;
  image->bits_per_pixel = 24;
  image->stride = 4 * 3;
  image->pixels = texels.data();
  EXPECT_NE(CvTextureCreate(image, 3), nullptr);
  CtImage faces[6] = {image, image, image, image, image, image};
  EXPECT_NE(CvEnvironmentCreateCube(faces), nullptr);

  const CtDouble square[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  const CtDouble strip[] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0};
  CtDouble cubic[48];
  // A 4 x 4 grid of control points, x running fastest and z = 0.1xy. For k = 6 the point is (2, 1,
  // 0.2).
  for (int k = 0; k < 16; k++) {
    cubic[3 * k] = k % 4;
    cubic[3 * k + 1] = k / 4;
    cubic[3 * k + 2] = (k % 4) * (k / 4) * 0.1;
  }
  // Two control points of order 2 need 2 + 2 = 4 knots, so one array serves both directions of the
  // B-spline patch.
  const CtDouble knots[] = {0, 0, 1, 1};
  CtPrim patches[] = {
      CvPrimitiveCreateBiLinearPatch(CV_FALSE, square),
      CvPrimitiveCreateBiLinearMesh(CV_FALSE, 3, CV_FALSE, 2, CV_FALSE, strip),
      CvPrimitiveCreateBiCubicPatch(CV_FALSE, cubic),
      CvPrimitiveCreateBezierPatch(CV_FALSE, 2, 2, square),
      CvPrimitiveCreateBSplinePatch(CV_FALSE, 2, 2, knots, 0, 1, 2, 2, knots, 0, 1, square),
  };
  for (CtPrim p : patches) ASSERT_NE(p, nullptr);
  const CtNat32 corners[] = {4};
  // The fourth point repeats the first, which closes the loop into a triangle inside the unit
  // square.
  const CtDouble loop[] = {0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.1};
  EXPECT_EQ(CvPrimitiveLinearTrimming(patches[0], 1, corners, loop), 0u);
  const CtNat32 curves[] = {1}, n[] = {4}, k[] = {2};
  // The same four points as a curve of order 2 take 4 + 2 = 6 knots, and the curve runs from 0 to
  // 3, the range given by t0 and t1.
  const CtDouble edge_knots[] = {0, 0, 1, 2, 3, 3}, t0[] = {0}, t1[] = {3};
  EXPECT_EQ(
      CvPrimitiveBSplineTrimming(patches[3], CV_FALSE, 1, curves, n, k, edge_knots, t0, t1, loop),
      0u);
  const CtDouble centre[] = {0, 0, 0};
  CtPrim ball = CvPrimitiveCreateSphere(centre, 1);
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(CvPrimitiveSetMaterial(ball, material), 0u);
  // Only the ball enters the scene list. The patches are held by nothing but this test's local
  // handles, so the stop has to find them without the scene.
  CtPrim scene[] = {ball};
  EXPECT_EQ(CvPrimitiveListSet(CvPrimitiveListCreate(1, scene)), 0u);
  EXPECT_EQ(CvLightCreateShadow(spot), 0u);

  ASSERT_EQ(in_kernel_stop(), 0u);
  EXPECT_EQ(mm_blocks_in_use(), before);
}

// Only the system and the memory manager are brought up here, without in_kernel_start, so the stop
// meets a kernel where the rest of the full start never ran. It must still answer 0 and leave no
// module listed.
TEST_F(FullStartTest, StopAfterTheShortStartClosesNoStream) {
  ASSERT_EQ(ss_system_open(), 0u);
  ASSERT_EQ(ss_module_register(mm_module_query), 0u);
  ASSERT_EQ(ss_modules_initialise(), 0u);
  EXPECT_EQ(in_kernel_stop(), 0u);
  EXPECT_EQ(CvModuleGetList(nullptr, 0), 0u);
}

CtInt32 g_pairs = 0;
// Adding both arguments shows that the values arrive, not just the call: one pair(2, 3) takes the
// sum from 0 to 5.
void count_pair(CtInt32 a, CtInt32 b) { g_pairs += a + b; }
CtInt32 stop_now(void) { return 1; }

TEST(ApplicationHooks, SuppliedQueryCarriesOnAndOneSetterInstalls) {
  CtApplicationHooks hooks;
  ASSERT_EQ(CvApplicationHooksGet(&hooks), 0u);
  EXPECT_EQ(hooks.query(), 0);
  hooks.write_block(1, 0, 0, 4, 4, 1, 0); // the supplied ones do nothing
  hooks.draw_line(0, 0, 1, 1, 1);
  hooks.flush(1);
  for (CtApplHook h : hooks.spare) h();

  // The empty braces leave every member not assigned below null.
  CtApplicationHooks mine = {};
  mine.pair = count_pair;
  mine.query = stop_now;
  ASSERT_EQ(CvApplicationHooksSet(&mine), 0u);
  // hooks still holds the supplied functions from the first read, so it is fetched again after
  // each set.
  ASSERT_EQ(CvApplicationHooksGet(&hooks), 0u);
  EXPECT_EQ(hooks.query(), 1);
  hooks.pair(2, 3);
  EXPECT_EQ(g_pairs, 5);
  EXPECT_NE(hooks.draw_line, nullptr); // unset members keep the supplied hook
  // Null puts the supplied hooks back, so stop_now and count_pair do not stay installed for later
  // tests in the process.
  ASSERT_EQ(CvApplicationHooksSet(nullptr), 0u);
  ASSERT_EQ(CvApplicationHooksGet(&hooks), 0u);
  EXPECT_EQ(hooks.query(), 0);
}

} // namespace
