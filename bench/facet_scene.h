// A kernel started with the renderers and the surface, faceting and
// implicit-surface modules, and implicit surface primitives made the way
// their constructors make them (parameter box, bounds, periods, flags), for
// the faceting programs under bench/.
#pragma once

#include "cv.h"
#include "surface/im_vars.h"

namespace facetscene {

// Opens the kernel with the front end's modules; false when a module does
// not start.
bool start_kernel();

// A surface primitive of class c on origin o and axis w with the class's
// parameters, over the rectangle rect, with its surface flags and its world
// box from the class's bounds callback. Null when it cannot be made.
CtPrim implicit(ImClass c, const CtDouble o[3], const CtDouble w[3], const CtDouble param[3],
                const CtDouble rect[4], CtSurfFlag flags);
// The common shapes, as their constructors make them.
CtPrim sphere(const CtDouble centre[3], CtDouble radius);
CtPrim cylinder(const CtDouble base[3], CtDouble radius, CtDouble height);
CtPrim torus(const CtDouble centre[3], CtDouble major, CtDouble tube);

// A flat rectangle at origin o spanned by the axes a and b (parameters
// 0 .. 1 each), facing a x b.
CtPrim plate(const CtDouble o[3], const CtDouble a[3], const CtDouble b[3]);

// Trims prim: a round hole of radius r about (u, v) in its parameter
// plane, or a hole along the parameter points given (clockwise); with
// on_edge(s), each of its sides lies on an edge, as where other faces share
// them. False when the loop cannot be made.
bool cut_circle(CtPrim prim, CtDouble u, CtDouble v, CtDouble r, bool on_edge = false);
bool cut_polygon(CtPrim prim, const CtDouble (*uv)[2], int n, bool on_edges = false);

// Gives prim a refinement of this one criterion (a double), released when
// the primitive goes.
bool refine(CtPrim prim, CtFacetCriterion criterion, CtDouble value);

} // namespace facetscene
