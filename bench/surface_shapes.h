// Shapes made through the implicit-primitive and patch APIs for the
// faceting pictures: sections of implicit surfaces, a bi-cubic patch mesh
// and a trimmed B-spline patch. Each answers null when it cannot be made.
#pragma once

#include "cv.h"

namespace facetscene {

// Half a torus (tube 0.3, ring 0.75) whose axis leans towards the viewer.
CtPrim half_torus(const CtDouble centre[3]);
// The band of a sphere of radius 0.9 between heights -0.45 and 0.6.
CtPrim sphere_band(const CtDouble centre[3]);
// A cone of base radius 0.8 standing 1.8 high on base.
CtPrim cone(const CtDouble base[3]);
// A 2 x 2 bi-cubic patch mesh (7 x 7 points, step 3) of a rippled sheet
// 1.8 wide and high from corner.
CtPrim rippled_mesh(const CtDouble corner[3]);
// A bent cubic B-spline sheet 1.8 wide and high from corner with a round
// hole (a rational B-spline circle) and a square one (linear trims).
CtPrim trimmed_sheet(const CtDouble corner[3]);

} // namespace facetscene
