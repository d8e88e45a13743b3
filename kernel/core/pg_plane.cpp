/* pg_plane.cpp - plane equations, signed areas and normal spread of
 * polygons.
 *
 * The plane is Newell's: the sum of the cross products of consecutive
 * positions taken about the ring's mean, which is exact for planar rings
 * and a least-squares normal for nearly planar ones. Its direction follows
 * the ring by the right-hand rule. */
#include <math.h>

#include "pg_internal.h"

// Works out a polygon's plane, signed area and normal spread by walking its circular vertex
// reference ring. Each walk steps to next before it reads, so the ring's own node comes last and
// closes the loop. Positions and normals are copied out of the vertex block at offsets looked up
// per primitive, a negative offset meaning the property is absent. Area and spread take the plane
// from the polygon's plane property, so they depend on that being available.
static inline void pg_world(CtPrim prim, CtVert v, double out[3]) {
  CtFloat w[3];
  memcpy(w, (unsigned char *)v + pg_offset(prim, CV_PROP_VERT_WORLD), sizeof w);
  out[0] = w[0], out[1] = w[1], out[2] = w[2];
}

// Other primitive types return 0 with out untouched. A null out only tests whether the polygon has
// a usable plane.
CtStatus pg_plane(CtPrim prim, CtPoly poly, CtFloat out[4]) {
  CtPrimType t = prim->flags & CV_PRIM_TYPE_MASK;
  if (t < CV_PRIM_TYPE_POLY || t > CV_PRIM_TYPE_MESH_WITH_HOLES) return 0;
  if (pg_offset(prim, CV_PROP_VERT_WORLD) < 0) return CV_STATUS_FAILED; /* no positions */
  CtVref ring = (CtVref)pg_get_ptr(prim, poly, CV_PROP_POLY_VREFS);
  if (!ring) return CV_STATUS_FAILED;
  double m[3] = {0, 0, 0}, p[3];
  CtNat32 n = 0;
  CtVref r = ring;
  do {
    r = r->next;
    if (!r->item) return CV_STATUS_FAILED; /* a reference naming no vertex */
    pg_world(prim, (CtVert)r->item, p);
    m[0] += p[0], m[1] += p[1], m[2] += p[2];
    n++;
  } while (r != ring);
  m[0] /= n, m[1] /= n, m[2] /= n;
  double N[3] = {0, 0, 0}, a[3], b[3];
  r = ring;
  pg_world(prim, (CtVert)r->item, a); /* the last, paired with the first */
  a[0] -= m[0], a[1] -= m[1], a[2] -= m[2];
  do {
    r = r->next;
    pg_world(prim, (CtVert)r->item, b);
    // Working relative to the mean keeps the products small when the polygon lies far from the
    // origin.
    b[0] -= m[0], b[1] -= m[1], b[2] -= m[2];
    N[0] += a[1] * b[2] - a[2] * b[1];
    N[1] += a[2] * b[0] - a[0] * b[2];
    N[2] += a[0] * b[1] - a[1] * b[0];
    a[0] = b[0], a[1] = b[1], a[2] = b[2];
  } while (r != ring);
  double len = sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
  // For a planar ring this length is twice the area: a unit square gives 2. Collinear rings and
  // those of one or two vertices give about 0 and have no normal.
  if (len <= pg_state->plane_tol) return CV_STATUS_FAILED;
  double A = N[0] / len, B = N[1] / len, C = N[2] / len;
  if (!out) return 0;
  out[0] = (CtFloat)A;
  out[1] = (CtFloat)B;
  out[2] = (CtFloat)C;
  // Puts the mean on the plane: normal (0, 0, 1) with mean z 3 gives -3.
  out[3] = (CtFloat)(-(A * m[0] + B * m[1] + C * m[2]));
  return 0;
}

static const CtFloat *pg_plane_of(CtPrim prim, CtPoly poly) {
  CtData d;
  CvDataSetNull(&d);
  if (CvPolygonGetProperty(prim, poly, CV_PROP_POLY_PLANE, &d)) return nullptr;
  return (const CtFloat *)d.value.ptr;
}

CtFloat pg_area(CtPrim prim, CtPoly poly) {
  CtVref ring = (CtVref)pg_get_ptr(prim, poly, CV_PROP_POLY_VREFS);
  if (!ring || pg_offset(prim, CV_PROP_VERT_WORLD) < 0) return 0;
  const CtFloat *plane = pg_plane_of(prim, poly);
  if (!plane) return 0;
  double S[3] = {0, 0, 0}, a[3], b[3];
  CtVref r = ring;
  if (!r->item) return 0;
  pg_world(prim, (CtVert)r->item, a);
  do {
    r = r->next;
    if (!r->item) return 0;
    pg_world(prim, (CtVert)r->item, b);
    S[0] += a[1] * b[2] - a[2] * b[1];
    S[1] += a[2] * b[0] - a[0] * b[2];
    S[2] += a[0] * b[1] - a[1] * b[0];
    a[0] = b[0], a[1] = b[1], a[2] = b[2];
  } while (r != ring);
  // A unit square anticlockwise about the plane normal has S = (0, 0, 2) and area 1; with the
  // normal reversed, -1.
  return (CtFloat)(0.5 * (plane[0] * S[0] + plane[1] * S[1] + plane[2] * S[2]));
}

CtFloat pg_angle(CtPrim prim, CtPoly poly) {
  CtInt32 no = pg_offset(prim, CV_PROP_VERT_NORMAL);
  if (no < 0) return 0;
  CtVref ring = (CtVref)pg_get_ptr(prim, poly, CV_PROP_POLY_VREFS);
  const CtFloat *plane = ring ? pg_plane_of(prim, poly) : nullptr;
  if (!plane) return 0;
  // Starting at 1 also keeps a cosine rounded above 1 out of acos.
  double m = 1;
  CtVref r = ring;
  do {
    r = r->next;
    if (!r->item) return 0;
    CtFloat n[3];
    memcpy(n, (unsigned char *)r->item + no, sizeof n);
    double c = fabs((double)n[0] * plane[0] + (double)n[1] * plane[1] + (double)n[2] * plane[2]);
    if (c < m) m = c;
  } while (r != ring);
  // The smallest cosine is the widest tilt, doubled: 0.866 gives about 1.05 radians.
  return (CtFloat)(2 * acos(m));
}
