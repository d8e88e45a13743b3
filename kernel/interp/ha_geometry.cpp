/* ha_geometry.cpp - the harness's geometry commands: polygons and meshes
 * with per-vertex data, implicit surfaces and their sections, patches and
 * trimming curves, groups and instances, transforms and sidedness; and its
 * extra commands (version, weights, deleting the scene).
 *
 * Rational control points are homogeneous; with the old-weights switch
 * on they are typed with x, y, z (or u, v) not yet multiplied by w and the
 * command multiplies them. Lists read for one command live in arrays the
 * next command reuses. */
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "ha_commands.h"

namespace {

/* The floats per vertex of a token. */
CtInt32 floats_of(CtInt32 token) {
  // The codes pair with the names in read_tokens: 1031 (uv coords), 1032 (uv change) and 1034 (tex
  // coords) take two floats and 1033 (uv derivs) takes six. A code not listed here, an unknown one
  // included, is read as three floats per vertex.
  switch (token) {
  case 1031:
  case 1032:
  case 1034: return 2;
  case 1033: return 6;
  default: return 3;
  }
}

// Scratch storage that keeps its capacity from one command to the next. Two lists needed at the
// same time must use different arrays, which is why there are two for knots and two for limits. An
// array added here also has to be added to ha_geometry_arrays_free.
HaArray g_tokens, g_token_data, g_token_starts, g_counts, g_indices, g_knots, g_knots2, g_limits,
    g_limits2, g_points, g_curves, g_orders, g_mesh, g_handles, g_objects;

// Gives room for n items of T plus one spare, so the request is never zero bytes: n = 5 asks for
// six items, and n = 0 or a negative n for one. A later call on the same array may release the
// block, so an earlier pointer into it must not be used after that.
template <typename T>
T *array_of(HaArray *a, long n) {
  return (T *)ha_array(a, (size_t)(n > 0 ? n : 0) * sizeof(T) + sizeof(T));
}


/* n counts read with the prompt into array, and their sum (a negative
 * count adds nothing); null when they cannot be read. */
CtInt32 *read_counts(HaArgs &a, HaArray *array, CtString prompt, CtInt32 n, long *sum) {
  // The sum sizes the list that is read next. Counts of 3, -1 and 4 give 7, while the array keeps
  // the -1 as typed and the caller passes it on to the kernel.
  CtInt32 *counts = array_of<CtInt32>(array, n);
  if (!counts) return nullptr;
  a.ints(prompt, n, counts);
  if (!a.ok) return nullptr;
  *sum = 0;
  for (CtInt32 k = 0; k < n; k++) *sum += counts[k] > 0 ? counts[k] : 0;
  return counts;
}

/* Reads k tokens and their arrays of vertices values each; the data pointers
 * of the items in starts. */
bool read_tokens(HaArgs &a, CtInt32 k, long vertices, bool mesh, CtInt32 **tokens,
                 CtFloat ***starts) {
  // Checked before the count sizes any array. The failure goes into a.ok as well as the result, so
  // callers may test either.
  if (k < 0 || k > CV_COMPAT_TOKENS_MAX) { /* more items than the polygon tables hold */
    ha_error_marker(a.pos);
    return a.ok = false;
  }
  CtInt32 *t = array_of<CtInt32>(&g_tokens, k);
  CtFloat **s = array_of<CtFloat *>(&g_token_starts, k);
  if (!t || !s) return a.ok = false;
  a.tokens(mesh ? "tokens array? " : "tokens? ", k, t);
  if (!a.ok) return false;
  // The total is taken first so that all values fit one block. Growing the array between tokens
  // would move it and leave the pointers already stored in s dangling.
  long total = 0;
  // Four vertices with tokens 1025 and 1031 need 4 * 3 + 4 * 2 = 20 floats.
  for (CtInt32 j = 0; j < k; j++) total += vertices * floats_of(t[j]);
  CtFloat *data = array_of<CtFloat>(&g_token_data, total);
  if (!data) return a.ok = false;
  // Used only in the mesh prompts; the order must match the indices chosen in the conditional
  // chain below.
  static const char *const kinds[] = {"positions", "colours",   "normals",    "uv coords",
                                      "uv change", "uv derivs", "tex coords", "transparency"};
  long at = 0;
  // Stops at the first array that fails, so the later entries of s may be unset; callers use them
  // only when the result is true.
  for (CtInt32 j = 0; j < k && a.ok; j++) {
    char prompt[64];
    if (mesh) {
      const CtInt32 code = t[j];
      const char *kind = code == 1025   ? kinds[0]
                         : code == 1028 ? kinds[1]
                         : code == 1030 ? kinds[2]
                         : code == 1031 ? kinds[3]
                         : code == 1032 ? kinds[4]
                         : code == 1033 ? kinds[5]
                         : code == 1034 ? kinds[6]
                         : code == 1035 ? kinds[7]
                                        : "type unknown";
      snprintf(prompt, sizeof prompt, "token array %d (%s)? ", (int)j + 1, kind);
    } else {
      snprintf(prompt, sizeof prompt, "token array %d? ", (int)j + 1);
    }
    const long n = vertices * floats_of(t[j]);
    // Each token's values follow directly on those of the one before: in the case of four vertices
    // with tokens 1025 and 1031, s[0] is data and s[1] is data + 12.
    s[j] = data + at;
    a.floats(prompt, (CtInt32)n, data + at);
    at += n;
  }
  *tokens = t;
  *starts = s;
  return a.ok;
}

// Reads the vertex count before the token count, since read_tokens needs both to size its data.
// The result is the new handle, or -1 when the arguments cannot be read.
CtInt32 create_polygon(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtInt32 n = a.integer("no of verts? "), k = a.integer("no of token-value items? ");
  CtInt32 *tokens = nullptr;
  CtFloat **arrays = nullptr;
  if (!a.ok || !read_tokens(a, k, n, false, &tokens, &arrays)) return -1;
  return ha_handle(CvCreatePolygon(n, k, tokens, arrays));
}

// The vertex count is never asked for: it follows from the largest index. The reads depend on each
// other in turn, the polygon count sizing the counts, their sum sizing the indices, and the
// indices sizing the vertex data.
CtInt32 create_point_mesh(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtInt32 p = a.integer("no of polys? ");
  if (!a.ok) return -1;
  long s = 0;
  CtInt32 *counts = read_counts(a, &g_counts, "no of vertices array? ", p, &s);
  if (!counts) return -1;
  CtInt32 *indices = array_of<CtInt32>(&g_indices, s);
  if (!indices) return -1;
  a.ints("indices array? ", (CtInt32)s, indices);
  CtInt32 k = a.integer("no of token-value items? ");
  if (!a.ok) return -1;
  // Starting at 0 means that an empty index list still asks for the values of one vertex, and that
  // a negative index does not lower the count.
  CtInt32 m = 0;
  // Two triangles with indices 0 1 2 2 1 3 give m = 3, so four vertices are read.
  for (long j = 0; j < s; j++) m = indices[j] > m ? indices[j] : m;
  CtInt32 *tokens = nullptr;
  CtFloat **arrays = nullptr;
  if (!read_tokens(a, k, (long)m + 1, true, &tokens, &arrays)) return -1;
  return ha_handle(CvCreatePolygonPointMesh(p, counts, indices, k, tokens, arrays));
}

/* ---- Implicit surfaces ---- */

CtInt32 create_sphere(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtFloat c[3];
  a.floats("centre? ", 3, c);
  CtFloat r = a.real("radius? ");
  // The arguments are read in full first and a.ok is tested once, so the kernel is not called with
  // a half-read centre or radius.
  return a.ok ? ha_handle(CvCreateSphere(c, r)) : -1;
}

// Changes an existing sphere, so it returns 0 and no handle. The order of the reads is the order
// in which the user types the values, which differs from no argument of the kernel call.
CtInt32 section_sphere(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtPrim p = a.object<struct PgPrim>("sphere handle? ");
  CtFloat axis[3], ref[3];
  a.floats("axis? ", 3, axis);
  CtFloat lo = a.real("latitude min? "), hi = a.real("latitude max? ");
  a.floats("longitude reference? ", 3, ref);
  CtFloat angle = a.real("longitude angle? ");
  if (a.ok) CvSectionSphere(p, axis, lo, hi, ref, angle);
  return 0;
}

/* A surface given by two points (or a centre and a normal) and one or two
 * radii. */
template <auto Create, HaPrompt First, HaPrompt Second, HaPrompt... Radii>
CtInt32 create_round(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtFloat p[3], q[3];
  a.floats(First.text, 3, p);
  a.floats(Second.text, 3, q);
  // A braced list is evaluated from left to right, which the arguments of a function call are not.
  // Moving these reads into the call to Create could swap the two radii.
  const CtFloat r[] = {a.real(Radii.text)...}; /* read in order */
  if (!a.ok) return -1;
  // The branch not taken is discarded at compile time, so Create is compiled only with the number
  // of arguments it has: one radius for cylinder and disk, two for cone, torus and paraboloid.
  if constexpr (sizeof...(Radii) == 1)
    return ha_handle(Create(p, q, r[0]));
  else
    return ha_handle(Create(p, q, r[0], r[1]));
}

// Shared body for the surfaces whose section is just a reference direction and an angle. The
// prompt is an ordinary argument here, so small wrappers supply it and give the command table
// functions of the two-argument form it holds.
template <CtStatus (*Section)(CtPrim, const CtFloat *, CtDouble)>
CtInt32 section_simple(char *line, CtInt32 at, CtString prompt) {
  HaArgs a(line, at);
  CtPrim p = a.object<struct PgPrim>(prompt);
  CtFloat ref[3];
  a.floats("longitude reference? ", 3, ref);
  CtFloat angle = a.real("longitude angle? ");
  if (a.ok) Section(p, ref, angle);
  return 0;
}

CtInt32 section_cone(char *l, CtInt32 at) {
  return section_simple<CvSectionCone>(l, at, "cone handle? ");
}
CtInt32 section_cylinder(char *l, CtInt32 at) {
  return section_simple<CvSectionCylinder>(l, at, "cylinder handle? ");
}
CtInt32 section_disk(char *l, CtInt32 at) {
  return section_simple<CvSectionDisk>(l, at, "disk handle? ");
}
CtInt32 section_paraboloid(char *l, CtInt32 at) {
  return section_simple<CvSectionParaboloid>(l, at, "paraboloid handle? ");
}

// Kept apart from section_simple because a torus section also takes a phi range. The declarations
// on one line are initialised in order, so the angle is read before the two limits.
CtInt32 section_torus(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtPrim p = a.object<struct PgPrim>("torus handle? ");
  CtFloat ref[3];
  a.floats("longitude reference? ", 3, ref);
  CtFloat angle = a.real("longitude angle? "), lo = a.real("phi min? "), hi = a.real("phi max? ");
  if (a.ok) CvSectionTorus(p, ref, angle, lo, hi);
  return 0;
}

/* ---- Patches and trims ---- */

/* Reads a mesh of n points of (4 when rational, else 3) floats. */
CtFloat *read_mesh(HaArgs &a, CtInt32 rational, long n) {
  // Testing a.ok here covers the reads the caller made before, so the patch commands need no test
  // of their own. The upper bound keeps the float count at 4000000 or less, which fits the cast to
  // CtInt32 below. Callers multiply as long so that a large grid reaches this test unwrapped where
  // long has 64 bits: 50000 by 50000 arrives as 2500000000.
  if (!a.ok || n <= 0 || n > 1000000) return a.ok = false, nullptr;
  const long values = n * (rational ? 4 : 3);
  CtFloat *mesh = array_of<CtFloat>(&g_mesh, values);
  if (!mesh) return a.ok = false, nullptr;
  a.floats("mesh? ", (CtInt32)values, mesh);
  return a.ok ? mesh : nullptr;
}

/* With the old-weights switch on, (x, y, z, w) becomes (x w, y w, z w, w). */
void old_weights(CtFloat *points, long n, CtInt32 per_point) {
  // Works in place on the scratch array, so it must run once per command, after the points are
  // read and before they go to the kernel.
  if (!ha_state->old_weights) return;
  for (long k = 0; k < n; k++) {
    CtFloat *p = points + k * per_point;
    // The weight is the last float and is left as it is. With four floats per point, (2, 4, 6,
    // 0.5) becomes (1, 2, 3, 0.5); with three, the trim point (1, 2, 3) becomes (3, 6, 3).
    for (CtInt32 j = 0; j < per_point - 1; j++) p[j] *= p[per_point - 1];
  }
}

/* One parametric direction of a B-spline patch: its count of points,
 * order, knots and parameter range. */
struct Direction {
  // Both are at least 1 once read_direction has returned true.
  CtInt32 n, order;
  // Points into a shared array and is not owned; u and v must therefore be read into different
  // arrays.
  CtFloat *knots;
  CtFloat min, max;
};

// The questions for one direction, so that read_direction can serve both u and v.
struct DirectionPrompts {
  CtString n, order, knots, min, max;
};

const DirectionPrompts kU = {"nu? ", "u order? ", "u knot vector? ", "u min? ", "u max? "};
const DirectionPrompts kV = {"nv? ", "v order? ", "v knot vector? ", "v min? ", "v max? "};

/* False when a direction cannot be read or has no points or no order. */
bool read_direction(HaArgs &a, const DirectionPrompts &prompts, HaArray *knots, Direction *d) {
  // The count and the order are checked before they size the knot array.
  d->n = a.integer(prompts.n), d->order = a.integer(prompts.order);
  if (!a.ok || d->n <= 0 || d->order <= 0) return false;
  // A B-spline has as many knots as points plus order: 4 points of order 4 take 8 knots.
  d->knots = array_of<CtFloat>(knots, d->n + d->order);
  if (!d->knots) return false;
  a.floats(prompts.knots, d->n + d->order, d->knots);
  // A failure in the knots or in these limits does not change the result; it is left in a.ok,
  // which the next step of the command tests.
  d->min = a.real(prompts.min), d->max = a.real(prompts.max);
  return true;
}

// Reads the u direction, the v direction and then the mesh, whose size is the product of the two
// point counts. The rational flag comes first because it decides whether a point has three or four
// floats.
CtInt32 create_bspline_patch(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtInt32 r = a.boolean("rational? ");
  Direction u, v;
  // The second direction is read only when the first succeeded, and into g_knots2, so that the u
  // knots are still there for the kernel call.
  if (!read_direction(a, kU, &g_knots, &u) || !read_direction(a, kV, &g_knots2, &v)) return -1;
  CtFloat *mesh = read_mesh(a, r, (long)u.n * v.n);
  if (!mesh) return -1;
  // Only rational points carry a weight; with three floats per point the call would treat z as
  // one.
  if (r) old_weights(mesh, (long)u.n * v.n, 4);
  return ha_handle(CvCreateBsplinePatch(r, u.n, u.order, u.knots, u.min, u.max, v.n, v.order,
                                        v.knots, v.min, v.max, mesh));
}

CtInt32 create_bezier_patch(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtInt32 r = a.boolean("rational? "), nu = a.integer("nu? "), nv = a.integer("nv? ");
  // Also catches a failed read of the flag or of the counts: read_mesh then returns null and the
  // command gives -1.
  CtFloat *mesh = read_mesh(a, r, (long)nu * nv);
  return mesh ? ha_handle(CvCreateBezierPatch(r, nu, nv, mesh)) : -1;
}

CtInt32 create_bicubic_patch(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtInt32 r = a.boolean("rational? ");
  // A single bicubic patch has 4 by 4 control points, so this reads 48 floats, or 64 when
  // rational.
  CtFloat *mesh = read_mesh(a, r, 16);
  return mesh ? ha_handle(CvCreateBicubicPatch(r, mesh)) : -1;
}

// The mesh holds nu * nv points whatever the steps and periodic flags say; those are passed to the
// kernel as typed.
CtInt32 create_bicubic_mesh(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtInt32 r = a.boolean("rational? ");
  CtInt32 nu = a.integer("nu? "), us = a.integer("u step? "), up = a.boolean("u periodic? ");
  CtInt32 nv = a.integer("nv? "), vs = a.integer("v step? "), vp = a.boolean("v periodic? ");
  CtFloat *mesh = read_mesh(a, r, (long)nu * nv);
  return mesh ? ha_handle(CvCreateBicubicPatchMesh(r, nu, us, up, nv, vs, vp, mesh)) : -1;
}

CtInt32 create_bilinear_patch(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtInt32 r = a.boolean("rational? ");
  // Tested early because r decides how many floats are read next.
  if (!a.ok) return -1;
  // Room for the larger case, four corners of four floats; a patch that is not rational fills only
  // the first 12.
  CtFloat corners[16];
  a.floats("patch corners? ", r ? 16 : 12, corners);
  return a.ok ? ha_handle(CvCreateBilinearPatch(r, corners)) : -1;
}

// Like the bicubic mesh but without steps, so each direction has just a count and a periodic flag.
CtInt32 create_bilinear_mesh(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtInt32 r = a.boolean("rational? ");
  CtInt32 nu = a.integer("nu? "), up = a.boolean("u periodic? ");
  CtInt32 nv = a.integer("nv? "), vp = a.boolean("v periodic? ");
  CtFloat *mesh = read_mesh(a, r, (long)nu * nv);
  return mesh ? ha_handle(CvCreateBilinearPatchMesh(r, nu, up, nv, vp, mesh)) : -1;
}

CtInt32 get_bases(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtPrim p = a.object<struct PgPrim>("patch/patch mesh handle? ");
  if (!a.ok) return 0;
  // Null beforehand, so that a call that sets neither pointer prints two empty lists and the two
  // frees do nothing.
  CtFloat *u = nullptr, *v = nullptr;
  CvGetBicubicPatchBases(p, &u, &v);
  ha_print_floats(u ? 16 : 0, u);
  ha_print_floats(v ? 16 : 0, v);
  ha_newline();
  // The bases come back as blocks that belong to the caller, and they are released here after
  // printing.
  free(u);
  free(v);
  return 0;
}

// Each basis is a 4 by 4 matrix typed as 16 floats. Both are read before either is used, so a bad
// second matrix leaves the patch unchanged.
CtInt32 set_bases(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtPrim p = a.object<struct PgPrim>("patch/patch mesh handle? ");
  CtFloat u[16], v[16];
  a.floats("u basis? ", 16, u);
  a.floats("v basis? ", 16, v);
  if (a.ok) CvSetBicubicPatchBases(p, u, v);
  return 0;
}

CtInt32 linear_trim(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtPrim p = a.object<struct PgPrim>("primitive handle? ");
  CtInt32 n = a.integer("nloops? ");
  // Zero loops is accepted and goes on to the kernel; only a negative number ends the command
  // here.
  if (!a.ok || n < 0) return 0;
  long s = 0;
  CtInt32 *counts = read_counts(a, &g_counts, "npoints? ", n, &s);
  if (!counts) return 0;
  // Two floats, u and v, per point: loops of 4 and 3 points take 14 floats.
  CtFloat *points = array_of<CtFloat>(&g_points, 2 * s);
  if (!points) return 0;
  a.floats("points? ", (CtInt32)(2 * s), points);
  // With trimming off the command still reads all its arguments, so that the same input is
  // consumed either way, and only the kernel call is left out.
  if (a.ok && ha_state->trimming) CvLinearTrimCurve(p, n, counts, points);
  return 0;
}

// The lists are nested: loops hold curves and curves hold points. The curve counts give the number
// of curves, and the point counts and orders of those curves give the lengths of the knot and
// point lists. Each list must be read before the one it sizes.
CtInt32 bspline_trim(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtPrim p = a.object<struct PgPrim>("primitive handle? ");
  CtInt32 r = a.boolean("rational? "), n = a.integer("nloops? ");
  if (!a.ok || n < 0) return 0;
  long total = 0;
  CtInt32 *curves = read_counts(a, &g_curves, "ncurves? ", n, &total);
  if (!curves) return 0;
  const CtInt32 c = (CtInt32)total;
  CtInt32 *counts = array_of<CtInt32>(&g_counts, c), *orders = array_of<CtInt32>(&g_orders, c);
  if (!counts || !orders) return 0;
  a.ints("n? ", c, counts);
  a.ints("order? ", c, orders);
  if (!a.ok) return 0;
  // All curves share one knot list and one point list, laid end to end. Two curves with 4 and 3
  // points and orders 4 and 2 give nk = 8 + 5 = 13 knots and np = 7 points.
  long nk = 0, np = 0;
  for (CtInt32 k = 0; k < c; k++) {
    nk += (counts[k] > 0 ? counts[k] : 0) + (orders[k] > 0 ? orders[k] : 0);
    np += counts[k] > 0 ? counts[k] : 0;
  }
  CtFloat *knots = array_of<CtFloat>(&g_knots, nk), *t0 = array_of<CtFloat>(&g_limits, c),
          *t1 = array_of<CtFloat>(&g_limits2, c);
  // Trim points are (u, v), or (u, v, w) when rational, so 7 points take 14 or 21 floats.
  const CtInt32 per = r ? 3 : 2;
  CtFloat *points = array_of<CtFloat>(&g_points, np * per);
  if (!knots || !t0 || !t1 || !points) return 0;
  a.floats("knot? ", (CtInt32)nk, knots);
  a.floats("t_min? ", c, t0);
  a.floats("t_max? ", c, t1);
  a.floats("points? ", (CtInt32)(np * per), points);
  // Left until after the last read, as in linear_trim, so the trimming switch does not alter what
  // the command accepts.
  if (!a.ok || !ha_state->trimming) return 0;
  if (r) old_weights(points, np, 3);
  CvBsplineTrimCurve(p, r, n, curves, counts, orders, knots, t0, t1, points);
  return 0;
}

/* ---- Groups, instances and transforms ---- */

CtPrim *read_prims(HaArgs &a, CtInt32 *n) {
  *n = a.integer("no of prims? ");
  if (!a.ok || *n < 0) return a.ok = false, nullptr;
  // Two arrays in step: the handles as typed and the objects they stand for.
  CtInt32 *h = array_of<CtInt32>(&g_handles, *n);
  CtPrim *prims = array_of<CtPrim>(&g_objects, *n);
  if (!h || !prims) return a.ok = false, nullptr;
  a.handles("primitive list? ", *n, h);
  for (CtInt32 k = 0; a.ok && k < *n; k++) {
    void *p = nullptr;
    // A handle of the wrong kind has had its diagnostic posted by ha_object_of_kind and ends the
    // loop. A handle that names nothing passes with a null object, which goes into the list for
    // the kernel to judge.
    if (!ha_object_of_kind(h[k], HA_KIND_PRIMITIVE, &p)) a.ok = false;
    prims[k] = (CtPrim)p;
  }
  return a.ok ? prims : nullptr;
}

/* An instance or a group of a primitive list. */
template <CtPrim (*Create)(CtInt32, CtPrim *)>
CtInt32 create_composite(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtInt32 n = 0;
  CtPrim *prims = read_prims(a, &n);
  // An empty list gives a non-null pointer with n = 0, so a.ok and not the pointer decides whether
  // Create is called.
  return a.ok ? ha_handle(Create(n, prims)) : -1;
}

// Prints the boolean and, for a composite only, the member count and the members as handles, all
// on one line.
CtInt32 test_composite(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtPrim p = a.object<struct PgPrim>("primitive handle? ");
  if (!a.ok) return 0;
  CtInt32 composite = 0, n = 0;
  CtPrim *prims = nullptr;
  CvTestCompositePrimitive(p, &composite, &n, &prims);
  ha_print_boolean(composite);
  if (composite) {
    ha_print(" ");
    ha_print_int(n);
    ha_print(" ");
    CtInt32 *h = array_of<CtInt32>(&g_handles, n);
    // The members are kernel pointers; they are turned into handles so that later commands can
    // name them.
    for (CtInt32 k = 0; h && k < n; k++) h[k] = ha_handle(prims[k]);
    ha_print_handles(n, h);
  }
  ha_newline();
  return 0;
}

// Makes a new transform from 16 floats and returns its handle, unlike the transform commands that
// follow, which work on one that already exists.
CtInt32 define_transform(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtFloat m[16];
  a.floats("matrix? ", 16, m);
  return a.ok ? ha_handle(CvDefineTransform(m)) : -1;
}

// Acts on the transform behind the given handle; the handle stays the same and the command returns
// 0. The rotation, scale and skew commands below work the same way.
CtInt32 translation(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtTransform t = a.object<struct XfTransform>("transform handle? ");
  CtFloat v[3];
  a.floats("translation vector? ", 3, v);
  if (a.ok) CvTranslationTransform(t, v);
  return 0;
}

// The angle is read before the axis and passed on as typed, in degrees.
CtInt32 rotation_axis(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtTransform t = a.object<struct XfTransform>("transform handle? ");
  CtFloat angle = a.real("rotation angle (degrees)? ");
  CtFloat axis[3];
  a.floats("rotation axis? ", 3, axis);
  if (a.ok) CvRotationAxisTransform(t, angle, axis);
  return 0;
}

// Takes the matrix as three rows of three floats, each under its own prompt, and calls the kernel
// only when all three were read.
CtInt32 rotation_matrix(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtTransform t = a.object<struct XfTransform>("transform handle? ");
  CtFloat r1[3], r2[3], r3[3];
  a.floats("first row? ", 3, r1);
  a.floats("second row? ", 3, r2);
  a.floats("third row? ", 3, r3);
  if (a.ok) CvRotationMatrixTransform(t, r1, r2, r3);
  return 0;
}

CtInt32 scale(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtTransform t = a.object<struct XfTransform>("transform handle? ");
  // Declarations on one line are initialised from left to right, so the answers are taken as x, y
  // and z.
  CtFloat x = a.real("x scale? "), y = a.real("y scale? "), z = a.real("z scale? ");
  if (a.ok) CvScaleTransform(t, x, y, z);
  return 0;
}

// The angle is typed first, then the two axes, whose order is kept in the call.
CtInt32 skew(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtTransform t = a.object<struct XfTransform>("transform handle? ");
  CtFloat angle = a.real("angle (degrees)? ");
  CtFloat a1[3], a2[3];
  a.floats("axis 1? ", 3, a1);
  a.floats("axis 2? ", 3, a2);
  if (a.ok) CvSkewTransform(t, angle, a1, a2);
  return 0;
}

CtInt32 set_sidedness(char *line, CtInt32 at) {
  HaArgs a(line, at);
  CtPrim p = a.object<struct PgPrim>("primitive handle? ");
  CtInt32 two = a.boolean("double sided? ");
  if (a.ok) CvSetPrimitiveSidedness(p, two);
  return 0;
}

/* ---- Extra commands ---- */

CtInt32 version(char *, CtInt32) {
  CtString v = CvGetVersion();
  ha_print(v ? v : "");
  ha_newline();
  return 0;
}

// Takes effect for the commands that follow; control points already handed to the kernel are not
// converted.
CtInt32 set_old_weights(char *, CtInt32) {
  ha_state->old_weights = 1;
  return 0;
}

CtInt32 set_new_weights(char *, CtInt32) {
  ha_state->old_weights = 0;
  return 0;
}

// Empties the scene: deletes each distinct primitive on the kernel's list and clears its handle,
// then empties the list itself.
CtInt32 delete_primitive_list(char *, CtInt32) {
  CtInt32 n = 0;
  CtPrim *prims = nullptr;
  CvGetPrimitiveList(&n, &prims);
  for (CtInt32 k = 0; k < n; k++) {
    /* A primitive listed twice is deleted once. */
    bool seen = false;
    // For the list A, B, A the third entry matches the first and is skipped. Only the pointers are
    // compared, so it does not matter that A has been deleted by then.
    for (CtInt32 j = 0; j < k && !seen; j++) seen = prims[j] == prims[k];
    if (seen) continue;
    // The handle is looked up while the object still exists and cleared after the deletion. Left
    // in the table, it would lead later commands to a deleted primitive.
    const CtInt32 h = ha_handle(prims[k]);
    CvDeletePrimitive(prims[k]);
    ha_forget_handle(h);
  }
  // The entries now name deleted objects, so the list must be replaced before anything walks it
  // again.
  CvSetPrimitiveList(0, nullptr);
  return 0;
}

// Each row pairs the command's words with its handler. The number is 1 where the handler returns a
// handle or -1, as create_sphere does, and 0 where it returns no handle, as section_sphere does. A
// new handler has to keep to the number in its row.
const HaCommandRow kGeometry[] = {
    {"create polygon", 1, create_polygon},
    {"create polygon point mesh", 1, create_point_mesh},
    {"create sphere", 1, create_sphere},
    {"section sphere", 0, section_sphere},
    {"create cone", 1,
     create_round<CvCreateCone, "point 1? ", "point 2? ", "radius 1? ", "radius 2? ">},
    {"section cone", 0, section_cone},
    {"create cylinder", 1, create_round<CvCreateCylinder, "point 1? ", "point 2? ", "radius? ">},
    {"section cylinder", 0, section_cylinder},
    {"create disk", 1, create_round<CvCreateDisk, "centre? ", "plane normal? ", "radius? ">},
    {"section disk", 0, section_disk},
    {"create torus", 1,
     create_round<CvCreateTorus, "centre? ", "plane normal? ", "minor radius? ", "major radius? ">},
    {"section torus", 0, section_torus},
    {"create paraboloid", 1,
     create_round<CvCreateParaboloid, "point 1? ", "point 2? ", "radius 1? ", "radius 2? ">},
    {"section paraboloid", 0, section_paraboloid},
    {"create bspline patch", 1, create_bspline_patch},
    {"create bezier patch", 1, create_bezier_patch},
    {"create bicubic patch", 1, create_bicubic_patch},
    {"create bicubic patch mesh", 1, create_bicubic_mesh},
    {"create bilinear patch", 1, create_bilinear_patch},
    {"create bilinear patch mesh", 1, create_bilinear_mesh},
    {"get bicubic patch bases", 0, get_bases},
    {"set bicubic patch bases", 0, set_bases},
    {"linear trim curve", 0, linear_trim},
    {"bspline trim curve", 0, bspline_trim},
    {"create instance", 1, create_composite<CvCreateInstance>},
    {"create group", 1, create_composite<CvCreateGroup>},
    {"test composite primitive", 0, test_composite},
    {"create transform", 1, ha_make<CvCreateTransform>},
    {"copy transform", 1, ha_make<CvCopyTransform, "transform handle? ">},
    {"define transform", 1, define_transform},
    {"delete transform", 0, ha_delete<CvDeleteTransform, "transform handle? ">},
    {"reset transform", 0, ha_call<CvResetTransform, "transform handle? ">},
    {"concatenate transforms", 0,
     ha_call<CvConcatenateTransforms, "first transform handle? ", "second transform handle? ">},
    {"translation transform", 0, translation},
    {"rotation axis transform", 0, rotation_axis},
    {"rotation matrix transform", 0, rotation_matrix},
    {"scale transform", 0, scale},
    {"cn_ha_skew transform", 0, skew},
    {"set primitive sidedness", 0, set_sidedness},
    {"get primitive sidedness", 0,
     ha_show<CvGetPrimitiveSidedness, ha_print_boolean, "primitive handle? ">},
    {"set primitive transform", 0,
     ha_call<CvSetPrimitiveTransform, "primitive handle? ", "transform handle? ">},
    {"get primitive transform", 0,
     ha_show<CvGetPrimitiveTransform, ha_print_handle_of<struct XfTransform>,
             "primitive handle? ">},
};

// Registered by a call of its own, apart from the geometry rows; the handlers take no arguments
// and ignore both parameters.
const HaCommandRow kExtra[] = {
    {"version", 0, version},
    {"set old weights", 0, set_old_weights},
    {"set new weights", 0, set_new_weights},
    {"delete primitive list", 0, delete_primitive_list},
};

} // namespace

// Called from ha_stop. ha_array_free leaves each array empty but usable, so the harness can be
// started again afterwards.
void ha_geometry_arrays_free(void) {
  for (HaArray *a :
       {&g_tokens, &g_token_data, &g_token_starts, &g_counts, &g_indices, &g_knots, &g_knots2,
        &g_limits, &g_limits2, &g_points, &g_curves, &g_orders, &g_mesh, &g_handles, &g_objects})
    ha_array_free(a);
}

void ha_register_geometry_commands(void) {
  // Needs ha_state, which ha_start sets before it calls this. Weights are taken as already
  // multiplied in until "set old weights" is run.
  ha_state->old_weights = 0;
  ha_register_rows(kGeometry);
}

void ha_register_extra_commands(void) { ha_register_rows(kExtra); }
