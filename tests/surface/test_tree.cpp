// The tree primitive: species and directory, creation and its limits, the
// expansion into two squares, and a tree rendered over a background, its
// mask image written with the kernel's own image writer.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../render/render_fixture.h"
#include "ci_cvi.h"
#include "shading/si_compiled.h"
#include "support/test_paths.h"

namespace {

// Writes a w x h mask whose pixel (x, y) is pixel(x, y).
template <typename Fn>
void write_mask(const std::string &path, int w, int h, Fn pixel) {
  // A failed assertion here leaves write_mask only, not the test that called it.
  FILE *f = fopen(path.c_str(), "w+b");
  ASSERT_NE(f, nullptr);
  CiWriter writer{};
  ci_write_reset(&writer);
  writer.file = f;
  struct tm t {};
  // A fixed time instead of the clock keeps the written files the same from run to run.
  t.tm_year = 126;
  CiBeginArgs args{true, false, "tree", "test", &t};
  // The bounds are inclusive: a mask 4 wide runs from 0 to 3.
  uint32_t status = ci_write_begin(&writer, 0, w - 1, 0, h - 1, &args);
  // One row of three bytes a pixel, filled anew for each y. Pixel x = 1 takes bytes 3 to 5.
  std::vector<uint8_t> row(3 * (size_t)w);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      const std::array<uint8_t, 3> p = pixel(x, y);
      for (int k = 0; k < 3; k++) row[3 * (size_t)x + k] = p[k];
    }
    // Statuses are or-ed together, so an early failure is not hidden by later successes. The check
    // waits until the file is closed.
    status |= ci_write_row(&writer, row.data());
  }
  status |= ci_write_end(&writer, &t);
  ci_write_reset(&writer);
  fclose(f);
  ASSERT_EQ(status, 0u);
}

// A sky-coloured background.
struct TreeSky {
  SiInstanceHead head;
  // Reached through tree_sky_globals. The evaluate function writes the colour through this
  // pointer, so it must be bound before the shader runs.
  CtColour *Cb;
};
// Ignores position and direction: every background sample gets the same colour, which the render
// test then looks for.
void tree_sky_evaluate(void *data) { *((TreeSky *)data)->Cb = CtColour{0.2f, 0.4f, 0.6f}; }
const SiGlobalUse tree_sky_globals[] = {SI_GLOBAL_OF(TreeSky, Cb, "Cb")};
// The initialiser goes by position, so its order must follow SiCompiledShader. The same function
// fills both evaluate slots, and sizeof(TreeSky) gives the size of the instance data.
const SiCompiledShader tree_sky = {"cvh_tree_sky_background",
                                   "tree sky",
                                   CV_SHADER_CLASS_BACKGROUND,
                                   sizeof(TreeSky),
                                   SI_NO_TABLE,
                                   SI_TABLE(tree_sky_globals),
                                   CV_FALSE,
                                   tree_sky_evaluate,
                                   tree_sky_evaluate,
                                   nullptr,
                                   nullptr,
                                   nullptr};
// The render test calls cvh_tree_sky_background() before it asks for a shader by the name "tree
// sky".
SI_COMPILED_SHADER(cvh_tree_sky_background, tree_sky)

class TreeTest : public rtest::RenderTest {
 protected:
  // Modules are registered before they are initialised, and the tree directory is set last, once
  // the tree module is up to take it.
  void SetUp() override {
    RenderTest::SetUp();
    // The image-file driver reads the masks; it must not become current.
    CtData mode;
    CvDataSetBitfield(&mode, 1);
    ASSERT_EQ(CvControlSet(CV_CONTROL_DRIVER_MODE, &mode), 0u);
    for (CtEntryQuery q : {ar_module_query, ci_module_query, tr_module_query})
      ASSERT_EQ(ss_module_register(q), 0u);
    ASSERT_EQ(ss_modules_initialise(), 0u);
    dir_ = cvtest::test_tmp_dir() + "/trees";
    // Masks left by another test would let a creation succeed that is expected to find no file.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    set_directory(dir_.c_str());
  }
  // The list and the background are unset first, so the kernel holds no reference to the shader
  // when it is destroyed. sky_ stays null in tests that render nothing.
  void TearDown() override {
    CvPrimitiveListSet(nullptr);
    CvBackgroundSet(nullptr);
    if (sky_) CvShaderDestroy(sky_);
    RenderTest::TearDown();
  }
  // Returns the status instead of checking it, because one test expects a refusal.
  static CtStatus set_directory(const char *text) {
    CtData d;
    CvDataSetString(&d, (CtString)text);
    return CvControlSet(CV_CONTROL_TREE_DIRECTORY, &d);
  }
  // Reads the directory back from the kernel; a null string is answered as an empty one.
  static std::string directory() {
    CtData d;
    EXPECT_EQ(CvControlGet(CV_CONTROL_TREE_DIRECTORY, &d), 0u);
    return d.value.str ? d.value.str : "";
  }
  std::string dir_;
  CtShader sky_ = nullptr;
};

TEST_F(TreeTest, ModuleAnswersItsOwnBuildTime) {
  CtData d;
  ASSERT_EQ(tr_module_query(CV_QUERY_BUILD_TIME, &d), 0u);
  // The type is checked before the value is read as that type.
  EXPECT_EQ(CvDataGetType(&d), CV_TYPE_NAT32);
  EXPECT_EQ(CvDataGetNat32(&d), 0x31ed5dd9u); /* Wed Jul 17 21:40:41 1996 UTC */
  ASSERT_EQ(tr_module_query(CV_QUERY_NAME, &d), 0u);
  EXPECT_STREQ(CvDataGetString(&d), "cvtree");
}

TEST_F(TreeTest, DirectoryGainsItsSeparatorOnce) {
  ASSERT_EQ(set_directory("trees"), 0u);
  EXPECT_EQ(directory(), "trees/");
  ASSERT_EQ(set_directory("trees/"), 0u);
  EXPECT_EQ(directory(), "trees/");
  ASSERT_EQ(set_directory(""), 0u);
  EXPECT_EQ(directory(), "");
  // The limit applies to the text as given: MAX - 1 characters pass, and with the separator the
  // stored directory has MAX. One character more is refused, and the earlier directory must stay
  // in force.
  const std::string longest(CV_TREE_DIRECTORY_MAX - 1, 'd'), too_long(CV_TREE_DIRECTORY_MAX, 'd');
  EXPECT_EQ(set_directory(longest.c_str()), 0u);
  EXPECT_EQ(directory(), longest + "/");
  EXPECT_EQ(set_directory(too_long.c_str()), CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(directory(), longest + "/");
}

TEST_F(TreeTest, SpeciesAreBuiltInAndAddedUpToTheTableSize) {
  CtNat32 count = 0;
  CtString *names = nullptr;
  ASSERT_EQ(CvSimpleTreeGetTypes(&count, &names), 0u);
  // The built-in species take indices 0 to 8, so the first one added below gets 9.
  ASSERT_EQ(count, 9u);
  EXPECT_STREQ(names[0], "birch");
  EXPECT_STREQ(names[2], "horsechestnut");
  EXPECT_STREQ(names[8], "xmastree");
  // A known name answers its index and keeps its file.
  EXPECT_EQ(CvSimpleTreeAdd("birch", "other.cvi"), 0);
  // Only birch.cvi is written. Had the add above replaced the file name, the creation below would
  // look for other.cvi and fail.
  write_mask(dir_ + "/birch.cvi", 2, 2, [](int, int) { return std::array<uint8_t, 3>{9, 9, 9}; });
  const CtPoint at{0, 0, 0};
  CtPrim birch = CvPrimitiveCreateSimpleTree("birch", 1, 0, at); // opens trees/birch.cvi
  EXPECT_NE(birch, nullptr);
  CvPrimitiveDestroy(birch);
  // Names of exactly CV_TREE_NAME_MAX characters and of one more. The limit holds for the species
  // and for its file name alike, so each is tried in turn with the longer text.
  const std::string name79(CV_TREE_NAME_MAX, 'n'), name80(CV_TREE_NAME_MAX + 1, 'n');
  EXPECT_EQ(CvSimpleTreeAdd(name80.c_str(), "f.cvi"), -1);
  EXPECT_EQ(CvSimpleTreeAdd("long file", name80.c_str()), -1);
  EXPECT_EQ(CvSimpleTreeAdd("", "f.cvi"), -1);
  EXPECT_EQ(CvSimpleTreeAdd(name79.c_str(), name79.c_str()), 9);
  // Fills the remaining slots with s10, s11 and so on; each answer must equal the next free index.
  for (int k = 10; k < CV_TREE_SPECIES_MAX; k++)
    EXPECT_EQ(CvSimpleTreeAdd(("s" + std::to_string(k)).c_str(), "f.cvi"), k);
  EXPECT_EQ(CvSimpleTreeAdd("one more", "f.cvi"), -1);
  ASSERT_EQ(CvSimpleTreeGetTypes(&count, &names), 0u);
  // The refused adds must not have been counted.
  EXPECT_EQ(count, (CtNat32)CV_TREE_SPECIES_MAX);
}

TEST_F(TreeTest, CreationRefusesBadSizesUnknownSpeciesAndMissingMasks) {
  const CtPoint at{0, 0, 0};
  // The failure must not be remembered: the same call with a good size succeeds once the file
  // exists.
  EXPECT_EQ(CvPrimitiveCreateSimpleTree("lime", 1, 0, at), nullptr); // no lime.cvi yet
  write_mask(dir_ + "/lime.cvi", 2, 2, [](int, int) { return std::array<uint8_t, 3>{9, 9, 9}; });
  // The mask now exists, so zero and negative sizes are refused for the size alone. "oak" has a
  // good size but is no known species.
  EXPECT_EQ(CvPrimitiveCreateSimpleTree("lime", 0, 0, at), nullptr);
  EXPECT_EQ(CvPrimitiveCreateSimpleTree("lime", -2, 0, at), nullptr);
  EXPECT_EQ(CvPrimitiveCreateSimpleTree("oak", 1, 0, at), nullptr);
  CtPrim tree = CvPrimitiveCreateSimpleTree("lime", 1, 0, at); // tried again, now found
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(CvPrimitiveGetSidedness(tree));
  EXPECT_EQ(CvPrimitiveDestroy(tree), 0u);
}

// The species' material, destroyed by a program through a tree, leaves
// the species: a material made next (at the same address) is never taken
// for it, and the species makes its own anew.
TEST_F(TreeTest, ASpeciesMaterialDestroyedThroughATreeIsMadeAnew) {
  write_mask(dir_ + "/birch.cvi", 2, 2, [](int, int) { return std::array<uint8_t, 3>{9, 9, 9}; });
  CtPrim tree = CvPrimitiveCreateSimpleTree("birch", 1, 0, CtPoint{0, 0, 0});
  ASSERT_NE(tree, nullptr);
  // The tree answers the material its species made, not one set by the program.
  CtMaterial species = CvPrimitiveGetMaterial(tree);
  ASSERT_NE(species, nullptr);
  // Messages from setting up are dropped, so the final check sees only what follows the destroy.
  posted().clear();
  ASSERT_EQ(CvMaterialDestroy(species), 0u);
  CtMaterial other = CvMaterialCreate();
  ASSERT_NE(other, nullptr);
  CtPrim second = CvPrimitiveCreateSimpleTree("birch", 1, 0, CtPoint{5, 0, 0});
  ASSERT_NE(second, nullptr);
  EXPECT_NE(CvPrimitiveGetMaterial(second), other);
  EXPECT_NE(CvPrimitiveGetMaterial(second), nullptr);
  // Both trees are expanded: the first was made with the material now destroyed, the second after
  // it. Their squares must not pick up the program's material either.
  for (CtPrim t : {tree, second}) {
    CtPref parts = CvPrimitiveExpand(t, nullptr, 0);
    ASSERT_NE(parts, nullptr);
    // parts points at the last node of a circular list, so the walk starts at its next. The test
    // for the end comes after the item is used; as a loop condition it would skip the last square.
    for (CtGref n = parts->next;; n = n->next) {
      EXPECT_NE(CvPrimitiveGetMaterial((CtPrim)n->item), other);
      if (n == parts) break;
    }
    EXPECT_EQ(CvPrimitiveReferenceRelease(parts), 0u);
  }
  EXPECT_EQ(CvPrimitiveDestroy(second), 0u);
  EXPECT_EQ(CvPrimitiveDestroy(tree), 0u);
  // The species gave back only its own material: the program's lives on.
  EXPECT_EQ(CvMaterialDestroy(other), 0u);
  for (const rtest::Posted &p : posted()) EXPECT_NE(p.number, 484) << "a dead handle was read";
}

TEST_F(TreeTest, ExpandsIntoTwoCrossedSquaresScaledTurnedAndMoved) {
  write_mask(dir_ + "/beech.cvi", 2, 2, [](int, int) { return std::array<uint8_t, 3>{9, 9, 9}; });
  // Size 2, turned by 90 degrees, standing at x = 10.
  CtPrim tree = CvPrimitiveCreateSimpleTree("beech", 2, 90, CtPoint{10, 0, 0});
  ASSERT_NE(tree, nullptr);
  CtPref parts = CvPrimitiveExpand(tree, nullptr, 0);
  ASSERT_NE(parts, nullptr);
  std::vector<CtPrim> squares;
  for (CtGref n = parts->next;; n = n->next) {
    squares.push_back((CtPrim)n->item);
    if (n == parts) break;
  }
  ASSERT_EQ(squares.size(), 2u);
  // Turned by 90 degrees the first square, in x-z at angle 0, lies in y-z.
  CtBounds b[2];
  for (int k = 0; k < 2; k++) {
    EXPECT_TRUE(CvPrimitiveGetFlags(squares[k]) & CV_PRIM_FLAG_TEMPORARY);
    EXPECT_TRUE(CvPrimitiveGetSidedness(squares[k]));
    CtData d;
    ASSERT_EQ(CvPrimitiveGetProperty(squares[k], CV_PROP_PRIM_POLYS, &d), 0u);
    // The property answers a pointer to the stored handle, hence the extra dereference. The vertex
    // references below are read the same way.
    CtPoly poly = *(CtPoly *)d.value.ptr;
    ASSERT_EQ(CvPolygonGetProperty(squares[k], poly, CV_PROP_POLY_VREFS, &d), 0u);
    CtVref ring = *(CtVref *)d.value.ptr;
    // The box starts inside out, each minimum huge and each maximum hugely negative, so the first
    // vertex sets all six bounds.
    b[k] = {1e9f, -1e9f, 1e9f, -1e9f, 1e9f, -1e9f};
    for (CtVref v = ring->next;; v = v->next) {
      // World coordinates, so the tree's size, turn and position must already be in them.
      ASSERT_EQ(CvVertexGetProperty(squares[k], (CtVert)v->item, CV_PROP_VERT_WORLD, &d), 0u);
      const CtFloat *p = (const CtFloat *)d.value.ptr;
      b[k] = {std::min(b[k].xmin, p[0]), std::max(b[k].xmax, p[0]), std::min(b[k].ymin, p[1]),
              std::max(b[k].ymax, p[1]), std::min(b[k].zmin, p[2]), std::max(b[k].zmax, p[2])};
      if (v == ring) break;
    }
  }
  // At angle 0 this square spans x -1..1 and z 0..2 for size 2. Turned, its width lies along y,
  // and the move puts it flat at x = 10.
  EXPECT_NEAR(b[0].xmin, 10, 1e-5);
  EXPECT_NEAR(b[0].xmax, 10, 1e-5);
  EXPECT_NEAR(b[0].ymin, -1, 1e-5);
  EXPECT_NEAR(b[0].ymax, 1, 1e-5);
  EXPECT_NEAR(b[0].zmax, 2, 1e-5);
  // The second square stands across the first: its width now lies along x, 10 - 1 to 10 + 1, flat
  // at y = 0.
  EXPECT_NEAR(b[1].xmin, 9, 1e-5);
  EXPECT_NEAR(b[1].xmax, 11, 1e-5);
  EXPECT_NEAR(b[1].ymin, 0, 1e-5);
  EXPECT_NEAR(b[1].ymax, 0, 1e-5);
  // The squares are destroyed one by one, so the list is then destroyed with CV_FALSE, which
  // leaves its items alone. CV_TRUE would destroy them twice.
  for (CtPrim s : squares) CvPrimitiveDestroy(s);
  CvPrimitiveReferenceDestroy(parts, CV_FALSE);
  CvPrimitiveDestroy(tree);
}

TEST_F(TreeTest, BlackMaskTexelsShowTheBackground) {
  // Mask columns 0 and 1 black, 2 and 3 white.
  write_mask(dir_ + "/conifer.cvi", 4, 4, [](int x, int) {
    // Black marks the texels to cut away and white those to keep; y plays no part, so each row is
    // alike.
    const uint8_t v = x < 2 ? 0 : 255;
    return std::array<uint8_t, 3>{v, v, v};
  });
  CtPrim tree = CvPrimitiveCreateSimpleTree("conifer", 2, 0, CtPoint{0, 0, 0});
  ASSERT_NE(tree, nullptr);
  set_scene({tree});
  // Looking along +y at the first square (x -1..1, z 0..2), 16 x 16 pixels.
  ASSERT_EQ(CvViewSetResolution(nullptr, 16, 16, 1.0), 0u);
  // The eye is level with the middle of the square, 10 units away and well within the clipping
  // range of 1 to 20. The view is 2 units wide, so it just holds the square and a pixel is 2 / 16
  // = 0.125 units.
  CtPoint from{0, -10, 1}, to{0, 0, 1};
  CtVector up{0, 0, 1};
  ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_ORTHOGRAPHIC, 2.0), 0u);
  ASSERT_EQ(CvViewSetClipping(nullptr, 1.0, 20.0), 0u);
  // Must come before CvShaderCreate, which looks the shader up by its name.
  cvh_tree_sky_background();
  sky_ = CvShaderCreate(CV_SHADER_CLASS_BACKGROUND, "tree sky");
  ASSERT_EQ(CvBackgroundSet(sky_), 0u);
  CtData d;
  CvDataSetEnum(&d, CV_OUTPUT_RGBA_FLOAT_CLAMP);
  ASSERT_EQ(CvControlSet(CV_CONTROL_SCAN_OUTPUT, &d), 0u);
  // The recorder has to know the row layout before the render: 16 pixels of 4 floats make the 64
  // values checked below.
  rtest::recorded().channels = 4;
  rtest::recorded().columns = 16;
  ASSERT_EQ(render(CV_EXECUTE_REN_FULL) & CV_STATUS_FAILED, 0u);
  ASSERT_EQ(rtest::recorded().rows_float.size(), 16u);
  ASSERT_EQ(rtest::recorded().rows_float[8].size(), 16u * 4);
  // The texture runs against x: one half of the square shows the sky, the
  // other the white mask dimmed by the tree's brightness (0.7 to 1).
  const float *left = pixelf(3, 8), *right = pixelf(12, 8);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  // Decides which side is sky from the colour itself, so the test does not depend on the direction
  // of the texture.
  const bool left_sky = std::fabs(left[0] - 0.2f) < 1e-3f && std::fabs(left[2] - 0.6f) < 1e-3f;
  const float *sky = left_sky ? left : right, *leaf = left_sky ? right : left;
  EXPECT_NEAR(sky[0], 0.2f, 1e-3f);
  EXPECT_NEAR(sky[1], 0.4f, 1e-3f);
  EXPECT_NEAR(sky[2], 0.6f, 1e-3f);
  // The factor 0.999 allows for rounding at the lower limit. Red and blue must agree, as dimming a
  // white texel leaves it grey.
  EXPECT_GE(leaf[0], 0.7f * 0.999f);
  EXPECT_LE(leaf[0], 1.0f);
  EXPECT_FLOAT_EQ(leaf[0], leaf[2]);
  // The scene lets go of the tree before it is destroyed.
  CvPrimitiveListSet(nullptr);
  CvPrimitiveDestroy(tree);
}

} // namespace
