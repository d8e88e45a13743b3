// A scene built through the C API with the journal on, rendered into a
// TIFF file, and the same scene replayed from its journal by cvshell: the
// two images hold the same pixels.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

TEST_F(FullStartTest, AJournalReplaysTheSameImage) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(CV_TEST_BUILD_DIR) / "journal_replay";
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_EQ(full_start(), 0u);
  // The image file is the process's own: the replay opens its own.
  CtDriver tif = CvDriverFindFromName("cvdrvtif");
  ASSERT_NE(tif, nullptr);
  ASSERT_EQ(CvDriverSet(tif), 0u);
  FILE *image = fopen((dir / "direct.tif").c_str(), "w+b");
  ASSERT_NE(image, nullptr);
  CtData v;
  CvDataSetGenericPtr(&v, image);
  ASSERT_EQ(CvControlSet(CV_CONTROL_DRIVER_FILE, &v), 0u);

  FILE *text = fopen((dir / "journal.cv").c_str(), "w");
  ASSERT_NE(text, nullptr);
  CvDataSetGenericPtr(&v, text);
  ASSERT_EQ(CvControlSet(CV_CONTROL_JOURNAL_FILE, &v), 0u);
  journal(CV_JOURNAL_TEXT);

  CtView view = CvViewCreate();
  ASSERT_EQ(CvViewSet(view), 0u);
  ASSERT_EQ(CvViewSetResolution(view, 48, 32, 1.0), 0u);
  CtPoint from{1, 2, 10}, to{0, 0, 0};
  CtVector up{0, 1, 0};
  ASSERT_EQ(CvViewSetPinhole(view, &from, &to, &up, CV_PROJ_PERSPECTIVE, 30), 0u);
  ASSERT_EQ(CvViewSetClipping(view, 1, 30), 0u);

  const CtDouble centre[3] = {0, 0, 0}, base[3] = {1.5, -1, 0}, top[3] = {1.5, 1, 0};
  // A square behind, as a mesh of two triangles.
  CtNat32 loops[2] = {3, 3}, indices[6] = {0, 1, 2, 0, 2, 3};
  CtProp world = CV_PROP_VERT_WORLD;
  CtFloat corners[12] = {-3, -3, -2, 3, -3, -2, 3, 3, -2, -3, 3, -2};
  CtData data[1];
  data[0].type = CV_TYPE_FLOAT_PTR;
  data[0].value.ptr = corners;
  CtPrim prims[3] = {CvPrimitiveCreateSphere(centre, 1.2),
                     CvPrimitiveCreateCylinder(base, top, 0.3),
                     CvPrimitiveCreateMesh(2, nullptr, loops, indices, 1, &world, data)};
  const CtColour colours[3] = {{1, 0.2f, 0.1f}, {0.1f, 0.8f, 0.3f}, {0.5f, 0.5f, 0.5f}};
  CtMaterial materials[3] = {};
  for (int k = 0; k < 3; k++) {
    ASSERT_NE(prims[k], nullptr) << k;
    CtMaterial m = materials[k] = CvMaterialCreate();
    ASSERT_EQ(CvMaterialSetShaderByPrototype(m, CV_SHADER_CLASS_REFLECTANCE, "matte"), 0u);
    ASSERT_EQ(CvMaterialSetColour(m, colours[k]), 0u);
    ASSERT_EQ(CvPrimitiveSetMaterial(prims[k], m), 0u);
  }
  CtPref scene = CvPrimitiveListCreate(3, prims);
  ASSERT_EQ(CvPrimitiveListSet(scene), 0u);
  CtShader lamp = CvShaderCreate(CV_SHADER_CLASS_LIGHT, "point");
  ASSERT_NE(lamp, nullptr);
  CtPoint location{-3, 4, 8};
  CvDataSetPoint(&v, &location);
  ASSERT_EQ(CvShaderSetArg(lamp, "location", &v), 0u);
  CtSref lights = CvShaderListCreate(1, &lamp);
  ASSERT_EQ(CvLightListSet(lights), 0u);
  ASSERT_EQ(CvExecute(CV_EXECUTE_REN_FULL), 0u);
  journal(CV_JOURNAL_OFF);
  fclose(text);
  fclose(image);
  CvShaderReferenceDestroy(lights, CV_TRUE);
  CvPrimitiveReferenceDestroy(scene, CV_TRUE);
  for (CtMaterial m : materials) CvMaterialDestroy(m);

  std::ifstream in(dir / "journal.cv");
  std::stringstream journalled;
  journalled << in.rdbuf();
  EXPECT_NE(journalled.str().find("CvPrimitiveCreateSphere"), std::string::npos);
  EXPECT_NE(journalled.str().find("CvPrimitiveCreateMesh 2 [ ] [ 3 3 ] [ 0 1 2 0 2 3 ] 1 ["),
            std::string::npos)
      << journalled.str();
  EXPECT_NE(journalled.str().find("CvExecute 2097154"), std::string::npos);

  // The replay: the driver and its file, then the journal as it is; at
  // the end what the journal made goes back, by the names it gave.
  std::ostringstream cleanup;
  std::istringstream lines(journalled.str());
  for (std::string line; std::getline(lines, line);) {
    std::string name = line.substr(0, line.find(' '));
    if (line.find("= CvMaterialCreate") != std::string::npos)
      cleanup << "CvMaterialDestroy " << name << "\n";
    else if (line.find("= CvShaderListCreate") != std::string::npos)
      cleanup << "CvShaderReferenceDestroy " << name << " TRUE\n";
    else if (line.find("= CvPrimitiveListCreate") != std::string::npos)
      cleanup << "CvPrimitiveReferenceDestroy " << name << " TRUE\n";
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
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  uint32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  std::vector<uint32_t> direct = read_tiff((dir / "direct.tif").string(), &w1, &h1);
  std::vector<uint32_t> replayed = read_tiff((dir / "replayed.tif").string(), &w2, &h2);
  ASSERT_EQ(w1, 48u);
  ASSERT_EQ(h1, 32u);
  ASSERT_EQ(w2, w1);
  ASSERT_EQ(h2, h1);
  ASSERT_EQ(direct.size(), replayed.size());
  size_t lit = 0;
  for (uint32_t p : direct) lit += (p & 0xffffffu) != 0;
  EXPECT_GT(lit, 100u); // the scene is there to compare
  EXPECT_TRUE(direct == replayed);
}

} // namespace
} // namespace cvtest
