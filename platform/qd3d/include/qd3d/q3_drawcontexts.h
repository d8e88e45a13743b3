/* 3D platform stand-in: draw contexts and, for renderer classes, their
 * draw regions.
 *
 * A pixmap draw context draws into the caller's pixel buffer (not copied,
 * not freed). It has exactly one draw region, always active. The region's
 * descriptor describes the whole pixmap; the region is the pane (the whole
 * pixmap when the pane state is off):
 *   - the window scale is the region's size in pixels;
 *   - the device transform maps frustum x -1..1 to the region's left..right
 *     edge and y +1..-1 to its top..bottom edge in pixmap coordinates
 *     (row vectors, z passed through, w = 1): for a W x H region at the
 *     origin, x -1 -> 0, +1 -> W; y +1 -> 0, -1 -> H;
 *   - the device offsets are the region's top-left pixel (truncated);
 *   - the clip flags are 0 (fully exposed) without a mask and 1 (partially
 *     exposed; consult the mask) with one;
 *   - device pixel types follow the pixmap's: RGB32 -> 1, ARGB32 -> 2,
 *     RGB24 -> 3, RGB16 -> 4, ARGB16 -> 5, RGB16 5-6-5 -> 6.
 * Clearing (the clear service) fills the region with the clear colour packed
 * as the renderers pack pixels: each channel trunc(c x max), alpha only in
 * ARGB types; 32- and 16-bit pixels are native words.
 */
#ifndef QD3D_Q3_DRAWCONTEXTS_H
#define QD3D_Q3_DRAWCONTEXTS_H

#include "q3_types.h"
#include "q3_styles.h"

enum {
    kQ3DrawContextTypePixmap = Q3_FOUR_CHAR('d', 'p', 'x', 'p'),
    /* Over a Win32 device context: q3_win32_drawcontext.h. */
    kQ3DrawContextTypeWin32DC = Q3_FOUR_CHAR('d', 'w', '3', '2')
};

typedef enum TQ3DrawContextClearImageMethod {
    kQ3ClearMethodNone = 0,
    kQ3ClearMethodWithColor = 1
} TQ3DrawContextClearImageMethod;

typedef struct TQ3DrawContextData {
    TQ3DrawContextClearImageMethod clearImageMethod;
    TQ3ColorARGB clearImageColor;
    TQ3Area pane;
    TQ3Boolean paneState;
    TQ3Bitmap mask;
    TQ3Boolean maskState;
    TQ3Boolean doubleBufferState;
} TQ3DrawContextData;

typedef struct TQ3Pixmap {
    void *image;
    TQ3Uns32 width, height, rowBytes, pixelSize;
    TQ3PixelType pixelType;
    TQ3Endian bitOrder, byteOrder;
} TQ3Pixmap;

typedef struct TQ3PixmapDrawContextData {
    TQ3DrawContextData drawContextData;
    TQ3Pixmap pixmap;
} TQ3PixmapDrawContextData;

/* Draw regions (the renderer-class side). */
typedef struct OpaqueTQ3XDrawRegion *TQ3XDrawRegion;

typedef enum TQ3XDevicePixelType {
    kQ3XDevicePixelTypeInvalid = 0,
    kQ3XDevicePixelTypeRGB32 = 1,
    kQ3XDevicePixelTypeARGB32 = 2,
    kQ3XDevicePixelTypeRGB24 = 3,
    kQ3XDevicePixelTypeRGB16 = 4,
    kQ3XDevicePixelTypeARGB16 = 5,
    kQ3XDevicePixelTypeRGB16_565 = 6
} TQ3XDevicePixelType;

typedef enum TQ3XClipMaskState {
    kQ3XClipMaskFullyExposed = 0,
    kQ3XClipMaskPartiallyExposed = 1,
    kQ3XClipMaskNotExposed = 2
} TQ3XClipMaskState;

enum {
    kQ3XDrawRegionServicesNoneFlag = 0,
    kQ3XDrawRegionServicesClearFlag = 1 << 0
};
typedef TQ3Uns32 TQ3XDrawRegionServices;

typedef struct TQ3XDrawRegionDescriptor {
    TQ3Uns32 width, height, rowBytes, pixelSize;
    TQ3XDevicePixelType pixelType;
    TQ3Endian bitOrder, byteOrder;
    TQ3Bitmap *clipMask; /* null without a mask */
} TQ3XDrawRegionDescriptor;

Q3_EXTERN_C_BEGIN

TQ3ObjectType Q3DrawContext_GetType(TQ3DrawContextObject drawContext);
TQ3Status Q3DrawContext_GetData(TQ3DrawContextObject context, TQ3DrawContextData *contextData);
TQ3Status Q3DrawContext_SetData(TQ3DrawContextObject context, const TQ3DrawContextData *contextData);
TQ3Status Q3DrawContext_GetClearImageColor(TQ3DrawContextObject context, TQ3ColorARGB *color);
TQ3Status Q3DrawContext_SetClearImageColor(TQ3DrawContextObject context, const TQ3ColorARGB *color);
TQ3Status Q3DrawContext_GetClearImageMethod(TQ3DrawContextObject context, TQ3DrawContextClearImageMethod *method);
TQ3Status Q3DrawContext_SetClearImageMethod(TQ3DrawContextObject context, TQ3DrawContextClearImageMethod method);
TQ3Status Q3DrawContext_GetPane(TQ3DrawContextObject context, TQ3Area *pane);
/* Also turns the pane state on. */
TQ3Status Q3DrawContext_SetPane(TQ3DrawContextObject context, const TQ3Area *pane);
TQ3Status Q3DrawContext_GetPaneState(TQ3DrawContextObject context, TQ3Boolean *state);
TQ3Status Q3DrawContext_SetPaneState(TQ3DrawContextObject context, TQ3Boolean state);
/* The mask bits are copied; GetMask hands out the context's own bits. */
TQ3Status Q3DrawContext_GetMask(TQ3DrawContextObject context, TQ3Bitmap *mask);
TQ3Status Q3DrawContext_SetMask(TQ3DrawContextObject context, const TQ3Bitmap *mask);
TQ3Status Q3DrawContext_GetMaskState(TQ3DrawContextObject context, TQ3Boolean *state);
TQ3Status Q3DrawContext_SetMaskState(TQ3DrawContextObject context, TQ3Boolean state);
TQ3Status Q3DrawContext_GetDoubleBufferState(TQ3DrawContextObject context, TQ3Boolean *state);
TQ3Status Q3DrawContext_SetDoubleBufferState(TQ3DrawContextObject context, TQ3Boolean state);

/* Pixmaps: pixel size 32 (RGB32, ARGB32), 24 (RGB24) or 16 (the 16-bit
   types), rowBytes at least width x pixelSize / 8, image not null. */
TQ3DrawContextObject Q3PixmapDrawContext_New(const TQ3PixmapDrawContextData *contextData);
TQ3Status Q3PixmapDrawContext_GetPixmap(TQ3DrawContextObject drawContext, TQ3Pixmap *pixmap);
TQ3Status Q3PixmapDrawContext_SetPixmap(TQ3DrawContextObject drawContext, const TQ3Pixmap *pixmap);

TQ3Status Q3XDrawContext_GetDrawRegion(TQ3DrawContextObject drawContext, TQ3XDrawRegion *drawRegion);
TQ3Status Q3XDrawRegion_GetNextRegion(TQ3XDrawRegion drawRegion, TQ3XDrawRegion *nextDrawRegion);
TQ3Status Q3XDrawRegion_IsActive(TQ3XDrawRegion drawRegion, TQ3Boolean *isActive);
/* Start/End bracket every use of a region; starting a started region
   fails. The descriptor belongs to the region. */
TQ3Status Q3XDrawRegion_Start(TQ3XDrawRegion drawRegion, TQ3XDrawRegionServices services, TQ3XDrawRegionDescriptor **descriptor);
TQ3Status Q3XDrawRegion_StartAccessToImageBuffer(TQ3XDrawRegion drawRegion, TQ3XDrawRegionServices services, TQ3XDrawRegionDescriptor **descriptor, void **image);
TQ3Status Q3XDrawRegion_End(TQ3XDrawRegion drawRegion);
TQ3Status Q3XDrawRegion_GetDeviceOffsetX(TQ3XDrawRegion drawRegion, float *deviceOffsetX);
TQ3Status Q3XDrawRegion_GetDeviceOffsetY(TQ3XDrawRegion drawRegion, float *deviceOffsetY);
TQ3Status Q3XDrawRegion_GetWindowScaleX(TQ3XDrawRegion drawRegion, float *windowScaleX);
TQ3Status Q3XDrawRegion_GetWindowScaleY(TQ3XDrawRegion drawRegion, float *windowScaleY);
TQ3Status Q3XDrawRegion_GetDeviceTransform(TQ3XDrawRegion drawRegion, TQ3Matrix4x4 **deviceTransform);
TQ3Status Q3XDrawRegion_GetClipFlags(TQ3XDrawRegion drawRegion, TQ3XClipMaskState *clipMaskState);
/* Null with success when the context has no mask. */
TQ3Status Q3XDrawRegion_GetClipMask(TQ3XDrawRegion drawRegion, TQ3Bitmap **clipMask);

Q3_EXTERN_C_END

#endif
