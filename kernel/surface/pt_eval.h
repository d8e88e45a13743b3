/* pt_eval.h - the point and derivative callbacks of the patch classes. */
#ifndef PT_EVAL_H
#define PT_EVAL_H

#include "pt_vars.h"

CtStatus pt_bspline_point(CtPointer data, const CtDouble uv[2], CtDouble p[3]);
CtStatus pt_bspline_derivs1(CtPointer data, const CtDouble uv[2], CtDouble p[3], CtDouble du[3],
                            CtDouble dv[3]);
CtStatus pt_bicubic_point(CtPointer data, const CtDouble uv[2], CtDouble p[3]);
CtStatus pt_bicubic_derivs1(CtPointer data, const CtDouble uv[2], CtDouble p[3], CtDouble du[3],
                            CtDouble dv[3]);
CtStatus pt_bilinear_point(CtPointer data, const CtDouble uv[2], CtDouble p[3]);
CtStatus pt_bilinear_derivs1(CtPointer data, const CtDouble uv[2], CtDouble p[3], CtDouble du[3],
                             CtDouble dv[3]);
/* The point and derivatives of the patch whose derivative callback is
 * evaluator, with the parameters of the directions in mirrored (bit 0 u,
 * bit 1 v) measured from 1: t there is the parameter 1 - t, kept to its
 * digits however near 1 (a heavy side's weights crowd most of a rational
 * patch there), and the derivatives are with respect to t.
 * CV_STATUS_ERROR_ARGUMENT for a class that cannot (every one but the
 * bi-linear patch). */
CtStatus pt_derivs1_mirrored(CtSurfDerivs1Func evaluator, CtPointer data, const CtDouble uv[2],
                             CtNat8 mirrored, CtDouble p[3], CtDouble du[3], CtDouble dv[3]);
/* The sub-patch's evaluation at its local (u, v); derivatives scaled by
 * the sub-patch counts over the mesh's range. */
CtStatus pt_mesh_point(CtPointer data, const CtDouble uv[2], CtDouble p[3]);
CtStatus pt_mesh_derivs1(CtPointer data, const CtDouble uv[2], CtDouble p[3], CtDouble du[3],
                         CtDouble dv[3]);

#endif
