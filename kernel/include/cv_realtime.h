/* cv_realtime.h: the real-time renderer "cvrt" (module 46).
 *
 * It paints flat, dithered and shaded polygons and lines straight into the
 * 8-bit frame buffer of an image driver that offers direct output on a
 * palette display. A client that has already projected its geometry to
 * integer frame-buffer coordinates fetches the entry points by callback id
 * (CvCallBackGet) and calls them in this order: open; colours, lights and
 * configure; prepare (which fixes the palette); then the painters, clear,
 * show and next buffer per frame; close last. Fetch the ambient, light and
 * painter entries again after open and after prepare: they change.
 *
 * Intensities run from 0 (black) to 255 (the colour's brightest level).
 * Vertices outside the frame buffer are clipped. */
#ifndef CV_REALTIME_H
#define CV_REALTIME_H

#include "cv_driver.h"
#include "cv_export.h"
#include "cv_status.h"
#include "cv_types.h"

#define CV_CALL_RT_OPEN 0x2e0001u
#define CV_CALL_RT_ADD_COLOUR 0x2e0002u
#define CV_CALL_RT_ADD_COLOUR_FLOAT 0x2e0003u
#define CV_CALL_RT_ADD_MATERIAL 0x2e0004u
#define CV_CALL_RT_CONFIGURE 0x2e0005u
#define CV_CALL_RT_PREPARE 0x2e0006u
#define CV_CALL_RT_AMBIENT 0x2e0007u
#define CV_CALL_RT_ADD_LIGHT 0x2e0008u
/* 0x2e0009 has no entry. */
#define CV_CALL_RT_SET_LIGHT 0x2e000au
#define CV_CALL_RT_FLAT_POLYGON 0x2e000bu
#define CV_CALL_RT_SHADED_POLYGON 0x2e000cu
#define CV_CALL_RT_LIT_FLAT_POLYGON 0x2e000du
#define CV_CALL_RT_LIT_SHADED_POLYGON 0x2e000eu
#define CV_CALL_RT_CLEAR 0x2e000fu
#define CV_CALL_RT_NEXT_BUFFER 0x2e0010u
#define CV_CALL_RT_CLOSE 0x2e0011u
#define CV_CALL_RT_SHOW 0x2e0012u

/* Colour kinds: a shaded ramp of many levels, a colour with three levels
 * (black, itself, white), a fixed colour. */
#define CV_RT_RAMP 0
#define CV_RT_THREE 1
#define CV_RT_FIXED 2

/* Render modes (re_configure): 0 flat, 1 flat dithered, 2 flat lit,
 * 3 flat lit dithered, 4 shaded dithered, 5 shaded lit dithered. */

/* A polygon of `count` vertices (pairs of x, y frame-buffer pixels); two
 * vertices are a line. */
typedef struct CtRtFlatRequest {
  CtInt32 count;
  CtInt32 colour;
  CtInt32 intensity;
  CtInt32 word; /* passed through */
  const CtInt32 *vertices;
} CtRtFlatRequest;

typedef struct CtRtShadedRequest {
  CtInt32 count;
  CtInt32 colour;
  const CtInt32 *intensities; /* one per vertex */
  CtInt32 word;
  const CtInt32 *vertices;
} CtRtShadedRequest;

typedef struct CtRtLitFlatRequest {
  CtInt32 count;
  CtInt32 material;
  CtVector normal;
  CtInt32 word;
  const CtInt32 *vertices;
} CtRtLitFlatRequest;

typedef struct CtRtLitShadedRequest {
  CtInt32 count;
  CtInt32 material;
  const CtVector *normals; /* one per vertex */
  CtInt32 word;
  const CtInt32 *vertices;
} CtRtLitShadedRequest;

/* Entry point types, by callback id. */
typedef CtStatus (*CtRtOpenFunc)(CtDriver driver);
typedef CtInt32 (*CtRtAddColourFunc)(CtNat8 red, CtNat8 green, CtNat8 blue, CtInt32 kind);
typedef CtInt32 (*CtRtAddColourFloatFunc)(float red, float green, float blue, CtInt32 kind);
typedef CtInt32 (*CtRtAddMaterialFunc)(CtInt32 colour, float ambient, float diffuse);
typedef CtStatus (*CtRtConfigureFunc)(CtInt32 options, CtInt32 mode, CtInt32 flag);
typedef CtStatus (*CtRtVoidFunc)(void); /* prepare, next buffer, close, show */
typedef CtStatus (*CtRtAmbientFunc)(float level);
typedef CtInt32 (*CtRtAddLightFunc)(const CtVector *direction, float intensity);
typedef CtStatus (*CtRtSetLightFunc)(CtInt32 light, const CtVector *direction, float intensity);
typedef CtStatus (*CtRtFlatFunc)(const CtRtFlatRequest *request);
typedef CtStatus (*CtRtShadedFunc)(const CtRtShadedRequest *request);
typedef CtStatus (*CtRtLitFlatFunc)(const CtRtLitFlatRequest *request);
typedef CtStatus (*CtRtLitShadedFunc)(const CtRtLitShadedRequest *request);
typedef CtStatus (*CtRtClearFunc)(CtInt32 x0, CtInt32 x1, CtInt32 y0, CtInt32 y1);

/* Module entry of "cvrt". */
CV_API CtStatus re_module_query(CtNat32 query, CtData *answer);

#endif /* CV_REALTIME_H */
