// A window showing a lit box through a Win32 device-context draw context:
// a top-level window holding one child of the CS_OWNDC class "qd3d" whose
// context the interactive renderer draws into (double buffered), the box
// turned so three faces show, under an ambient and a directional light, on
// a dark blue clear colour. Destroying the top window posts WM_QUIT.
#ifndef BENCH_BOX_WINDOW_H
#define BENCH_BOX_WINDOW_H

#include "qd3d.h"
#include "qd3d/q3_win32_drawcontext.h"
#include "win32/win32.h"

#include <vector>

struct BoxWindow {
  // The child sits at (childX, childY) of the top window's client area.
  static constexpr int kWidth = 240, kHeight = 180;
  static constexpr int kChildX = 20, kChildY = 20, kChildWidth = 160, kChildHeight = 120;

  BoxWindow();
  ~BoxWindow();
  BoxWindow(const BoxWindow &) = delete;
  BoxWindow &operator=(const BoxWindow &) = delete;

  // Draws one frame; true when the renderer finished it.
  bool Render();

  HWND top = nullptr;
  HWND child = nullptr;
  HDC dc = nullptr; // the child's own context
  TQ3DrawContextObject drawContext = nullptr;
  TQ3ViewObject view = nullptr;
  TQ3CameraObject camera = nullptr;
  TQ3GroupObject lights = nullptr;
  TQ3GeometryObject box = nullptr;
  TQ3ShaderObject illumination = nullptr;
  TQ3AttributeSet material = nullptr;
  // What the child's procedure received, in order.
  static std::vector<MSG> childMessages;
};

#endif
