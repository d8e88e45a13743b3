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
/* The sub-patch's evaluation at its local (u, v); derivatives scaled by
 * the sub-patch counts over the mesh's range. */
CtStatus pt_mesh_point(CtPointer data, const CtDouble uv[2], CtDouble p[3]);
CtStatus pt_mesh_derivs1(CtPointer data, const CtDouble uv[2], CtDouble p[3], CtDouble du[3],
                         CtDouble dv[3]);

#endif
