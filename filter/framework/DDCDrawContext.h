// DDCDrawContext: a draw context over a window's device context; the
// renderer draws into the window's client area (double buffered, shown at the
// end of each frame). The device context is the caller's and must outlive
// the draw context.
#pragma once

#include "framework/DDrawContext.h"
#include "win32/win_base.h"

class DDCDrawContext : public DDrawContext {
public:
    // Throws 'nilP' when the 3D system makes no context for the DC.
    explicit DDCDrawContext(HDC dc);
};
