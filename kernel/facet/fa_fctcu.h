/* fa_fctcu.h - face-curve faceting: the points along a face edge's curve,
 * chosen by recursive halving of its parameter interval under the
 * refinement criteria (optionally clipped at the front plane), handed to
 * the caller through start, add and end callbacks.
 *
 * A curve is cut into spans at its discontinuities; the point two spans
 * share is emitted once. Not re-entrant: the sample pool exists only while
 * one span is faceted. */
#ifndef FA_FCTCU_H
#define FA_FCTCU_H

#include "fa_surface.h"

/* One sample of the curve (pool 0xd0012). */
typedef struct FaCurveSample {
  CtDouble t;
  CtDouble world[3]; /* after the transform */
  CtDouble model[3]; /* on the surface, before the transform */
  CtDouble uv[2];
  CtDouble tangent[3]; /* unit length when it could be found */
  CtHPoint projected;
  CtBoolean front;   /* projects in front of the eye (or nothing is projected) */
  CtNat8 held;       /* the halving still uses it */
  CtNat8 no_tangent; /* the sampling found no tangent */
} FaCurveSample;

/* Bits of the output context's flags word. The caller may set FA_CURVE_UV
 * itself to have every sample carry its uv. */
enum { FA_CURVE_UV = 0x1, FA_CURVE_TANGENT = 0x4, FA_CURVE_PROJECT = 0x20 };

typedef struct FaCurveContext {
  CtNat32 flags;
  CtPointer user;
} FaCurveContext;

typedef void (*FaCurveOut)(FaCurveContext *context, const FaCurveSample *sample);

/* Facet-call flags: clip at the front plane. */
enum { FA_CURVE_CLIP = 0x1 };

/* Facets curve over [t0, t1], cut at the n ascending discontinuities disc.
 * 0, 0x40000012 while another faceting runs, 0x20000042 when interrupted
 * (what was emitted stays, and the span's end is emitted), 0x40000006 when
 * the sample pool runs dry. */
CtStatus fa_face_curve_facet(SfSurfaceCurve *curve, CtTransform transform,
                             const FaRefinement *criteria, CtNat32 flags, FaInterruptTest interrupt,
                             CtDouble t0, CtDouble t1, CtNat32 n, const CtDouble *disc,
                             FaCurveContext *context, FaCurveOut start, FaCurveOut add,
                             FaCurveOut end);

/* Fills sample (its t set) as the context asks; 1 when no tangent could be
 * found. */
CtInt32 fa_curve_sample(SfSurfaceCurve *curve, const FaCurveContext *context, CtTransform transform,
                        FaCurveSample *sample);
/* The sum of the derivatives at widening parameter pairs around t; 0 when
 * one is at least 1e-10 long, 1 after five tries. */
CtInt32 fa_curve_tangent_fallback(SfSurfaceCurve *curve, CtDouble t, CtDouble tangent[3],
                                  CtDouble *length);

#endif
