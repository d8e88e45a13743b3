/* 3D platform stand-in: draw contexts over a Win32 device context (C++).
 *
 * The context draws into the 32-bit pixels of a window's or memory device
 * context. It has one draw region, the client area (or the pane, in client
 * coordinates), device pixel type RGB32 (1), and the clear service. With
 * double buffering the renderer draws into a back image of the client's
 * size, shown (the region's part copied into the device context) at the end
 * of the frame; without it, straight into the device context's pixels. A
 * window is told its pixels changed at the end of every frame.
 */
#ifndef QD3D_Q3_WIN32_DRAWCONTEXT_H
#define QD3D_Q3_WIN32_DRAWCONTEXT_H

#include "q3_drawcontexts.h"

#include "win32/win_base.h"

typedef struct TQ3Win32DCDrawContextData {
    TQ3DrawContextData drawContextData;
    HDC hdc;
} TQ3Win32DCDrawContextData;

Q3_EXTERN_C_BEGIN

TQ3DrawContextObject Q3Win32DCDrawContext_New(const TQ3Win32DCDrawContextData *drawContextData);
TQ3Status Q3Win32DCDrawContext_SetDC(TQ3DrawContextObject drawContext, HDC newHDC);
TQ3Status Q3Win32DCDrawContext_GetDC(TQ3DrawContextObject drawContext, HDC *curHDC);

Q3_EXTERN_C_END

#endif
