// The renderer through its public entries only, as the filter uses it:
// registration, a renderer made by the 3D system, an empty scene rendered
// into a pixmap, configuration data, unregistration.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "q3_corvane.h"
#include "win32/win32.h"

namespace {

// Warnings and errors the kernel posts.
std::vector<CtInt32> g_complaints;
CtStatus count_complaint(CtStatus status, CtInt32 number, CtInt32, CtInt32, CtData *) {
  if (!(status & (CV_SEVERITY_ERROR | CV_SEVERITY_WARNING))) return 0;
  g_complaints.push_back(number);
  return 0;
}

} // namespace

TEST(EndToEnd, AnEmptySceneRendersTheClearColourWithTheKernelsAlpha) {
  ASSERT_EQ(Q3Initialize(), kQ3Success);
  ASSERT_EQ(q3_register_class("CorvaneBrisa:Renderer", "Corvane Brisa", "Corvane Brisa", nullptr),
            1);
  ASSERT_EQ(Q3Corvane_BR_Initialise(), kQ3Success);
  CvCallBackSet(CV_CALL_DIAGNOSTIC, (CtFunction)count_complaint);
  TQ3RendererObject renderer = Q3Renderer_NewFromType(Q3Corvane_BR_GetRendererType());
  ASSERT_NE(renderer, nullptr);

  const TQ3Uns32 width = 64, height = 48;
  std::vector<TQ3Uns32> pixels(width * height, 0x12345678);
  TQ3PixmapDrawContextData data = {};
  data.drawContextData.clearImageMethod = kQ3ClearMethodWithColor;
  data.drawContextData.clearImageColor = {1, 0.2f, 0.4f, 0.6f};
  data.pixmap = {pixels.data(),      width,           height,         width * 4, 32,
                 kQ3PixelTypeARGB32, kQ3EndianLittle, kQ3EndianLittle};
  TQ3DrawContextObject context = Q3PixmapDrawContext_New(&data);
  TQ3ViewAngleAspectCameraData camera_data = {};
  camera_data.cameraData.placement = {{0, 0, 10}, {0, 0, 0}, {0, 1, 0}};
  camera_data.cameraData.range = {1, 100};
  camera_data.cameraData.viewPort = {{-1, 1}, 2, 2};
  camera_data.fov = 1.0f;
  camera_data.aspectRatioXToY = 4.0f / 3.0f;
  TQ3CameraObject camera = Q3ViewAngleAspectCamera_New(&camera_data);
  TQ3ViewObject view = Q3View_New();
  ASSERT_EQ(Q3View_SetRenderer(view, renderer), kQ3Success);
  ASSERT_EQ(Q3View_SetCamera(view, camera), kQ3Success);
  ASSERT_EQ(Q3View_SetDrawContext(view, context), kQ3Success);

  ASSERT_EQ(Q3View_StartRendering(view), kQ3Success);
  EXPECT_EQ(Q3View_EndRendering(view), kQ3ViewStatusDone);
  EXPECT_EQ(Q3Error_Get(nullptr), kQ3ErrorNone);
  // 0.2, 0.4 and 0.6 of 255 are 0x33, 0x66 and 0x99; the kernel's
  // background is transparent.
  size_t wrong = 0;
  for (TQ3Uns32 p : pixels) wrong += p != 0x00336699u;
  EXPECT_EQ(wrong, 0u) << std::hex << pixels[0];
  // The kernel took every setting without a complaint.
  EXPECT_EQ(g_complaints, std::vector<CtInt32>{});

  Q3Object_Dispose(view);
  Q3Object_Dispose(camera);
  Q3Object_Dispose(context);
  Q3Object_Dispose(renderer);
  EXPECT_EQ(q3_unregister_class(), kQ3Success);
  EXPECT_EQ(Q3Corvane_BR_GetRendererType(), 0);
  EXPECT_EQ(Q3Exit(), kQ3Success);
}

// The library's settings travel as configuration data, and its dialogs are
// resources of the one window system of the process.
TEST(EndToEnd, ConfigurationDataAndTheDialogResourcesThroughTheSharedLibraries) {
  ASSERT_EQ(Q3Initialize(), kQ3Success);
  ASSERT_EQ(q3_register_class("CorvaneBrisa:Renderer", "Corvane Brisa", "Corvane Brisa", nullptr),
            1);
  TQ3RendererObject renderer = Q3Renderer_NewFromType(Q3Corvane_BR_GetRendererType());
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(Q3Renderer_HasModalConfigure(renderer), kQ3True);
  unsigned char block[56];
  TQ3Uns32 size = 0;
  ASSERT_EQ(Q3Renderer_GetConfigurationData(renderer, block, sizeof block, &size), kQ3Success);
  EXPECT_EQ(size, 56u);
  block[12] = 3;
  ASSERT_EQ(Q3Renderer_SetConfigurationData(renderer, block, sizeof block), kQ3Success);
  TQ3Uns32 flags = 0;
  ASSERT_EQ(Q3Corvane_BR_GetConfigureFlags(renderer, &flags), kQ3Success);
  EXPECT_EQ(flags, 3u);

  HINSTANCE module = GetModuleHandleA("CorvaneBrisa");
  ASSERT_NE(module, nullptr);
  for (const char *name : {"SplashDialog", "ConfigureDialog"})
    EXPECT_NE(FindResourceA(module, name, RT_DIALOG), nullptr) << name;
  for (const char *name : {"LargeLogo", "SmallLogo"})
    EXPECT_NE(FindResourceA(module, name, RT_BITMAP), nullptr) << name;

  Q3Object_Dispose(renderer);
  EXPECT_EQ(q3_unregister_class(), kQ3Success);
  EXPECT_EQ(Q3Exit(), kQ3Success);
}
