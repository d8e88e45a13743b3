// The lit-box window of the window demo and of the display tests.
#include "box_window.h"

#include <cmath>

// Puts a drawing child inside a framed window, sets up a QuickDraw 3D view over the child's device
// context, and draws one turned box per Render call. The constructor goes in order of dependence:
// classes, windows, device context, draw context, camera, lights, box, then the view that ties
// them together. Mouse messages reaching the child are recorded in this static list, which all
// BoxWindow objects share and each new one empties.
std::vector<MSG> BoxWindow::childMessages;

namespace {

const char kTopClass[] = "BoxWindowTop";
const char kViewClass[] = "qd3d";

LRESULT ViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The range covers mouse moves and the left, right and middle button messages; the wheel lies
  // above it. Double clicks arrive because the class has CS_DBLCLKS.
  if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK)
    BoxWindow::childMessages.push_back(MSG{hwnd, message, wParam, lParam, 0, {0, 0}});
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT TopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void RegisterClasses() {
  WNDCLASSA top{};
  top.lpfnWndProc = TopProc;
  top.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  top.lpszClassName = kTopClass;
  RegisterClassA(&top);
  WNDCLASSA view{};
  view.style = CS_OWNDC | CS_DBLCLKS;
  view.lpfnWndProc = ViewProc;
  view.lpszClassName = kViewClass;
  RegisterClassA(&view);
}

// Turned(1.4, 0, 0) gives x1 = 1.147 and z1 = -0.803, then y2 = 0.339 and z2 = -0.728; the length
// stays 1.4.
TQ3Vector3D Turned(float x, float y, float z) {
  // about y by 35 degrees, then about x by 25 degrees
  const float ay = 35.0f * float(M_PI) / 180.0f, ax = 25.0f * float(M_PI) / 180.0f;
  float x1 = x * std::cos(ay) + z * std::sin(ay), z1 = -x * std::sin(ay) + z * std::cos(ay);
  float y2 = y * std::cos(ax) - z1 * std::sin(ax), z2 = y * std::sin(ax) + z1 * std::cos(ax);
  return {x1, y2, z2};
}

} // namespace

BoxWindow::BoxWindow() {
  childMessages.clear();
  RegisterClasses();
  RECT frame{0, 0, kWidth, kHeight};
  // kWidth and kHeight are client sizes; the frame is added around them and pushes left and top
  // below zero, hence the subtractions.
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  top = CreateWindowExA(0, kTopClass, "Lit box", WS_OVERLAPPEDWINDOW, 40, 40,
                        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                        nullptr, nullptr);
  child = CreateWindowExA(0, kViewClass, "", WS_CHILD | WS_VISIBLE, kChildX, kChildY, kChildWidth,
                          kChildHeight, top, nullptr, nullptr, nullptr);
  dc = GetDC(child);

  TQ3Win32DCDrawContextData data{};
  data.drawContextData.clearImageMethod = kQ3ClearMethodWithColor;
  data.drawContextData.clearImageColor = {1.0f, 0.05f, 0.08f, 0.25f};
  data.drawContextData.doubleBufferState = kQ3True;
  data.hdc = dc;
  drawContext = Q3Win32DCDrawContext_New(&data);

  TQ3ViewAngleAspectCameraData cam{};
  cam.cameraData.placement = {{0, 0, 5}, {0, 0, 0}, {0, 1, 0}};
  cam.cameraData.range = {1, 20};
  cam.cameraData.viewPort = {{-1, 1}, 2, 2};
  cam.fov = 0.6f;
  cam.aspectRatioXToY = float(kChildWidth) / float(kChildHeight);
  camera = Q3ViewAngleAspectCamera_New(&cam);

  lights = Q3LightGroup_New();
  TQ3LightData ambient{kQ3True, 0.25f, {1, 1, 1}};
  TQ3DirectionalLightData sun{{kQ3True, 1.0f, {1, 1, 1}}, kQ3False, {-0.4f, -0.5f, -1.0f}};
  for (TQ3LightObject light : {Q3AmbientLight_New(&ambient), Q3DirectionalLight_New(&sun)}) {
    Q3Group_AddObject(lights, light);
    Q3Object_Dispose(light);
  }

  TQ3BoxData b{};
  TQ3Vector3D ox = Turned(1.4f, 0, 0), oy = Turned(0, 1.4f, 0), oz = Turned(0, 0, 1.4f);
  // A box's origin is a corner, so stepping back half of each edge centres it on the world origin,
  // where the camera looks.
  b.origin = {-(ox.x + oy.x + oz.x) / 2, -(ox.y + oy.y + oz.y) / 2, -(ox.z + oy.z + oz.z) / 2};
  b.orientation = oy;
  b.majorAxis = oz;
  b.minorAxis = ox;
  box = Q3Box_New(&b);
  illumination = Q3PhongIllumination_New();
  material = Q3AttributeSet_New();
  TQ3ColorRGB diffuse{0.85f, 0.45f, 0.15f}, specular{0.3f, 0.3f, 0.3f};
  Q3AttributeSet_Add(material, kQ3AttributeTypeDiffuseColor, &diffuse);
  Q3AttributeSet_Add(material, kQ3AttributeTypeSpecularColor, &specular);

  view = Q3View_New();
  Q3View_SetCamera(view, camera);
  Q3View_SetLightGroup(view, lights);
  Q3View_SetDrawContext(view, drawContext);
  Q3View_SetRendererByType(view, kQ3RendererTypeInteractive);
  ShowWindow(top, SW_SHOW);
}

BoxWindow::~BoxWindow() {
  // The draw context goes before the device context it draws through, and the windows before their
  // classes, which cannot be unregistered while in use.
  for (TQ3Object o : {view, camera, lights, box, illumination, material, drawContext})
    if (o) Q3Object_Dispose(o);
  if (child) ReleaseDC(child, dc);
  if (top) DestroyWindow(top);
  UnregisterClassA(kViewClass, nullptr);
  UnregisterClassA(kTopClass, nullptr);
}

bool BoxWindow::Render() {
  if (Q3View_StartRendering(view) != kQ3Success) return false;
  TQ3ViewStatus status;
  // The renderer may ask for several passes, so the scene is submitted afresh in each, shader and
  // material ahead of the box they affect. An error or cancelled status ends the loop too and
  // gives false.
  do {
    Q3Object_Submit(illumination, view);
    Q3Object_Submit(material, view);
    Q3Object_Submit(box, view);
    status = Q3View_EndRendering(view);
  } while (status == kQ3ViewStatusRetraverse);
  return status == kQ3ViewStatusDone;
}
