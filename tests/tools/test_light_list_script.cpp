// A light listed twice in the light list, run by cvshell as a user's
// script would: the list is taken with each light once (a warning names
// the repeat) and the render ends with the picture the light listed once
// gives, for point, spot and ambient lights and two renderers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <tiffio.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<uint32_t> read_pixels(const fs::path &path) {
  std::vector<uint32_t> pixels;
  TIFF *t = TIFFOpen(path.c_str(), "r");
  if (!t) return pixels;
  uint32_t w = 0, h = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  pixels.resize((size_t)w * h);
  if (!TIFFReadRGBAImageOriented(t, w, h, pixels.data(), ORIENTATION_TOPLEFT, 0)) pixels.clear();
  TIFFClose(t);
  return pixels;
}

std::string read_text(const fs::path &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A red sphere over a grey square lit by `light` (statements that make
// the shader "lamp"), whose light list holds `listed`, rendered by
// `execute` into scene.tif.
std::string script(const std::string &light, const std::string &listed, const char *execute) {
  return "v = CvViewCreate\n"
         "CvViewSet v\n"
         "CvViewSetResolution v 32 24 1\n"
         "CvViewSetPinhole v [ 0 0 10 ] [ 0 0 0 ] [ 0 1 0 ] CV_PROJ_PERSPECTIVE 40\n"
         "CvViewSetClipping v 1 30\n"
         "floor = CvPrimitiveCreateMesh 2 [ ] [ 3 3 ] [ 0 1 2 0 2 3 ] 1 [ 1025 ] "
         "[ -3 -3 -2 3 -3 -2 3 3 -2 -3 3 -2 ]\n"
         "grey = CvMaterialCreate\n"
         "CvMaterialSetShaderByPrototype grey CV_SHADER_CLASS_REFLECTANCE \"matte\"\n"
         "CvMaterialSetColour grey [ 0.5 0.5 0.5 ]\n"
         "CvPrimitiveSetMaterial floor grey\n"
         "ball = CvPrimitiveCreateSphere [ 0 0 0 ] 1\n"
         "red = CvMaterialCreate\n"
         "CvMaterialSetShaderByPrototype red CV_SHADER_CLASS_REFLECTANCE \"matte\"\n"
         "CvMaterialSetColour red [ 1 0 0 ]\n"
         "CvPrimitiveSetMaterial ball red\n"
         "scene = CvPrimitiveListCreate 2 [ floor ball ]\n"
         "CvPrimitiveListSet scene\n"
         "ADV = CvDataCreate\n" +
         light + "lights = " + listed +
         "\n"
         "CvLightListSet lights\n"
         "image = CvFileOpen \"scene.tif\" CV_FILE_WRITE\n"
         "CvDataSetGenericPtr ADV image\n"
         "CvDriverSet cvdrvtif\n"
         "CvControlSet CV_CONTROL_DRIVER_FILE ADV\n"
         "CvExecute " +
         execute +
         "\n"
         "CvFileClose image\n";
}

struct ShellRun {
  int status = -1;
  std::vector<uint32_t> pixels;
  std::string err;
};

// Runs cvshell on the script in a fresh folder; a run that does not end
// within a minute is stopped (and fails).
ShellRun run_shell(const std::string &name, const std::string &text) {
  const fs::path dir = fs::path(CV_TEST_BUILD_DIR) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "scene.cv") << text;
  const std::string command =
      "cd '" + dir.string() + "' && timeout 60 '" CVSHELL "' scene.cv > out.txt 2> err.txt";
  const int raw = std::system(command.c_str());
  ShellRun r;
  if (raw != -1 && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  r.pixels = read_pixels(dir / "scene.tif");
  r.err = read_text(dir / "err.txt");
  return r;
}

TEST(LightListScript, ALightListedTwiceLightsOnceAndTheRenderEnds) {
  const struct {
    const char *kind;
    const char *light;
  } lights[] = {
      {"point",
       "lamp = CvShaderCreate CV_SHADER_CLASS_LIGHT \"point\"\n"
       "CvDataSetPoint ADV [ 0 0 10 ]\n"
       "CvShaderSetArg lamp \"location\" ADV\n"},
      {"spot",
       "lamp = CvShaderCreate CV_SHADER_CLASS_LIGHT \"spot\"\n"
       "CvDataSetPoint ADV [ 2 2 10 ]\n"
       "CvShaderSetArg lamp \"location\" ADV\n"},
      {"ambient", "lamp = CvShaderCreate CV_SHADER_CLASS_LIGHT \"ambient\"\n"},
  };
  const char *executes[] = {"CV_EXECUTE_REN_FULL", "CV_EXECUTE_REN_PREVIEW"};
  for (const auto &l : lights) {
    for (const char *execute : executes) {
      SCOPED_TRACE(std::string(l.kind) + " " + execute);
      const std::string name = std::string("light_list_") + l.kind;
      ShellRun once =
          run_shell(name + "_once", script(l.light, "CvShaderListCreate 1 [ lamp ]", execute));
      ShellRun twice = run_shell(name + "_twice",
                                 script(l.light, "CvShaderListCreate 2 [ lamp lamp ]", execute));
      ASSERT_EQ(once.status, 0) << once.err;
      ASSERT_EQ(twice.status, 0) << twice.err;
      ASSERT_EQ(once.pixels.size(), 32u * 24u);
      EXPECT_EQ(twice.pixels, once.pixels);
      EXPECT_NE(twice.err.find("0670"), std::string::npos) << twice.err;
      EXPECT_EQ(once.err.find("0670"), std::string::npos) << once.err;
      // Lit: the sphere's centre is not black.
      EXPECT_GT(TIFFGetR(once.pixels[12 * 32 + 16]), 20u);
    }
  }
}

// The light listed three times between two others: each is chained once.
TEST(LightListScript, RepeatsAmongOtherLightsAreSkipped) {
  const std::string lights =
      "lamp = CvShaderCreate CV_SHADER_CLASS_LIGHT \"point\"\n"
      "CvDataSetPoint ADV [ 0 0 10 ]\n"
      "CvShaderSetArg lamp \"location\" ADV\n"
      "fill = CvShaderCreate CV_SHADER_CLASS_LIGHT \"ambient\"\n"
      "side = CvShaderCreate CV_SHADER_CLASS_LIGHT \"point\"\n"
      "CvDataSetPoint ADV [ 5 0 3 ]\n"
      "CvShaderSetArg side \"location\" ADV\n";
  ShellRun once =
      run_shell("light_list_mixed_once",
                script(lights, "CvShaderListCreate 3 [ lamp fill side ]", "CV_EXECUTE_REN_FULL"));
  ShellRun repeated =
      run_shell("light_list_mixed_repeated",
                script(lights, "CvShaderListCreate 6 [ lamp fill lamp side fill lamp ]",
                       "CV_EXECUTE_REN_FULL"));
  ASSERT_EQ(once.status, 0) << once.err;
  ASSERT_EQ(repeated.status, 0) << repeated.err;
  ASSERT_FALSE(once.pixels.empty());
  EXPECT_EQ(repeated.pixels, once.pixels);
}

} // namespace
