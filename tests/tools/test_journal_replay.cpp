// Scenes built through the C API with the journal on, rendered into a
// TIFF file, and the same scenes replayed from their journals by cvshell:
// the two images hold the same pixels.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cv_patch.h"
#include "cv_radiosity.h"
#include "cv_tree.h"
#include "full_start_fixture.h"

namespace cvtest {
namespace {

std::vector<uint32_t> read_tiff(const std::string &path, uint32_t *width, uint32_t *height) {
  std::vector<uint32_t> pixels;
  TIFF *t = TIFFOpen(path.c_str(), "r");
  if (!t) return pixels;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, width);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, height);
  pixels.resize((size_t)*width * *height);
  if (!TIFFReadRGBAImageOriented(t, *width, *height, pixels.data(), ORIENTATION_TOPLEFT, 0))
    pixels.clear();
  TIFFClose(t);
  return pixels;
}

void journal(CtNat32 mode) {
  CtData v;
  CvDataSetBitfield(&v, mode);
  ASSERT_EQ(CvControlSet(CV_CONTROL_JOURNALING, &v), 0u);
}

struct Coloured {
  CtPrim prim;
  CtColour colour;
};

// Renders the primitives `build` makes, each in its own matte colour, under
// a point light into a TIFF file with the journal on (`before_render`, when
// given, runs between the scene's set-up and the render, with the light);
// then replays the
// journal with cvshell into a second file and compares the two images.
// Answers the journal's text.
std::string expect_same_replay(const char *name, CtNat32 width, CtNat32 height,
                               const std::function<std::vector<Coloured>()> &build,
                               const std::function<void(CtShader)> &before_render = nullptr) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(CV_TEST_BUILD_DIR) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The image file is the process's own: the replay opens its own.
  CtDriver tif = CvDriverFindFromName("cvdrvtif");
  EXPECT_NE(tif, nullptr);
  EXPECT_EQ(CvDriverSet(tif), 0u);
  FILE *image = fopen((dir / "direct.tif").c_str(), "w+b");
  EXPECT_NE(image, nullptr);
  if (!image) return "";
  CtData v;
  CvDataSetGenericPtr(&v, image);
  EXPECT_EQ(CvControlSet(CV_CONTROL_DRIVER_FILE, &v), 0u);

  FILE *text = fopen((dir / "journal.cv").c_str(), "w");
  EXPECT_NE(text, nullptr);
  CvDataSetGenericPtr(&v, text);
  EXPECT_EQ(CvControlSet(CV_CONTROL_JOURNAL_FILE, &v), 0u);
  journal(CV_JOURNAL_TEXT);

  CtView view = CvViewCreate();
  EXPECT_EQ(CvViewSet(view), 0u);
  EXPECT_EQ(CvViewSetResolution(view, width, height, 1.0), 0u);
  CtPoint from{1, 2, 10}, to{0, 0, 0};
  CtVector up{0, 1, 0};
  EXPECT_EQ(CvViewSetPinhole(view, &from, &to, &up, CV_PROJ_PERSPECTIVE, 30), 0u);
  EXPECT_EQ(CvViewSetClipping(view, 1, 30), 0u);

  std::vector<Coloured> scene = build();
  std::vector<CtPrim> prims;
  std::vector<CtMaterial> materials;
  for (const Coloured &c : scene) {
    EXPECT_NE(c.prim, nullptr) << prims.size();
    CtMaterial m = CvMaterialCreate();
    EXPECT_EQ(CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_REFLECTANCE, "matte"), 0u);
    EXPECT_EQ(CvMaterialSetColour(m, c.colour), 0u);
    EXPECT_EQ(CvPrimitiveSetMaterial(c.prim, m), 0u);
    prims.push_back(c.prim);
    materials.push_back(m);
  }
  CtPref list = CvPrimitiveListCreate((CtNat32)prims.size(), prims.data());
  EXPECT_EQ(CvPrimitiveListSet(list), 0u);
  CtShader lamp = CvShaderCreate(CV_SHADER_CLASS_LIGHT, "point");
  EXPECT_NE(lamp, nullptr);
  CtPoint location{-3, 4, 8};
  CvDataSetPoint(&v, &location);
  EXPECT_EQ(CvShaderSetArg(lamp, "location", &v), 0u);
  CtSref lights = CvShaderListCreate(1, &lamp);
  EXPECT_EQ(CvLightListSet(lights), 0u);
  if (before_render) before_render(lamp);
  EXPECT_EQ(CvExecute(CV_EXECUTE_REN_FULL), 0u);
  journal(CV_JOURNAL_OFF);
  fclose(text);
  fclose(image);
  CvShaderReferenceDestroy(lights, CV_TRUE);
  CvPrimitiveReferenceDestroy(list, CV_TRUE);
  for (CtMaterial m : materials) CvMaterialDestroy(m);

  std::ifstream in(dir / "journal.cv");
  std::stringstream journalled;
  journalled << in.rdbuf();

  // The replay: the driver and its file, then the journal as it is; at
  // the end what the journal made goes back, by the names it gave.
  std::ostringstream cleanup;
  std::istringstream lines(journalled.str());
  for (std::string line; std::getline(lines, line);) {
    std::string made = line.substr(0, line.find(' '));
    if (line.find("= CvMaterialCreate") != std::string::npos)
      cleanup << "CvMaterialDestroy " << made << "\n";
    else if (line.find("= CvShaderListCreate") != std::string::npos)
      cleanup << "CvShaderReferenceDestroy " << made << " TRUE\n";
    else if (line.find("= CvPrimitiveListCreate") != std::string::npos)
      cleanup << "CvPrimitiveReferenceDestroy " << made << " TRUE\n";
  }
  std::ofstream(dir / "replay.cv") << "CvDriverSet cvdrvtif\n"
                                   << "image = CvFileOpen \"replayed.tif\" CV_FILE_WRITE\n"
                                   << "RDV = CvDataCreate\n"
                                   << "CvDataSetGenericPtr RDV image\n"
                                   << "CvControlSet CV_CONTROL_DRIVER_FILE RDV\n"
                                   << "source_on TRUE \"journal.cv\"\n"
                                   << "CvFileClose image\n"
                                   << cleanup.str();
  std::string command = "cd '" + dir.string() + "' && '" CVSHELL "' replay.cv > out.txt 2> err.txt";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  // Every statement of the journal is read and bound: nothing is posted
  // but the news of the kernel's start and stop and of the textures and
  // environment cubes it builds, which the program saw too.
  static const char *const news[] = {
      "0203: ", "0234: ", "0259: ", "0532: ", "0533: ", "0535: ", "0536: ", "0538: ", "0539: "};
  std::ifstream err(dir / "err.txt");
  std::string posted;
  for (std::string line; std::getline(err, line);)
    if (std::none_of(std::begin(news), std::end(news),
                     [&](const char *n) { return line.rfind(n, 0) == 0; }))
      posted += line + "\n";
  EXPECT_EQ(posted, "") << name;

  uint32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  std::vector<uint32_t> direct = read_tiff((dir / "direct.tif").string(), &w1, &h1);
  std::vector<uint32_t> replayed = read_tiff((dir / "replayed.tif").string(), &w2, &h2);
  EXPECT_EQ(w1, width);
  EXPECT_EQ(h1, height);
  EXPECT_EQ(w2, w1);
  EXPECT_EQ(h2, h1);
  size_t lit = 0;
  for (uint32_t p : direct) lit += (p & 0xffffffu) != 0;
  EXPECT_GT(lit, 100u); // the scene is there to compare
  EXPECT_TRUE(direct == replayed);
  return journalled.str();
}

TEST_F(FullStartTest, AJournalReplaysTheSameImage) {
  ASSERT_EQ(full_start(), 0u);
  std::string journalled = expect_same_replay("journal_replay", 48, 32, [] {
    const CtDouble centre[3] = {0, 0, 0}, base[3] = {1.5, -1, 0}, top[3] = {1.5, 1, 0};
    // A square behind, as a mesh of two triangles.
    CtNat32 loops[2] = {3, 3}, indices[6] = {0, 1, 2, 0, 2, 3};
    CtProp world = CV_PROP_VERT_WORLD;
    CtFloat corners[12] = {-3, -3, -2, 3, -3, -2, 3, 3, -2, -3, 3, -2};
    CtData data[1];
    data[0].type = CV_TYPE_FLOAT_PTR;
    data[0].value.ptr = corners;
    return std::vector<Coloured>{
        {CvPrimitiveCreateSphere(centre, 1.2), {1, 0.2f, 0.1f}},
        {CvPrimitiveCreateCylinder(base, top, 0.3), {0.1f, 0.8f, 0.3f}},
        {CvPrimitiveCreateMesh(2, nullptr, loops, indices, 1, &world, data), {0.5f, 0.5f, 0.5f}}};
  });
  EXPECT_NE(journalled.find("CvPrimitiveCreateSphere"), std::string::npos);
  EXPECT_NE(journalled.find("CvPrimitiveCreateMesh 2 [ ] [ 3 3 ] [ 0 1 2 0 2 3 ] 1 ["),
            std::string::npos)
      << journalled;
  EXPECT_NE(journalled.find("CvExecute 2097154"), std::string::npos);
}

// Control points of an nu x nv sheet from `corner`, spaced dx and dy,
// lifted by bump(i, j); with `rational` each with its weight 1.
std::vector<CtDouble> sheet(CtNat32 nu, CtNat32 nv, const CtDouble corner[3], CtDouble dx,
                            CtDouble dy, bool rational,
                            const std::function<CtDouble(int, int)> &bump) {
  std::vector<CtDouble> p;
  for (CtNat32 j = 0; j < nv; j++)
    for (CtNat32 i = 0; i < nu; i++) {
      p.insert(p.end(), {corner[0] + dx * i, corner[1] + dy * j, corner[2] + bump(i, j)});
      if (rational) p.push_back(1);
    }
  return p;
}

// Patches of every kind, trimmed by both trimming calls and by a loop of
// face edges made one by one, with bases set on a bi-cubic patch.
std::vector<Coloured> patch_scene() {
  auto flat = [](int, int) { return 0.0; };
  auto wave = [](int i, int j) { return 0.4 * std::sin(0.9 * i) * std::cos(0.7 * j); };
  // A wall behind with a square hole on the right (clockwise: a hole).
  const CtDouble wall_corner[3] = {-3.5, -3, -2};
  const std::vector<CtDouble> wall = sheet(3, 2, wall_corner, 3.5, 6, false, flat);
  CtPrim back = CvPrimitiveCreateBiLinearMesh(CV_FALSE, 3, CV_FALSE, 2, CV_FALSE, wall.data());
  const CtNat32 counts[] = {5, 1};
  const CtDouble hole[] = {0.7, 0.45, 0.7, 0.65, 0.85, 0.65, 0.85, 0.45, 0.7, 0.45, 0.5, 0.5};
  EXPECT_EQ(CvPrimitiveLinearTrimming(back, 2, counts, hole), 0u);

  // A B-spline sheet with a round hole: a rational quadratic circle.
  const CtDouble sheet_corner[3] = {-2.6, -1.6, 0};
  const CtDouble ku[] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, kv[] = {0, 0, 0, 1, 2, 3, 3, 3};
  const std::vector<CtDouble> bs = sheet(6, 5, sheet_corner, 0.4, 0.5, false, wave);
  CtPrim bspline =
      CvPrimitiveCreateBSplinePatch(CV_FALSE, 6, 4, ku, 0, 3, 5, 3, kv, 0, 3, bs.data());
  const double c[2] = {1.3, 1.5}, r = 0.7, s = std::sqrt(0.5);
  const double round[9][2] = {{1, 0},  {1, -1}, {0, -1}, {-1, -1}, {-1, 0},
                              {-1, 1}, {0, 1},  {1, 1},  {1, 0}};
  std::vector<CtDouble> circle;
  for (int k = 0; k < 9; k++) {
    const double w = k % 2 ? s : 1;
    circle.insert(circle.end(), {w * (c[0] + r * round[k][0]), w * (c[1] + r * round[k][1]), w});
  }
  const CtNat32 curves[] = {1}, n[] = {9}, k[] = {3};
  const CtDouble knots[] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
  const CtDouble t0[] = {0}, t1[] = {1};
  EXPECT_EQ(
      CvPrimitiveBSplineTrimming(bspline, CV_TRUE, 1, curves, n, k, knots, t0, t1, circle.data()),
      0u);

  // A rational Bezier patch with a triangular hole of linear face edges.
  const CtDouble bezier_corner[3] = {0.2, -1.8, 0.3};
  const std::vector<CtDouble> bz = sheet(3, 3, bezier_corner, 0.9, 0.7, true, wave);
  CtPrim bezier = CvPrimitiveCreateBezierPatch(CV_TRUE, 3, 3, bz.data());
  const CtDouble t[] = {0, 1, 2, 3};
  const CtDouble triangle[] = {0.3, 0.3, 0.5, 0.7, 0.7, 0.3, 0.3, 0.3};
  CtFaceEdge edge = CvFaceEdgeCreateLinear(4, t, triangle);
  EXPECT_NE(edge, nullptr);
  CtFaceLoop loop = nullptr;
  EXPECT_EQ(CvFaceLoopAddFaceEdge(&loop, edge), 0u);
  EXPECT_EQ(CvPrimitiveAddFaceLoop(bezier, loop), 0u);

  // A bi-cubic patch through its points (Catmull-Rom bases), a bi-cubic
  // mesh and a rational bi-linear patch.
  const CtDouble cubic_corner[3] = {0.4, 0.2, 0}, mesh_corner[3] = {-2.4, 0.8, -0.5};
  const std::vector<CtDouble> bc = sheet(4, 4, cubic_corner, 0.6, 0.5, false, wave);
  CtPrim bicubic = CvPrimitiveCreateBiCubicPatch(CV_FALSE, bc.data());
  CtMatrix basis;
  EXPECT_EQ(CvGetStandardCubicBasis(CV_PATCH_BASIS_CATMULL_ROM, basis), 0u);
  EXPECT_EQ(CvPrimitiveSetBases(bicubic, basis, basis), 0u);
  const std::vector<CtDouble> bm = sheet(7, 4, mesh_corner, 0.3, 0.3, false, wave);
  CtPrim mesh = CvPrimitiveCreateBiCubicMesh(CV_FALSE, 7, 3, CV_FALSE, 4, 1, CV_FALSE, bm.data());
  const CtDouble quad[] = {1.8, 1.2, 0.5, 1, 2.6, 1.2, 0, 1, 1.8, 2.0, 0.5, 1, 2.6, 2.0, 0.5, 1};
  CtPrim bilinear = CvPrimitiveCreateBiLinearPatch(CV_TRUE, quad);

  return {{back, {0.6f, 0.6f, 0.6f}}, {bspline, {1, 0.2f, 0.1f}}, {bezier, {0.1f, 0.8f, 0.3f}},
          {bicubic, {0.2f, 0.3f, 1}}, {mesh, {0.9f, 0.8f, 0.2f}}, {bilinear, {0.8f, 0.3f, 0.9f}}};
}

TEST_F(FullStartTest, APatchSceneReplaysTheSameImage) {
  ASSERT_EQ(full_start(), 0u);
  std::string journalled = expect_same_replay("journal_replay_patches", 64, 48, patch_scene);
  for (const char *call :
       {"= CvPrimitiveCreateBiLinearMesh", "= CvPrimitiveCreateBSplinePatch",
        "= CvPrimitiveCreateBezierPatch", "= CvPrimitiveCreateBiCubicPatch",
        "= CvPrimitiveCreateBiCubicMesh", "= CvPrimitiveCreateBiLinearPatch",
        "CvPrimitiveLinearTrimming", "CvPrimitiveBSplineTrimming", "= CvFaceEdgeCreateLinear",
        "= JournalFaceLoopAddFaceEdge NULL", "CvPrimitiveAddFaceLoop", "CvPrimitiveSetBases"})
    EXPECT_NE(journalled.find(call), std::string::npos) << call;
}

// A sheet of 250 x 200 cells, each cut into two triangles: 100 000
// triangles in one mesh, whose lists are far longer than any line.
TEST_F(FullStartTest, ALargeMeshReplaysTheSameImage) {
  ASSERT_EQ(full_start(), 0u);
  constexpr CtNat32 nu = 250, nv = 200, triangles = 2 * nu * nv;
  std::string journalled = expect_same_replay("journal_replay_large_mesh", 64, 48, [] {
    std::vector<CtFloat> points;
    for (CtNat32 j = 0; j <= nv; j++)
      for (CtNat32 i = 0; i <= nu; i++) {
        const double x = -3.5 + 7.0 * i / nu, y = -3 + 6.0 * j / nv;
        points.insert(points.end(), {(CtFloat)x, (CtFloat)y,
                                     (CtFloat)(-1 + 0.6 * std::sin(2 * x) * std::cos(1.5 * y))});
      }
    std::vector<CtNat32> loops(triangles, 3), indices;
    for (CtNat32 j = 0; j < nv; j++)
      for (CtNat32 i = 0; i < nu; i++) {
        const CtNat32 a = j * (nu + 1) + i, b = a + 1, c = a + nu + 1, d = c + 1;
        indices.insert(indices.end(), {a, b, d, a, d, c});
      }
    CtProp world = CV_PROP_VERT_WORLD;
    CtData data[1];
    data[0].type = CV_TYPE_FLOAT_PTR;
    data[0].value.ptr = points.data();
    return std::vector<Coloured>{
        {CvPrimitiveCreateMesh(triangles, nullptr, loops.data(), indices.data(), 1, &world, data),
         {0.3f, 0.6f, 0.9f}}};
  });
  EXPECT_NE(journalled.find("CvPrimitiveCreateMesh 100000 [ ] [ 3 3 3 "), std::string::npos);
}

// A room lit by a point light, solved for radiosity and rendered from the
// solution fetched by `fetch`: the journal holds the fetch as one call, not
// the calls the solver makes inside it, and replays to the same picture.
std::string expect_same_radiosity_replay(const char *name, CtPref (*fetch)()) {
  auto quad = [](std::initializer_list<CtFloat> corners) {
    std::vector<CtFloat> p(corners);
    CtProp world = CV_PROP_VERT_WORLD;
    CtData data[1];
    data[0].type = CV_TYPE_FLOAT_PTR;
    data[0].value.ptr = p.data();
    return CvPrimitiveCreatePolygon(4, 1, &world, data);
  };
  std::string journalled = expect_same_replay(
      name, 64, 48,
      [&] {
        return std::vector<Coloured>{
            {quad({-4, -2, 3, 4, -2, 3, 4, -2, -4, -4, -2, -4}), {0.8f, 0.8f, 0.8f}},
            {quad({-4, -2, -4, 4, -2, -4, 4, 4, -4, -4, 4, -4}), {0.9f, 0.3f, 0.2f}},
            {quad({-4, -2, 3, -4, -2, -4, -4, 4, -4, -4, 4, 3}), {0.2f, 0.4f, 0.9f}}};
      },
      [fetch](CtShader lamp) {
        CtData v;
        const CtColour power{2000, 2000, 2000};
        CvDataSetColour(&v, &power);
        EXPECT_EQ(CvShaderSetArg(lamp, "power", &v), 0u);
        CvDataSetNat32(&v, 5);
        EXPECT_EQ(CvControlSet(CV_CONTROL_RAD_ITERATIONS, &v), 0u);
        EXPECT_EQ(CvExecute(CV_EXECUTE_RAD_SIMULATE_ITERATE), 0u);
        CtPref solution = fetch();
        EXPECT_NE(solution, nullptr);
        EXPECT_EQ(CvPrimitiveListSet(solution), 0u);
      });
  EXPECT_EQ(journalled.find("CvPrimitiveSetProperty"), std::string::npos) << journalled;
  EXPECT_EQ(journalled.find("\"ambient\""), std::string::npos) << journalled;
  return journalled;
}

TEST_F(FullStartTest, ARadiositySessionReplaysTheSameImage) {
  ASSERT_EQ(full_start(), 0u);
  const std::string journalled =
      expect_same_radiosity_replay("journal_replay_radiosity", CvRadiosityGetSolution);
  EXPECT_NE(journalled.find("= CvRadiosityGetSolution \n"), std::string::npos) << journalled;
}

// The list without the ambient term: the same picture, one call too.
TEST_F(FullStartTest, ARadiositySolutionListReplaysTheSameImage) {
  ASSERT_EQ(full_start(), 0u);
  const std::string journalled =
      expect_same_radiosity_replay("journal_replay_radiosity_list", CvRadiosityGetSolutionList);
  EXPECT_NE(journalled.find("= CvRadiosityGetSolutionList \n"), std::string::npos) << journalled;
}

// A polygon of CtFloat corners (x, y, z each).
CtPrim polygon(std::vector<CtFloat> corners) {
  CtProp world = CV_PROP_VERT_WORLD;
  CtData data[1];
  data[0].type = CV_TYPE_FLOAT_PTR;
  data[0].value.ptr = corners.data();
  return CvPrimitiveCreatePolygon((CtNat32)corners.size() / 3, 1, &world, data);
}

// A concave polygon (an arrow) and a mesh of a quad and a pentagon.
std::vector<Coloured> polygon_scene() {
  CtPrim arrow = polygon({-3, -1, -1, 0, -2.5f, -1, 3, -1, -1, 0, 2.5f, -1.5f, 0, 0.5f, -1});
  CtNat32 loops[2] = {1, 1}, nverts[2] = {4, 5}, indices[9] = {0, 1, 2, 3, 1, 4, 5, 6, 2};
  CtFloat corners[21] = {-3.5f, -3, -2, 0,  -3.2f, -2, 0.5f,  3,    -2,   -3, 3,
                         -2.5f, 3,  -3, -2, 3.5f,  0,  -2.2f, 2.5f, 3.2f, -2};
  CtProp world = CV_PROP_VERT_WORLD;
  CtData data[1];
  data[0].type = CV_TYPE_FLOAT_PTR;
  data[0].value.ptr = corners;
  CtPrim mesh = CvPrimitiveCreateMesh(2, loops, nverts, indices, 1, &world, data);
  return {{arrow, {1, 0.3f, 0.1f}}, {mesh, {0.3f, 0.6f, 0.9f}}};
}

// Polygons cut into triangles: the journal holds each cut as one call,
// not the polygons and vertex references it makes, and replays to the
// same picture.
TEST_F(FullStartTest, TriangulatedPolygonsReplayTheSameImage) {
  ASSERT_EQ(full_start(), 0u);
  const std::string journalled = expect_same_replay("journal_replay_triangulate", 64, 48, [] {
    std::vector<Coloured> scene = polygon_scene();
    for (const Coloured &c : scene)
      EXPECT_EQ(CvPrimitiveTriangulate(c.prim, CV_TRIANGULATE_SIMPLE), 0u);
    return scene;
  });
  size_t cuts = 0;
  for (size_t at = journalled.find("CvPrimitiveTriangulate "); at != std::string::npos;
       at = journalled.find("CvPrimitiveTriangulate ", at + 1))
    cuts++;
  EXPECT_EQ(cuts, 2u) << journalled;
  for (const char *inside :
       {"CvVertexReferenceCreate", "CvPrimitiveSetContents", "CvPrimitiveSetProperty", "CvPolygon"})
    EXPECT_EQ(journalled.find(inside), std::string::npos) << inside << journalled;
}

// Calls that make or change the scene through other public calls, each
// made between the scene's set-up and its render: the journal holds the
// call itself, and the session replays to the same picture.
TEST_F(FullStartTest, CallsWorkingThroughOthersReplayTheSameImage) {
  ASSERT_EQ(full_start(), 0u);
  struct Case {
    const char *name, *statement;
    std::function<void(CtShader)> call;
  } cases[] = {
      {"journal_replay_pick", "= CvPrimitivePick 32 24 \n",
       [](CtShader) { EXPECT_NE(CvPrimitivePick(32, 24), nullptr); }},
      {"journal_replay_vertex_shading", "= CvApplyVertexShading 0.5 \n",
       [](CtShader) { EXPECT_NE(CvApplyVertexShading(0.5), nullptr); }},
      {"journal_replay_environment_cube", "= CvEnvironmentRenderCube 8 [ 0 0 1 ] \n",
       [](CtShader) {
         const CtPoint centre{0, 0, 1};
         EXPECT_NE(CvEnvironmentRenderCube(8, &centre), nullptr);
       }},
  };
  for (const Case &c : cases) {
    const std::string journalled = expect_same_replay(c.name, 64, 48, polygon_scene, c.call);
    EXPECT_NE(journalled.find(c.statement), std::string::npos) << c.name << journalled;
    for (const char *inside : {"CvVertexSetProperty", "CvPrimitiveSetContents",
                               "CvViewSetResolution NULL", "CvPrimitiveExpand"})
      EXPECT_EQ(journalled.find(inside), std::string::npos) << c.name << inside << journalled;
  }
}

// Writes a w x h RGB TIFF file whose pixel (x, y) is pixel(x, y).
void write_tiff(const std::string &path, uint32_t w, uint32_t h,
                const std::function<std::array<uint8_t, 3>(uint32_t, uint32_t)> &pixel) {
  TIFF *t = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(t, nullptr);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
  std::vector<uint8_t> row(3 * (size_t)w);
  for (uint32_t y = 0; y < h; y++) {
    for (uint32_t x = 0; x < w; x++) {
      const std::array<uint8_t, 3> p = pixel(x, y);
      std::copy(p.begin(), p.end(), row.begin() + 3 * x);
    }
    ASSERT_EQ(TIFFWriteScanline(t, row.data(), y, 0), 1);
  }
  TIFFClose(t);
}

// A texture read from a file and laid over the polygons: the journal holds
// the read as one call (the image it reads has no name in a replay), and
// the replay reads the file again to the same picture.
TEST_F(FullStartTest, ATextureReadFromAFileReplaysTheSameImage) {
  ASSERT_EQ(full_start(), 0u);
  const std::string path = std::string(CV_TEST_BUILD_DIR) + "/journal_replay_checks.tif";
  write_tiff(path, 4, 4, [](uint32_t x, uint32_t y) {
    return (x + y) % 2 ? std::array<uint8_t, 3>{250, 220, 20} : std::array<uint8_t, 3>{20, 40, 200};
  });
  std::vector<CtPrim> prims;
  const std::string journalled = expect_same_replay(
      "journal_replay_texture", 64, 48,
      [&] {
        std::vector<Coloured> scene = polygon_scene();
        for (const Coloured &c : scene) prims.push_back(c.prim);
        return scene;
      },
      [&](CtShader) {
        CtTexture texture = CvTextureRead(path.c_str(), 3);
        EXPECT_NE(texture, nullptr);
        CtShader image = CvShaderCreate(CV_SHADER_CLASS_COLOUR, "wrapped image");
        CtData d;
        CvDataSetGenericPtr(&d, texture);
        EXPECT_EQ(CvShaderSetArg(image, "texture", &d), 0u);
        CtMaterial m = CvMaterialCreate();
        EXPECT_EQ(CvMaterialSetShader(m, image), 0u);
        EXPECT_EQ(CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_REFLECTANCE, "matte"), 0u);
        CtShader plane = CvShaderCreate(CV_SHADER_CLASS_TEXTURE_SPACE, "z plane");
        for (CtPrim prim : prims) {
          EXPECT_EQ(CvPrimitiveSetMaterial(prim, m), 0u);
          EXPECT_EQ(CvPrimitiveSetTextureSpace(prim, plane), 0u);
        }
      });
  // The statement as one line, wherever the path made it break.
  std::string statements = journalled;
  for (size_t at; (at = statements.find("\\\n")) != std::string::npos;) statements.erase(at, 2);
  EXPECT_NE(statements.find("= CvTextureRead \"" + path + "\" 3 \n"), std::string::npos)
      << journalled;
  EXPECT_EQ(journalled.find("CvTextureCreate"), std::string::npos) << journalled;
}

// A tree of the species "birch" (its mask a picture of its own) beside the
// polygons: the journal holds the tree's creation as one call, not the
// shaders and transform it makes inside, and replays to the same picture.
TEST_F(FullStartTest, ASimpleTreeReplaysTheSameImage) {
  ASSERT_EQ(full_start(), 0u);
  const std::string dir = std::string(CV_TEST_BUILD_DIR) + "/journal_replay_tree/trees";
  const std::string journalled = expect_same_replay("journal_replay_tree", 64, 48, [&] {
    std::filesystem::create_directories(dir);
    write_tiff(dir + "/birch.cvi", 8, 8, [](uint32_t x, uint32_t y) {
      return x > 1 && x < 6 && y < 6 ? std::array<uint8_t, 3>{40, 160, 40}
                                     : std::array<uint8_t, 3>{0, 0, 0};
    });
    CtData d;
    CvDataSetString(&d, dir.c_str());
    EXPECT_EQ(CvControlSet(CV_CONTROL_TREE_DIRECTORY, &d), 0u);
    std::vector<Coloured> scene = polygon_scene();
    CtPrim tree = CvPrimitiveCreateSimpleTree("birch", 3, 30, CtPoint{1, -2, 0});
    EXPECT_NE(tree, nullptr);
    scene.push_back({tree, {0.9f, 0.9f, 0.2f}});
    return scene;
  });
  EXPECT_NE(journalled.find("= CvPrimitiveCreateSimpleTree \"birch\" 3 30 [ 1 -2 0 ] \n"),
            std::string::npos)
      << journalled;
  for (const char *inside : {"CvTransformCreate", "CvShaderCreate 327685"})
    EXPECT_EQ(journalled.find(inside), std::string::npos) << inside << journalled;
}

// A value of every type the journal writes goes into a journal (as the
// data of a control no module handles) and is read back by the replay: the
// replayed data holds the value, and no argument goes unread.
TEST_F(FullStartTest, AJournalReplaysAValueOfEveryTypeItWrites) {
  ASSERT_EQ(full_start(), 0u);
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(CV_TEST_BUILD_DIR) / "journal_replay_values";
  fs::remove_all(dir);
  fs::create_directories(dir);
  static CtInt32 ints[3] = {-1, 2, 3};
  static CtNat32 nats[2] = {4, 5};
  static CtFloat floats[2] = {0.5f, 1.5f};
  static CtDouble doubles[2] = {0.25, 2};
  struct Value {
    const char *getter; // CvDataGet<getter>
    bool record;        // the getter's output is printed after the call
    bool array;         // only the data's type is printed (an array is not assigned whole)
    std::function<void(CtData *)> set;
    const char *printed;
  };
  const Value values[] = {
      {"Int32", false, false, [](CtData *d) { CvDataSetInt32(d, -7); }, "-7"},
      {"Nat32", false, false, [](CtData *d) { CvDataSetNat32(d, 7); }, "7"},
      {"Bitfield", false, false, [](CtData *d) { CvDataSetBitfield(d, 5); }, "5"},
      {"Float", false, false, [](CtData *d) { CvDataSetFloat(d, 0.5f); }, "0.5"},
      {"Double", false, false, [](CtData *d) { CvDataSetDouble(d, 0.25); }, "0.25"},
      {"Enum", false, false, [](CtData *d) { CvDataSetEnum(d, 3); }, "3"},
      {"Boolean", false, false, [](CtData *d) { CvDataSetBoolean(d, CV_TRUE); }, "TRUE"},
      {"Status", false, false, [](CtData *d) { CvDataSetStatus(d, 2); }, "2"},
      {"String", false, false, [](CtData *d) { CvDataSetString(d, "abc"); }, "abc"},
      {"Colour", true, false,
       [](CtData *d) {
         const CtColour c{0.5f, 0.25f, 1};
         CvDataSetColour(d, &c);
       },
       "[0.5 0.25 1]"},
      {"Vector", true, false,
       [](CtData *d) {
         const CtVector v{1, 0, -1};
         CvDataSetVector(d, &v);
       },
       "[1 0 -1]"},
      {"Point", true, false,
       [](CtData *d) {
         const CtPoint p{1, 2, 3};
         CvDataSetPoint(d, &p);
       },
       "[1 2 3]"},
      {"HPoint", true, false,
       [](CtData *d) {
         const CtHPoint p{1, 2, 3, 4};
         CvDataSetHPoint(d, &p);
       },
       "[1 2 3 4]"},
      {"Bounds", true, false,
       [](CtData *d) {
         const CtBounds b{-1, 1, -2, 2, -3, 3};
         CvDataSetBounds(d, &b);
       },
       "[-1 1 -2 2 -3 3]"},
      {"DoublePoint", true, false,
       [](CtData *d) {
         const CtDoublePoint p{1, 0.5, -2};
         CvDataSetDoublePoint(d, &p);
       },
       "[1 0.5 -2]"},
      {"DoubleVector", true, false,
       [](CtData *d) {
         const CtDoubleVector v{0, 0, 1};
         CvDataSetDoubleVector(d, &v);
       },
       "[0 0 1]"},
      {"Int32Array", false, true, [](CtData *d) { CvDataSetInt32Array(d, 3, ints); }, "23"},
      {"Nat32Array", false, true, [](CtData *d) { CvDataSetNat32Array(d, 2, nats); }, "24"},
      {"FloatArray", false, true, [](CtData *d) { CvDataSetFloatArray(d, 2, floats); }, "25"},
      {"DoubleArray", false, true, [](CtData *d) { CvDataSetDoubleArray(d, 2, doubles); }, "26"},
      {"EnumArray", false, true, [](CtData *d) { CvDataSetEnumArray(d, 2, nats); }, "27"},
  };
  for (const Value &value : values) {
    SCOPED_TRACE(value.getter);
    const std::string journalled = std::string("values_") + value.getter + ".cv";
    FILE *text = fopen((dir / journalled).c_str(), "w");
    ASSERT_NE(text, nullptr);
    CtData v;
    CvDataSetGenericPtr(&v, text);
    ASSERT_EQ(CvControlSet(CV_CONTROL_JOURNAL_FILE, &v), 0u);
    journal(CV_JOURNAL_TEXT);
    CtData carried = {};
    value.set(&carried);
    CvControlSet(0x7fff0001u, &carried); // handled by no module: only journalled
    journal(CV_JOURNAL_OFF);
    CvDataSetGenericPtr(&v, nullptr);
    CvControlSet(CV_CONTROL_JOURNAL_FILE, &v);
    fclose(text);
    const std::string replay = std::string("replay_") + value.getter + ".cv";
    std::ofstream(dir / replay) << "source \"" << journalled << "\"\n"
                                << (value.record ? "" : "x = ") << "CvDataGet"
                                << (value.array ? "Type" : value.getter) << " ADV\n"
                                << (value.record ? "" : "print x\n");
    const std::string out = (dir / (replay + ".out")).string(),
                      err = (dir / (replay + ".err")).string();
    const std::string command = "cd '" + dir.string() + "' && '" CVSHELL "' --numeric " + replay +
                                " > " + out + " 2> " + err;
    std::system(command.c_str());
    std::ifstream printed_in(out), err_in(err);
    std::stringstream printed, posted;
    printed << printed_in.rdbuf();
    posted << err_in.rdbuf();
    EXPECT_NE(printed.str().find(std::string("\n") + value.printed + "\n"), std::string::npos)
        << printed.str();
    for (const char *unread : {"0282", "0653", "0640", "0623"})
      EXPECT_EQ(posted.str().find(unread), std::string::npos) << posted.str();
  }
}

} // namespace
} // namespace cvtest
