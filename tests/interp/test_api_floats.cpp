// Every call of the public headers that takes a float or a double, by
// value or through a pointer to a type that holds one (a point, a vector,
// a colour, a matrix, bounds, an array of coordinates), given NaN, +inf
// and -inf in each float part of its input in turn, its other arguments
// sound and its handles live objects of their kinds. The call refuses
// with an argument status (a maker: no object) and a diagnostic (555, or
// 676 for a shader argument), and nothing the fixture can read back has
// changed. The few calls for
// which a value that is no number is harmless (pure arithmetic into the
// caller's own output, a query) are listed with the reason, and must only
// survive it and change nothing. Each part is also given finite values at
// the ends of float range, which every call must survive. The calls and
// their float arguments are read from the headers (preprocessed at build
// time): every such call has a row below, or the table fails.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "api_sweep.h"
#include "core/mm_alloc.h"
#include "cv.h"
#include "cv_facet.h"
#include "cv_start.h"
#include "tools/full_start_fixture.h"

namespace {

using cvtest::FullStartTest;

// The live objects the calls are given.
struct Fx {
  // The handles are null until SetUp fills them, and a row gets at them only through the Fx it is
  // passed. The view, transform, light, material and patch are also what readable() queries, so a
  // bad value that one of them took in shows as a change of its bytes.
  CtView view = nullptr;
  CtTransform xf = nullptr;
  CtShader light = nullptr;
  CtMaterial material = nullptr;
  CtDriver driver = nullptr;
  // Each image's pixels point into the fixture's face_pixels_ arrays, so those arrays must outlive
  // the images and must not be resized once SetUp has set the pointers.
  CtImage faces[6] = {};
  // A 4 x 4 bicubic patch over the unit square; the trimming and basis rows work on this one
  // object, and readable() reads its bases back.
  CtPrim patch = nullptr;
};

// The float parts of one call's input, in the order the row reads them:
// each is its sound value but part `bad_at`, which is `bad`.
struct Src {
  // `at` counts the parts handed out so far. It starts at 0 and only grows, so the default bad_at
  // of -1 matches nothing and a default Src gives sound values throughout. After a call `at` is
  // the number of float parts the row read, which sweep() uses as its loop bound.
  int at = 0, bad_at = -1;
  double bad = 0;
  // Every other reader ends here, so the part number is simply the order of the calls to d. The
  // index is compared before it is incremented: with bad_at = 1, p(1, 2, 3) gives 1, then the bad
  // value, then 3.
  double d(double v) { return at++ == bad_at ? bad : v; }
  // NaN and the infinities stay what they are when narrowed to float. Of the finite extremes, 1e38
  // still fits (the float limit is about 3.4e38) and 1e-41 becomes a subnormal float.
  float f(double v) { return (float)d(v); }
  // Braced initialisers are evaluated left to right, so x, y and z are always consecutive parts in
  // that order. Ordinary function arguments carry no such guarantee.
  CtPoint p(double x, double y, double z) { return {f(x), f(y), f(z)}; }
  CtVector v(double x, double y, double z) { return {f(x), f(y), f(z)}; }
  CtHPoint h(double x, double y, double z, double w) { return {f(x), f(y), f(z), f(w)}; }
  CtColour c(double r, double g, double b) { return {f(r), f(g), f(b)}; }
  CtDoublePoint dp(double x, double y, double z) { return {d(x), d(y), d(z)}; }
  CtDoubleVector dv(double x, double y, double z) { return {d(x), d(y), d(z)}; }
  // The vector is returned by value. Where a row writes s.fs({...}).data() the temporary lives
  // until the end of the full expression, so the pointer holds for the whole call and no longer.
  std::vector<CtFloat> fs(std::initializer_list<double> list) {
    std::vector<CtFloat> out;
    for (double x : list) out.push_back(f(x));
    return out;
  }
  std::vector<CtDouble> ds(std::initializer_list<double> list) {
    std::vector<CtDouble> out;
    for (double x : list) out.push_back(d(x));
    return out;
  }
  // nu x nv control points over the unit square (x, y, z).
  std::vector<CtDouble> grid(int nu, int nv) {
    // The u index runs fastest and each control point uses three parts, so a 4 x 4 grid has 48.
    // Both nu and nv must be at least 2, because the spacing divides by nu - 1 and nv - 1.
    std::vector<CtDouble> out;
    for (int j = 0; j < nv; j++)
      for (int i = 0; i < nu; i++) {
        // The cast keeps this from being an integer division, which would give 0 for all but the
        // last point. With nu = 4 the x values are 0, 1/3, 2/3 and 1.
        out.push_back(d((double)i / (nu - 1)));
        out.push_back(d((double)j / (nv - 1)));
        // The height rises with the product of the indices, so the surface is not flat: the last
        // corner of a 4 x 4 grid is (1, 1, 1.125).
        out.push_back(d(0.125 * i * j));
      }
    return out;
  }
  std::vector<CtFloat> fgrid(int nu, int nv) {
    // Narrowing happens after the parts are read, so part numbers are the same as in grid(), and a
    // bad value passes through the conversion unchanged.
    std::vector<CtDouble> g = grid(nu, nv);
    return std::vector<CtFloat>(g.begin(), g.end());
  }
  // A 4 x 4 matrix: the identity with a translation in the fourth row.
  std::vector<CtDouble> matrix() {
    // All sixteen elements are parts, the zeros included, with the translation at indices 12 to
    // 14. The sound values are exact in float too, so the row that narrows this matrix passes the
    // same numbers.
    return ds({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5, 0.25, 0.125, 1});
  }
  std::vector<CtDouble> bezier() {
    // The cubic Bezier basis. The matrix is symmetric, so it reads the same by rows or by columns,
    // and its small whole numbers are exact in float for the old API's row.
    return ds({-1, 3, -3, 1, 3, -6, 3, 0, -3, 3, 0, 0, 1, 0, 0, 0});
  }
};

// What a call answered: whether it did what it was asked (status 0, or
// an object made) and its status where it answers one.
struct Out {
  // For a bad part, done means the value was taken, which is a failure unless the row is marked
  // harmless. For the first, sound call it is the reverse: not done is the failure.
  bool done;
  // False for makers, whose only answer is a pointer; sweep() then leaves the status out of its
  // verdict and status is just a filler 0.
  bool has_status;
  CtStatus status;
};
// Any status other than 0 counts as not done, warnings included, so a call that does its work but
// warns about sound arguments is reported.
Out st(CtStatus s) { return {s == 0, true, s}; }
// Only whether the pointer is null matters; the object itself is neither read nor released here.
Out made(const void *p) { return {p != nullptr, false, 0}; }
// The ellipsis accepts whatever type the call returns, and the answer is thrown away. It always
// says done, so it fits only rows with a harmless reason: without one, every bad part would be
// reported as taken.
Out any(...) { return {true, false, 0}; }
// A driver's answer: one that does not provide the call has done what it
// does with it.
Out drv(CtStatus s) { return {s == 0 || s == CV_STATUS_FAILED_NOT_PROVIDED, true, s}; }

using RowFn = Out (*)(Fx &, Src &);
// Rows are aggregates, so most give only the call and keep the defaults; a row that sets `sound`
// must also spell out the nullptr for `harmless` before it. The lambdas capture nothing, which is
// what lets them convert to RowFn, so all a row uses comes through Fx and Src.
struct Row {
  RowFn call;
  // Why a value that is no number is harmless here; null when it must be
  // refused.
  const char *harmless = nullptr;
  // False for the calls whose sound arguments need what the fixture does
  // not make (a tree's mask file, the ray tracer's octree): each must
  // still refuse each part.
  bool sound = true;
};

// The point callback for the CvFaceEdgeCreate row. It maps t to (t, 0.5), so over t from 0 to 1
// the edge crosses the middle of the unit square, and it ignores its data pointer.
CtStatus no_point(CtPointer, CtDouble t, CtDouble uv[2]) {
  uv[0] = t, uv[1] = 0.5;
  return 0;
}
// An expansion that yields nothing: a count of 0 with a null array. It gives the composite row a
// real callback, so that its bounds are the only input under test.
void no_expand(CtInt32 *count, CtPrim **primitives, void *) {
  *count = 0;
  *primitives = nullptr;
}

// A non-null reason does two things in sweep(): the sound call is not required to succeed, and the
// refusal and diagnostic checks are skipped. The check that the fixture is unchanged still
// applies. The text itself is for the reader and is not printed.
const char *const kPureMap = "maps the caller's values into the caller's output; keeps nothing";
const char *const kPureMaths = "pure arithmetic answered to the caller; keeps nothing";
const char *const kPixels =
    "pixel values: each becomes a byte through id_float_to_byte, NaN as 0, infinities clamped";
const char *const kVertices =
    "vertex values, as a renderer's own: a polygon with a corner that is no point is not drawn";

// clang-format off
const std::map<std::string, Row> kRows = {
  // Shading.
  {"CvShaderSetColour", {[](Fx &x, Src &s) { return st(CvShaderSetColour(x.light, s.c(1, 0.5, 0.25))); }}},
  {"CvMaterialSetColour", {[](Fx &x, Src &s) { return st(CvMaterialSetColour(x.material, s.c(1, 0.5, 0.25))); }}},
  {"CvApplyVertexShading", {[](Fx &, Src &s) { return made(CvApplyVertexShading(s.d(1))); }}},
  {"CvEnvironmentCreateFixedCube", {[](Fx &x, Src &s) {
     // The centre is parts 0 to 2 and the size is part 3. Reading the point into a local first
     // fixes that order and gives the call an address to take.
     CtPoint c = s.p(10, 0, 0);
     return made(CvEnvironmentCreateFixedCube(x.faces, &c, s.d(4))); }}},
  {"CvEnvironmentRenderCube", {[](Fx &, Src &s) {
     CtPoint c = s.p(0, 0, 5);
     return made(CvEnvironmentRenderCube(1, &c)); }}},
  {"CvRenderCubeEnvironment", {[](Fx &, Src &s) {
     std::vector<CtFloat> c = s.fs({0, 0, 5});
     return made(CvRenderCubeEnvironment(1, c.data())); }}},
  // Views.
  {"CvViewSetResolution", {[](Fx &x, Src &s) { return st(CvViewSetResolution(x.view, 32, 24, s.d(1.5))); }}},
  {"CvViewSetClipping", {[](Fx &x, Src &s) { return st(CvViewSetClipping(x.view, s.d(2), s.d(20))); }}},
  {"CvViewSetPinhole", {[](Fx &x, Src &s) {
     // Ten parts in a fixed order: from is 0 to 2, to is 3 to 5, up is 6 to 8 and the angle is 9.
     // The up vector is not parallel to the line of sight (-1, -1.5, -12), so the sound call
     // describes a proper view.
     CtPoint from = s.p(1, 2, 12), to = s.p(0, 0.5, 0);
     CtVector up = s.v(0, 1, 0.25);
     return st(CvViewSetPinhole(x.view, &from, &to, &up, CV_PROJ_PERSPECTIVE, s.d(40))); }}},
  {"CvViewOrbit", {[](Fx &x, Src &s) { return st(CvViewOrbit(x.view, s.d(10), s.d(5))); }}},
  {"CvViewTrack", {[](Fx &x, Src &s) { return st(CvViewTrack(x.view, s.d(1), s.d(0.5), s.d(0.25))); }}},
  {"CvViewPan", {[](Fx &x, Src &s) { return st(CvViewPan(x.view, s.d(10), s.d(5))); }}},
  {"CvViewRoll", {[](Fx &x, Src &s) { return st(CvViewRoll(x.view, s.d(10))); }}},
  {"CvViewZoom", {[](Fx &x, Src &s) { return st(CvViewZoom(x.view, s.d(1.5))); }}},
  {"CvViewMove", {[](Fx &x, Src &s) { return st(CvViewMove(x.view, s.d(0.5))); }}},
  {"CvViewFit", {[](Fx &x, Src &s) {
     // The six values go in as a low and a high for each axis in turn, whereas the CvSetBounds row
     // passes three lows and then three highs.
     std::vector<CtFloat> b = s.fs({-1, 1, -2, 2, -0.5, 0.5});
     return st(CvViewFit(x.view, b.data())); }}},
  {"CvViewSetMatrices", {[](Fx &x, Src &s) {
     CtMatrix w, v;
     // The sound values are the view's own current matrices, so the pair handed back belongs
     // together whatever view is set. The two loops then pass each element through Src, which
     // makes 32 parts with the first matrix as 0 to 15.
     CvViewGetMatrices(x.view, w, v);
     for (double &e : w) e = s.d(e);
     for (double &e : v) e = s.d(e);
     return st(CvViewSetMatrices(x.view, w, v)); }}},
  {"CvPathPoint3", {[](Fx &, Src &s) {
     // A path is begun in every call, so the row does not lean on one left by an earlier call of
     // the sweep.
     CvPathBegin();
     CtPoint p = s.p(1, 1, 0);
     return st(CvPathPoint3(&p)); }}},
  {"CvPathPoint4", {[](Fx &, Src &s) {
     CvPathBegin();
     CtHPoint p = s.h(1, 1, 0.5, 1);
     return st(CvPathPoint4(&p)); }}},
  {"CvViewProjectWorldToScreen", {[](Fx &, Src &s) {
     CtPoint p = s.p(1, 1, 0);
     // The output is not looked at. For the mapping rows it only matters that the call comes back
     // and leaves the fixture's state alone.
     CtHPoint o;
     return any(CvViewProjectWorldToScreen(&p, &o)); }, kPureMap}},
  {"CvViewProjectScreenToWorld", {[](Fx &, Src &s) {
     CtHPoint p = s.h(1, 1, 0.5, 1);
     CtPoint o;
     return any(CvViewProjectScreenToWorld(&p, &o)); }, kPureMap}},
  {"CvViewProjectScreenToImage", {[](Fx &, Src &s) {
     CtHPoint p = s.h(0.5, 0.5, 0.5, 1);
     CtInt32 o[2];
     return any(CvViewProjectScreenToImage(&p, o)); }, kPureMap}},
  {"CvViewProjectWorldToImage", {[](Fx &, Src &s) {
     CtPoint p = s.p(1, 1, 0);
     CtInt32 o[2];
     return any(CvViewProjectWorldToImage(&p, o)); }, kPureMap}},
  {"CvViewProjectBoundsToImage", {[](Fx &, Src &s) {
     CtBounds b = {s.f(-1), s.f(1), s.f(-1), s.f(1), s.f(-1), s.f(1)};
     CtInt32 o[4];
     return any(CvViewProjectBoundsToImage(&b, o)); }, kPureMap}},
  {"CvViewClassifyScreenPoints", {[](Fx &, Src &s) {
     // Two homogeneous points, eight parts: the first has x and y inside the range 0 to 1, the
     // second has both outside it.
     std::vector<CtFloat> p = s.fs({0.5, 0.5, 0.5, 1, 2, -1, 0.5, 1});
     return any(CvViewClassifyScreenPoints(2, p.data())); }, kPureMap}},
  {"CvProjectWorldToScreen", {[](Fx &, Src &s) {
     std::vector<CtFloat> p = s.fs({1, 1, 0});
     CtFloat o[4];
     return any(CvProjectWorldToScreen(p.data(), o)); }, kPureMap}},
  {"CvProjectScreenToImage", {[](Fx &, Src &s) {
     std::vector<CtFloat> p = s.fs({0.5, 0.5, 0.5, 1});
     CtInt32 o[2];
     return any(CvProjectScreenToImage(p.data(), o)); }, kPureMap}},
  {"CvProjectWorldToImage", {[](Fx &, Src &s) {
     std::vector<CtFloat> p = s.fs({1, 1, 0});
     CtInt32 o[2];
     return any(CvProjectWorldToImage(p.data(), o)); }, kPureMap}},
  {"CvRayTraceVisibility", {[](Fx &, Src &s) {
     // Eight parts: the origin, the direction and two distances. A ray that meets nothing answers
     // null, just as a refusal does, so for this row the diagnostic is what tells a refused part
     // from a plain miss.
     CtPoint o = s.p(0, 0, 10);
     CtVector d = s.v(0, 0, -1);
     // No polygon is met while no ray-traced frame has made the octree.
     return made(CvRayTraceVisibility(&o, &d, s.d(0), s.d(100), nullptr)); }, nullptr, false}},
  // The old API's view.
  {"CvSetView", {[](Fx &, Src &s) {
     // The declarators of one declaration are evaluated in order, so from, to and up are parts 0
     // to 8 and the angle, read inside the call, is part 9.
     std::vector<CtFloat> from = s.fs({1, 2, 12}), to = s.fs({0, 0.5, 0}), up = s.fs({0, 1, 0.25});
     return st(CvSetView(from.data(), to.data(), up.data(), CV_PROJ_PERSPECTIVE, s.d(40))); }}},
  {"CvSetClipping", {[](Fx &, Src &s) { return st(CvSetClipping(s.d(2), s.d(20))); }}},
  {"CvSetResolution", {[](Fx &, Src &s) { return st(CvSetResolution(32, 24, s.d(1.5), s.d(1))); }}},
  {"CvSetBounds", {[](Fx &, Src &s) {
     return st(CvSetBounds(s.d(-1), s.d(-2), s.d(-3), s.d(1), s.d(2), s.d(3))); }}},
  {"CvBoundsSet", {[](Fx &, Src &s) {
     CtBounds b = {s.f(-1), s.f(1), s.f(-2), s.f(2), s.f(-3), s.f(3)};
     return st(CvBoundsSet(&b)); }}},
  // Transforms.
  {"CvTransformDefine", {[](Fx &, Src &s) { return made(CvTransformDefine(s.matrix().data())); }}},
  {"CvTransformTranslate", {[](Fx &x, Src &s) {
     CtDoubleVector v = s.dv(1, 2, 3);
     return st(CvTransformTranslate(x.xf, &v)); }}},
  {"CvTransformRotateAxis", {[](Fx &x, Src &s) {
     CtDoublePoint p = s.dp(1, 0, 0);
     CtDoubleVector a = s.dv(0, 0.5, 1);
     return st(CvTransformRotateAxis(x.xf, &p, &a, s.d(30))); }}},
  {"CvTransformScale", {[](Fx &x, Src &s) { return st(CvTransformScale(x.xf, s.d(2), s.d(3), s.d(4))); }}},
  {"CvTransformSkew", {[](Fx &x, Src &s) {
     CtDoubleVector a = s.dv(1, 0, 0), b = s.dv(0, 1, 0);
     return st(CvTransformSkew(x.xf, &a, &b, s.d(30))); }}},
  {"CvTransformMirror", {[](Fx &x, Src &s) {
     CtDoublePoint p = s.dp(1, 0, 0);
     CtDoubleVector n = s.dv(1, 0.5, 0);
     return st(CvTransformMirror(x.xf, &p, &n)); }}},
  {"CvTransformRotateMatrix", {[](Fx &x, Src &s) {
     // The three vectors are of unit length, at right angles and right-handed (a x b = c), a
     // quarter turn about z, so the sound call gives a true rotation.
     CtDoubleVector a = s.dv(0, 1, 0), b = s.dv(-1, 0, 0), c = s.dv(0, 0, 1);
     return st(CvTransformRotateMatrix(x.xf, &a, &b, &c)); }}},
  {"CvDefineTransform", {[](Fx &, Src &s) {
     // The matrix is read as doubles and narrowed afterwards, so the sixteen parts are numbered as
     // in the CvTransformDefine row.
     std::vector<CtDouble> m = s.matrix();
     std::vector<CtFloat> f(m.begin(), m.end());
     return made(CvDefineTransform(f.data())); }}},
  {"CvTranslationTransform", {[](Fx &x, Src &s) {
     return st(CvTranslationTransform(x.xf, s.fs({1, 2, 3}).data())); }}},
  {"CvRotationAxisTransform", {[](Fx &x, Src &s) {
     // The angle is read into a local because the order in which function arguments are evaluated
     // is unspecified; this pins it as part 0 and the axis as parts 1 to 3.
     const double angle = s.d(30);
     return st(CvRotationAxisTransform(x.xf, angle, s.fs({0, 0.5, 1}).data())); }}},
  {"CvRotationMatrixTransform", {[](Fx &x, Src &s) {
     std::vector<CtFloat> a = s.fs({0, 1, 0}), b = s.fs({-1, 0, 0}), c = s.fs({0, 0, 1});
     return st(CvRotationMatrixTransform(x.xf, a.data(), b.data(), c.data())); }}},
  {"CvScaleTransform", {[](Fx &x, Src &s) { return st(CvScaleTransform(x.xf, s.d(2), s.d(3), s.d(4))); }}},
  {"CvSkewTransform", {[](Fx &x, Src &s) {
     const double angle = s.d(30);
     std::vector<CtFloat> a = s.fs({1, 0, 0}), b = s.fs({0, 1, 0});
     return st(CvSkewTransform(x.xf, angle, a.data(), b.data())); }}},
#define APPLY(name, Out_, In, ...)                                             \
  {#name, {[](Fx &x, Src &s) { In p = __VA_ARGS__; Out_ o; return any(name(&o, &p, x.xf)); }, kPureMap}}
  APPLY(CvTransformPoint, CtPoint, CtPoint, s.p(1, 2, 3)),
  APPLY(CvTransformInversePoint, CtPoint, CtPoint, s.p(1, 2, 3)),
  APPLY(CvTransformVector, CtVector, CtVector, s.v(1, 2, 3)),
  APPLY(CvTransformHPoint, CtHPoint, CtHPoint, s.h(1, 2, 3, 1)),
  APPLY(CvTransformPlaneEquation, CtHPoint, CtHPoint, s.h(0, 0, 1, -1)),
  APPLY(CvTransformDoublePoint, CtDoublePoint, CtDoublePoint, s.dp(1, 2, 3)),
  APPLY(CvTransformDoubleVector, CtDoubleVector, CtDoubleVector, s.dv(1, 2, 3)),
#undef APPLY
  {"CvTransformBounds", {[](Fx &x, Src &s) {
     CtBounds b = {s.f(-1), s.f(1), s.f(-2), s.f(2), s.f(-3), s.f(3)}, o;
     return any(CvTransformBounds(&o, &b, x.xf)); }, kPureMap}},
  {"CvTransformNormal", {[](Fx &x, Src &s) {
     CtPoint p = s.p(1, 2, 3);
     CtVector n = s.v(0, 0, 1), o;
     return any(CvTransformNormal(&o, &p, &n, x.xf)); }, kPureMap}},
  {"CvTransformPlane", {[](Fx &x, Src &s) {
     CtPoint p = s.p(1, 2, 3);
     CtVector n = s.v(0, 0, 1);
     CtHPoint o;
     return any(CvTransformPlane(&o, &p, &n, x.xf)); }, kPureMap}},
  {"CvTransformDoubleNormal", {[](Fx &x, Src &s) {
     CtDoublePoint p = s.dp(1, 2, 3);
     CtDoubleVector n = s.dv(0, 0, 1), o;
     return any(CvTransformDoubleNormal(&o, &p, &n, x.xf)); }, kPureMap}},
  {"CvTransformDoublePlane", {[](Fx &x, Src &s) {
     CtDoublePoint p = s.dp(1, 2, 3);
     CtDoubleVector n = s.dv(0, 0, 1);
     CtDouble o[4];
     return any(CvTransformDoublePlane(o, &p, &n, x.xf)); }, kPureMap}},
  {"CvTransformDoublePlaneEquation", {[](Fx &x, Src &s) {
     std::vector<CtDouble> p = s.ds({0, 0, 1, -1});
     CtDouble o[4];
     return any(CvTransformDoublePlaneEquation(o, p.data(), x.xf)); }, kPureMap}},
  // Maths.
  {"CvIntPower", {[](Fx &, Src &s) { return any(CvIntPower(s.d(2), 3)); }, kPureMaths}},
  {"CvSqrtFast", {[](Fx &, Src &s) { return any(CvSqrtFast(s.d(2))); }, kPureMaths}},
  {"CvMatrixAssign", {[](Fx &, Src &s) {
     CtMatrix o;
     return any(CvMatrixAssign(o, s.matrix().data())); }, kPureMaths}},
  {"CvMatrixMultiply", {[](Fx &, Src &s) {
     CtMatrix o;
     // Matrix a is read in full before b, so parts 0 to 15 belong to a and 16 to 31 to b.
     std::vector<CtDouble> a = s.matrix(), b = s.matrix();
     return any(CvMatrixMultiply(o, a.data(), b.data())); }, kPureMaths}},
  {"CvMatrixDeterminant", {[](Fx &, Src &s) { return any(CvMatrixDeterminant(s.matrix().data())); }, kPureMaths}},
  {"CvMatrixInverse", {[](Fx &, Src &s) {
     CtMatrix o;
     // The matrix is parts 0 to 15. The 1 passed with it is part 16 and equals the determinant of
     // this matrix, an identity with a translation.
     std::vector<CtDouble> a = s.matrix();
     return any(CvMatrixInverse(a.data(), s.d(1), o)); }, kPureMaths}},
  // The old API's primitives.
  {"CvCreatePolygon", {[](Fx &, Src &s) {
     std::vector<CtFloat> p = s.fs({-1, -1, 0, 1, -1, 0, 0, 1, 0});
     // The vertex data goes in as two parallel lists, of tokens and of array pointers, each one
     // entry long here. The address of `array` is passed because the call expects an array of
     // pointers.
     CtInt32 token = CV_PROP_VERT_WORLD;
     CtFloat *array = p.data();
     return any(CvCreatePolygon(3, 1, &token, &array)); }, kVertices}},
  {"CvCreatePolygonPointMesh", {[](Fx &, Src &s) {
     std::vector<CtFloat> p = s.fs({-1, -1, 0, 1, -1, 0, 0, 1, 0, 1, 1, 0});
     // Two triangles, 0-1-2 and 1-3-2, share the edge between points 1 and 2, so the counts add up
     // to the six indices. A bad value in either of those points spoils both triangles, one in
     // point 0 or 3 only one.
     const CtInt32 counts[2] = {3, 3}, indices[6] = {0, 1, 2, 1, 3, 2};
     CtInt32 token = CV_PROP_VERT_WORLD;
     CtFloat *array = p.data();
     return any(CvCreatePolygonPointMesh(2, counts, indices, 1, &token, &array)); }, kVertices}},
  {"CvCreateCompositePrimitive", {[](Fx &, Src &s) {
     std::vector<CtDouble> b = s.ds({-1, -1, -1, 1, 1, 1});
     return made(CvCreateCompositePrimitive(b.data(), nullptr, no_expand, nullptr)); }}},
  {"CvCreateSphere", {[](Fx &, Src &s) { return made(CvCreateSphere(s.fs({0, 0, 0}).data(), s.d(1))); }}},
  {"CvCreateCone", {[](Fx &, Src &s) {
     // The two end points are parts 0 to 5. The two numbers read inside the call are 6 and 7 in
     // whichever order the compiler evaluates them; both are swept either way, but a reported part
     // 6 need not be the first of them.
     std::vector<CtFloat> a = s.fs({0, 0, 0}), b = s.fs({0, 0, 1});
     return made(CvCreateCone(a.data(), b.data(), s.d(1), s.d(0.5))); }}},
  {"CvCreateCylinder", {[](Fx &, Src &s) {
     std::vector<CtFloat> a = s.fs({0, 0, 0}), b = s.fs({0, 0, 1});
     return made(CvCreateCylinder(a.data(), b.data(), s.d(1))); }}},
  {"CvCreateParaboloid", {[](Fx &, Src &s) {
     std::vector<CtFloat> a = s.fs({0, 0, 0}), b = s.fs({0, 0, 1});
     return made(CvCreateParaboloid(a.data(), b.data(), s.d(0.5), s.d(1))); }}},
  {"CvCreateDisk", {[](Fx &, Src &s) {
     std::vector<CtFloat> a = s.fs({0, 0, 0}), b = s.fs({0, 0, 1});
     return made(CvCreateDisk(a.data(), b.data(), s.d(1))); }}},
  {"CvCreateTorus", {[](Fx &, Src &s) {
     std::vector<CtFloat> a = s.fs({0, 0, 0}), b = s.fs({0, 0, 1});
     return made(CvCreateTorus(a.data(), b.data(), s.d(0.25), s.d(1))); }}},
  {"CvSectionSphere", {[](Fx &, Src &s) {
     const CtFloat c[3] = {0, 0, 0};
     // The sphere is made from plain constants, not through Src, so only the sectioning arguments
     // are swept. A new one in each call also keeps a section taken earlier from affecting the
     // next.
     CtPrim p = CvCreateSphere(c, 1);
     std::vector<CtFloat> axis = s.fs({0, 0, 1});
     const double lo = s.d(-45), hi = s.d(45);
     return st(CvSectionSphere(p, axis.data(), lo, hi, s.fs({1, 0, 0}).data(), s.d(180))); }}},
#define SECTION(name, make)                                                      \
  {#name, {[](Fx &, Src &s) {                                                    \
     const CtFloat a[3] = {0, 0, 0}, b[3] = {0, 0, 1};                           \
     CtPrim p = make;                                                            \
     std::vector<CtFloat> r = s.fs({1, 0, 0});                                   \
     return st(name(p, r.data(), s.d(180))); }}}
  SECTION(CvSectionCone, CvCreateCone(a, b, 1, 0.5)),
  SECTION(CvSectionCylinder, CvCreateCylinder(a, b, 1)),
  SECTION(CvSectionDisk, CvCreateDisk(a, b, 1)),
  SECTION(CvSectionParaboloid, CvCreateParaboloid(a, b, 0.5, 1)),
#undef SECTION
  {"CvSectionTorus", {[](Fx &, Src &s) {
     const CtFloat a[3] = {0, 0, 0}, b[3] = {0, 0, 1};
     // The old maker is given 0.25 and then 1, while the CvPrimitiveCreateTorus rows pass 1 and
     // then 0.25: the same two numbers go in the opposite order.
     CtPrim p = CvCreateTorus(a, b, 0.25, 1);
     std::vector<CtFloat> r = s.fs({1, 0, 0});
     // Locals fix the order: the direction is parts 0 to 2, the sweep 3, the low limit 4 and the
     // last limit 5.
     const double sweep = s.d(180), lo = s.d(0);
     return st(CvSectionTorus(p, r.data(), sweep, lo, s.d(180))); }}},
  {"CvCreateBilinearPatch", {[](Fx &, Src &s) { return made(CvCreateBilinearPatch(0, s.fgrid(2, 2).data())); }}},
  {"CvCreateBilinearPatchMesh", {[](Fx &, Src &s) {
     return made(CvCreateBilinearPatchMesh(0, 3, 0, 2, 0, s.fgrid(3, 2).data())); }}},
  {"CvCreateBicubicPatch", {[](Fx &, Src &s) { return made(CvCreateBicubicPatch(0, s.fgrid(4, 4).data())); }}},
  {"CvCreateBicubicPatchMesh", {[](Fx &, Src &s) {
     return made(CvCreateBicubicPatchMesh(0, 4, 1, 0, 4, 1, 0, s.fgrid(4, 4).data())); }}},
  {"CvCreateBezierPatch", {[](Fx &, Src &s) { return made(CvCreateBezierPatch(0, 4, 4, s.fgrid(4, 4).data())); }}},
  {"CvCreateBsplinePatch", {[](Fx &, Src &s) {
     // Order 4 with 4 control points needs 4 + 4 = 8 knots. Four equal knots at each end leave a
     // single span from 0 to 1, which matches the range in u0 and u1. The row reads 8 + 2 + 8 + 2
     // + 48 = 68 parts.
     std::vector<CtFloat> ku = s.fs({0, 0, 0, 0, 1, 1, 1, 1});
     const double u0 = s.d(0), u1 = s.d(1);
     std::vector<CtFloat> kv = s.fs({0, 0, 0, 0, 1, 1, 1, 1});
     const double v0 = s.d(0), v1 = s.d(1);
     return made(CvCreateBsplinePatch(0, 4, 4, ku.data(), u0, u1, 4, 4, kv.data(), v0, v1,
                                      s.fgrid(4, 4).data())); }}},
  {"CvLinearTrimCurve", {[](Fx &x, Src &s) {
     const CtInt32 counts[1] = {5};
     // A square loop inside the patch's unit domain. The fifth point repeats the first to close
     // it, so the count is 5 for four sides and the row has ten parts.
     std::vector<CtFloat> p = s.fs({0.25, 0.25, 0.75, 0.25, 0.75, 0.75, 0.25, 0.75, 0.25, 0.25});
     return st(CvLinearTrimCurve(x.patch, 1, counts, p.data())); }}},
  {"CvBsplineTrimCurve", {[](Fx &x, Src &s) {
     const CtInt32 curves[1] = {1}, counts[1] = {5}, orders[1] = {2};
     // Order 2 with 5 points needs 7 knots. The range 0 to 4 gives one unit of parameter to each
     // side of the same closed square, and the parts come to 7 + 1 + 1 + 10 = 19.
     std::vector<CtFloat> k = s.fs({0, 0, 1, 2, 3, 4, 4}), t0 = s.fs({0}), t1 = s.fs({4});
     std::vector<CtFloat> p = s.fs({0.25, 0.25, 0.75, 0.25, 0.75, 0.75, 0.25, 0.75, 0.25, 0.25});
     return st(CvBsplineTrimCurve(x.patch, 0, 1, curves, counts, orders, k.data(), t0.data(),
                                  t1.data(), p.data())); }}},
  {"CvSetBicubicPatchBases", {[](Fx &x, Src &s) {
     std::vector<CtDouble> u = s.bezier(), v = s.bezier();
     std::vector<CtFloat> fu(u.begin(), u.end()), fv(v.begin(), v.end());
     return st(CvSetBicubicPatchBases(x.patch, fu.data(), fv.data())); }}},
  // Drivers (the memory image driver over a small picture).
  {"CvDriverColourRGBFloat", {[](Fx &x, Src &s) {
     // Since drv() counts a call the driver does not provide as done, a bad colour has to be
     // refused with an argument status; an answer of not provided would be reported as taken.
     return drv(CvDriverColourRGBFloat(x.driver, s.fs({1, 0.5, 0.25}).data())); }}},
  {"CvDriverBackgroundFloat", {[](Fx &x, Src &s) {
     return drv(CvDriverBackgroundFloat(x.driver, s.fs({1, 0.5, 0.25}).data())); }}},
  {"CvDriverWriteRowFloat", {[](Fx &x, Src &s) {
     std::vector<CtFloat> row;
     // Eight pixels of three components, matching the 8-pixel-wide picture opened in SetUp. The
     // sound values climb from 0 to 23/24, so they stay within the range 0 to 1.
     for (int k = 0; k < 8 * 3; k++) row.push_back(s.f(k / 24.0));
     return any(CvDriverWriteRowFloat(x.driver, 2, row.data())); }, kPixels}},
  {"CvDriverWriteRowFloatRGBA", {[](Fx &x, Src &s) {
     std::vector<CtFloat> row;
     for (int k = 0; k < 8 * 4; k++) row.push_back(s.f(k / 32.0));
     return any(CvDriverWriteRowFloatRGBA(x.driver, 2, row.data())); }, kPixels}},
  {"CvDriverDrawLineWorld", {[](Fx &x, Src &s) {
     CtPoint a = s.p(-1, -1, 0), b = s.p(1, 1, 0);
     return drv(CvDriverDrawLineWorld(x.driver, &a, &b)); }}},
  {"CvDriverDrawLineScreen", {[](Fx &x, Src &s) {
     CtHPoint a = s.h(-0.5, -0.5, 0.5, 1), b = s.h(0.5, 0.5, 0.5, 1);
     return drv(CvDriverDrawLineScreen(x.driver, &a, &b)); }}},
  {"CvDriverLineToWorld", {[](Fx &x, Src &s) {
     CtPoint a = s.p(1, 1, 0);
     return drv(CvDriverLineToWorld(x.driver, &a)); }}},
  {"CvDriverLineToScreen", {[](Fx &x, Src &s) {
     CtHPoint a = s.h(0.5, 0.5, 0.5, 1);
     return drv(CvDriverLineToScreen(x.driver, &a)); }}},
  {"CvDriverLineWidth", {[](Fx &x, Src &s) { return drv(CvDriverLineWidth(x.driver, s.f(2))); }}},
  // Implicit surfaces.
  {"CvSegmentCreate", {[](Fx &, Src &s) { return any(CvSegmentCreate(s.ds({0.25, 0.5}).data(), nullptr, nullptr)); },
   "a node of the caller's own outline list, which keeps nothing of the kernel's"}},
  {"CvPrimitiveCreateSphere", {[](Fx &, Src &s) { return made(CvPrimitiveCreateSphere(s.ds({0, 0, 0}).data(), s.d(1))); }}},
  {"CvPrimitiveCreateCylinder", {[](Fx &, Src &s) {
     std::vector<CtDouble> a = s.ds({0, 0, 0}), b = s.ds({0, 0, 1});
     return made(CvPrimitiveCreateCylinder(a.data(), b.data(), s.d(1))); }}},
  {"CvPrimitiveCreateCone", {[](Fx &, Src &s) {
     std::vector<CtDouble> a = s.ds({0, 0, 0}), b = s.ds({0, 0, 1});
     return made(CvPrimitiveCreateCone(a.data(), b.data(), s.d(1), s.d(0.5))); }}},
  {"CvPrimitiveCreateTorus", {[](Fx &, Src &s) {
     std::vector<CtDouble> a = s.ds({0, 0, 0}), b = s.ds({0, 0, 1});
     return made(CvPrimitiveCreateTorus(a.data(), b.data(), s.d(1), s.d(0.25))); }}},
  {"CvPrimitiveCreateDisk", {[](Fx &, Src &s) {
     std::vector<CtDouble> a = s.ds({0, 0, 0}), b = s.ds({0, 0, 1});
     return made(CvPrimitiveCreateDisk(a.data(), b.data(), s.d(0.5), s.d(1))); }}},
  {"CvPrimitiveCreateParaboloid", {[](Fx &, Src &s) {
     std::vector<CtDouble> a = s.ds({0, 0, 0}), b = s.ds({0, 0, 1});
     return made(CvPrimitiveCreateParaboloid(a.data(), b.data(), s.d(0.5), s.d(1))); }}},
  {"CvPrimitiveCreateHelix", {[](Fx &, Src &s) {
     std::vector<CtDouble> a = s.ds({0, 0, 0}), b = s.ds({0, 0, 1});
     // The end points are parts 0 to 5, then r is 6, t is 7 and the number read inside the call is
     // 8.
     const double r = s.d(1), t = s.d(0.1);
     return made(CvPrimitiveCreateHelix(a.data(), b.data(), r, t, s.d(2))); }}},
  {"CvPrimitiveSectionSphere", {[](Fx &, Src &s) {
     const CtDouble c[3] = {0, 0, 0};
     CtPrim p = CvPrimitiveCreateSphere(c, 1);
     std::vector<CtDouble> axis = s.ds({0, 0, 1});
     // The limits here are -0.5 and 0.5, where the old CvSectionSphere row passes -45 and 45 for
     // the same unit sphere, so sound values must not be copied from one row to the other.
     const double lo = s.d(-0.5), hi = s.d(0.5);
     return st(CvPrimitiveSectionSphere(p, axis.data(), lo, hi, s.ds({1, 0, 0}).data(), s.d(180))); }}},
#define SECTION(name, make)                                                      \
  {#name, {[](Fx &, Src &s) {                                                    \
     const CtDouble a[3] = {0, 0, 0}, b[3] = {0, 0, 1};                          \
     CtPrim p = make;                                                            \
     std::vector<CtDouble> r = s.ds({1, 0, 0});                                  \
     return st(name(p, r.data(), s.d(180))); }}}
  SECTION(CvPrimitiveSectionCylinder, CvPrimitiveCreateCylinder(a, b, 1)),
  SECTION(CvPrimitiveSectionCone, CvPrimitiveCreateCone(a, b, 1, 0.5)),
  SECTION(CvPrimitiveSectionDisk, CvPrimitiveCreateDisk(a, b, 0.5, 1)),
  SECTION(CvPrimitiveSectionParaboloid, CvPrimitiveCreateParaboloid(a, b, 0.5, 1)),
#undef SECTION
  {"CvPrimitiveSectionTorus", {[](Fx &, Src &s) {
     const CtDouble a[3] = {0, 0, 0}, b[3] = {0, 0, 1};
     CtPrim p = CvPrimitiveCreateTorus(a, b, 1, 0.25);
     std::vector<CtDouble> r = s.ds({1, 0, 0});
     const double sweep = s.d(180), lo = s.d(0);
     return st(CvPrimitiveSectionTorus(p, r.data(), sweep, lo, s.d(180))); }}},
  // Patches and trimming.
  {"CvFaceEdgeCreate", {[](Fx &, Src &s) {
     // A new class with only its point callback set is made for each call. The 16 bytes passed as
     // the edge's data are not looked at by no_point. The parts are the two ends of the range and
     // the single value 0.5 that lies between them.
     CtSurfCurvClass cls = CvSurfaceCurveClassCreate();
     CvSurfaceCurveClassSetCallBack(cls, CV_SURF_CURV_CLASS_FUNC_POINT, (CtPointer)no_point);
     const double t0 = s.d(0), t1 = s.d(1);
     return made(CvFaceEdgeCreate(cls, mm_alloc(16), t0, t1, CV_FALSE, CV_TRUE, 1, s.ds({0.5}).data())); }}},
  {"CvFaceEdgeCreateLinear", {[](Fx &, Src &s) {
     // One parameter for each point: t = 0 at (0.25, 0.25) and t = 1 at (0.75, 0.75), six parts in
     // all.
     std::vector<CtDouble> t = s.ds({0, 1}), p = s.ds({0.25, 0.25, 0.75, 0.75});
     return made(CvFaceEdgeCreateLinear(2, t.data(), p.data())); }}},
  {"CvFaceEdgeCreateBSpline", {[](Fx &, Src &s) {
     // Order 2 with two points needs four knots, and 0, 0, 1, 1 makes the edge the same straight
     // line as in the linear row. The parts come to 4 + 2 + 4 = 10.
     std::vector<CtDouble> k = s.ds({0, 0, 1, 1});
     const double t0 = s.d(0), t1 = s.d(1);
     return made(CvFaceEdgeCreateBSpline(CV_FALSE, 2, 2, k.data(), t0, t1, s.ds({0.25, 0.25, 0.75, 0.75}).data())); }}},
  {"CvPrimitiveCreateBiLinearPatch", {[](Fx &, Src &s) { return made(CvPrimitiveCreateBiLinearPatch(CV_FALSE, s.grid(2, 2).data())); }}},
  {"CvPrimitiveCreateBiLinearMesh", {[](Fx &, Src &s) {
     return made(CvPrimitiveCreateBiLinearMesh(CV_FALSE, 3, CV_FALSE, 2, CV_FALSE, s.grid(3, 2).data())); }}},
  {"CvPrimitiveCreateBiCubicPatch", {[](Fx &, Src &s) { return made(CvPrimitiveCreateBiCubicPatch(CV_FALSE, s.grid(4, 4).data())); }}},
  {"CvPrimitiveCreateBiCubicMesh", {[](Fx &, Src &s) {
     return made(CvPrimitiveCreateBiCubicMesh(CV_FALSE, 4, 1, CV_FALSE, 4, 1, CV_FALSE, s.grid(4, 4).data())); }}},
  {"CvPrimitiveCreateBezierPatch", {[](Fx &, Src &s) { return made(CvPrimitiveCreateBezierPatch(CV_FALSE, 4, 4, s.grid(4, 4).data())); }}},
  {"CvPrimitiveCreateBSplinePatch", {[](Fx &, Src &s) {
     std::vector<CtDouble> ku = s.ds({0, 0, 0, 0, 1, 1, 1, 1});
     const double u0 = s.d(0), u1 = s.d(1);
     std::vector<CtDouble> kv = s.ds({0, 0, 0, 0, 1, 1, 1, 1});
     const double v0 = s.d(0), v1 = s.d(1);
     return made(CvPrimitiveCreateBSplinePatch(CV_FALSE, 4, 4, ku.data(), u0, u1, 4, 4, kv.data(), v0, v1,
                                               s.grid(4, 4).data())); }}},
  {"CvPrimitiveLinearTrimming", {[](Fx &x, Src &s) {
     const CtNat32 counts[1] = {5};
     std::vector<CtDouble> p = s.ds({0.25, 0.25, 0.75, 0.25, 0.75, 0.75, 0.25, 0.75, 0.25, 0.25});
     return st(CvPrimitiveLinearTrimming(x.patch, 1, counts, p.data())); }}},
  {"CvPrimitiveBSplineTrimming", {[](Fx &x, Src &s) {
     const CtNat32 curves[1] = {1}, n[1] = {5}, k[1] = {2};
     // The same closed square and knots as in the old API's row, in doubles: seven knots, one
     // start, one end and ten coordinates. t0 and t1 are arrays because each curve has its own
     // range.
     std::vector<CtDouble> kn = s.ds({0, 0, 1, 2, 3, 4, 4}), t0 = s.ds({0}), t1 = s.ds({4});
     std::vector<CtDouble> p = s.ds({0.25, 0.25, 0.75, 0.25, 0.75, 0.75, 0.25, 0.75, 0.25, 0.25});
     return st(CvPrimitiveBSplineTrimming(x.patch, CV_FALSE, 1, curves, n, k, kn.data(), t0.data(),
                                          t1.data(), p.data())); }}},
  {"CvPrimitiveSetBases", {[](Fx &x, Src &s) {
     std::vector<CtDouble> u = s.bezier(), v = s.bezier();
     return st(CvPrimitiveSetBases(x.patch, u.data(), v.data())); }}},
  // Trees.
  {"CvPrimitiveCreateSimpleTree", {[](Fx &, Src &s) {
     // Size and angle are pinned as parts 0 and 1, which leaves the position as parts 2 to 4.
     const double size = s.d(1), angle = s.d(30);
     return made(CvPrimitiveCreateSimpleTree("birch", size, angle, s.p(1, -2, 0))); }, nullptr, false}},
};
// clang-format on

// The calls that take floats only to write them (getters, and the calls
// that fill the caller's matrix or colour), found as the registered calls
// whose float arguments are all outputs, and these of the old API.
const std::set<std::string> kOutputsOnly = {
    "CvGetView",       "CvGetClipping",         "CvGetResolution",
    "CvGetBounds",     "CvProjectImageToWorld", "CvGetBicubicPatchBases",
    "CvResetLight",    "CvResetBackground",     "CvResetState",
    "CvMatrixSetZero", "CvMatrixSetIdentity",
};

// Per-vertex arithmetic on the caller's vertices, which the renderers make
// for every vertex and which keeps nothing (docs/kernel-api.md leaves it
// unchecked).
const std::set<std::string> kPerVertex = {"CvVertexInterpolate", "CvVertexIncrement"};

// Everything of the fixture a getter can read back, as bytes.
std::vector<unsigned char> readable(const Fx &x) {
  std::vector<unsigned char> out;
  // Raw bytes are kept instead of numbers so that the later comparison is exact: a NaN equals
  // itself if its bits are the same, and 0 differs from -0. The order of the additions must be the
  // same in each call, since two results are compared as whole vectors.
  auto add = [&](const void *p, size_t n) {
    const unsigned char *b = static_cast<const unsigned char *>(p);
    out.insert(out.end(), b, b + n);
  };
  // The locals read into start from fixed values, so a getter that fails and writes nothing adds
  // the same bytes before and after a call and is not mistaken for a change.
  CtNat32 w = 0, h = 0;
  CtDouble a = 0, n = 0, f = 0, angle = 0;
  CvViewGetResolution(x.view, &w, &h, &a);
  CvViewGetClipping(x.view, &n, &f);
  CtPoint from{}, to{};
  CtVector up{};
  CtProj proj = 0;
  CvViewGetPinhole(x.view, &from, &to, &up, &proj, &angle);
  CtMatrix ws{}, sw{}, m{};
  CvViewGetMatrices(x.view, ws, sw);
  CvTransformGetMatrix(x.xf, m);
  // The comparison covers just what is passed to add, so a newly read value has to be listed here
  // as well. For the matrices sizeof is taken on the array itself and gives its full size,
  // although the pointer beside it has decayed.
  for (const auto &[p, size] :
       std::initializer_list<std::pair<const void *, size_t>>{{&w, sizeof w},
                                                              {&h, sizeof h},
                                                              {&a, sizeof a},
                                                              {&n, sizeof n},
                                                              {&f, sizeof f},
                                                              {&from, sizeof from},
                                                              {&to, sizeof to},
                                                              {&up, sizeof up},
                                                              {&angle, sizeof angle},
                                                              {ws, sizeof ws},
                                                              {sw, sizeof sw},
                                                              {m, sizeof m}})
    add(p, size);
  CtColour c{};
  CvMaterialGetAverageColour(x.material, &c);
  add(&c, sizeof c);
  CtString *names = nullptr;
  CtNat32 count = 0;
  // The argument names come from the shader itself, so the loop follows whatever arguments this
  // light has. A null name list or a count of 0 adds nothing.
  CvShaderEnquire(x.light, nullptr, nullptr, &count, &names);
  for (CtNat32 k = 0; names && k < count; k++) {
    CtData d;
    // This has to come before the value is fetched. All of d.value is compared, while an argument
    // of a small type fills only part of it, and leftover stack bytes would look like a change.
    memset(&d, 0, sizeof d); // the bytes of the value no type uses compare equal
    CvDataSetNull(&d);
    // Pointer arguments are left out because their bytes are an address, which says nothing about
    // a float having been taken.
    if (CvShaderGetArg(x.light, names[k], &d) == 0 && d.type != CV_TYPE_POINTER)
      add(&d.value, sizeof d.value);
  }
  CtBounds b{};
  CvBoundsGet(&b);
  add(&b, sizeof b);
  // The three rows of vf receive from, to and up of the old API's view, which is read separately
  // from the view object above.
  CtFloat vf[3][3] = {}, fov = 0, cn = 0, cf = 0, aspect = 0, scale = 0;
  CtInt32 cw = 0, ch = 0;
  CvGetView(vf[0], vf[1], vf[2], &proj, &fov);
  CvGetClipping(&cn, &cf);
  CvGetResolution(&cw, &ch, &aspect, &scale);
  for (const auto &[p, size] :
       std::initializer_list<std::pair<const void *, size_t>>{{vf, sizeof vf},
                                                              {&fov, sizeof fov},
                                                              {&cn, sizeof cn},
                                                              {&cf, sizeof cf},
                                                              {&cw, sizeof cw},
                                                              {&ch, sizeof ch},
                                                              {&aspect, sizeof aspect}})
    add(p, size);
  CtMatrix bu{}, bv{};
  CvPrimitiveGetBases(x.patch, bu, bv);
  add(bu, sizeof bu);
  add(bv, sizeof bv);
  return out;
}

// Holds the live objects and runs one row at a time. SetUp builds the state, sweep() tries a row
// against it in a child, and the test at the end chooses the rows from the headers.
class ApiFloats : public FullStartTest {
 protected:
  void SetUp() override {
    FullStartTest::SetUp();
    // The kernel has to be started before any object can be made. A failed assertion here ends
    // SetUp, and gtest then does not run the test body, so no row is called with a null handle.
    ASSERT_EQ(full_start(), 0u);
    ASSERT_NE(x_.view = small_view(), nullptr);
    ASSERT_NE(square_scene(), nullptr);
    // The memory target must be in place before CvDriverGet, so that the driver fetched is the one
    // writing to pixels_.
    ASSERT_NE(memory_target(pixels_, 8, 8, 0), nullptr);
    x_.driver = CvDriverGet();
    ASSERT_NE(x_.driver, nullptr);
    // The limits are inclusive, so 0 to 7 covers the 8 x 8 picture. The image is left open because
    // the driver rows draw and write rows into it.
    ASSERT_EQ(CvDriverImageBegin(x_.driver, 0, 7, 0, 7), 0u);
    x_.xf = CvTransformCreate();
    x_.light = CvShaderCreate(CV_SHADER_CLASS_LIGHT, "point");
    x_.material = CvMaterialCreate();
    // A default Src has no bad part, so this is simply the sound 4 x 4 grid.
    Src s;
    x_.patch = CvPrimitiveCreateBiCubicPatch(CV_FALSE, s.grid(4, 4).data());
    for (int k = 0; k < 6; k++) {
      // Four by four pixels of three bytes, 48 in all, one grey level to a face: 40 * k reaches
      // 200 for the last face and still fits a byte. The array is filled before its address is
      // taken, as assign may reallocate.
      face_pixels_[k].assign(4 * 4 * 3, (CtNat8)(40 * k));
      CtImage i = x_.faces[k] = CvImageCreate();
      ASSERT_NE(i, nullptr);
      i->pixels = face_pixels_[k].data();
      i->width = i->height = 4;
      // A row is 4 pixels of 3 bytes, 12 bytes. The upper corner set next is inclusive, hence 3
      // for a width of 4.
      i->stride = 12;
      i->x1 = i->y1 = 3;
    }
    ASSERT_TRUE(x_.xf && x_.light && x_.material && x_.patch);
  }

  // The row's call with each part of its input given each value, in a
  // child: the lines of what was not as it must be, on standard error, and
  // their count as the child's status (128 + a signal that ended it).
  int sweep(const std::string &name, const Row &row) {
    // Running in a child keeps the row's effects away from the parent, so every row starts from
    // the state SetUp left, and a crash ends that row alone instead of the whole test.
    return sweep::in_child([&] {
      int failed = 0;
      // A gtest failure recorded in the child would not reach the parent, so the lines go to
      // standard error and only their number comes back.
      auto fail = [&](const std::string &line) {
        fprintf(stderr, "%s: %s\n", name.c_str(), line.c_str());
        failed++;
      };
      // The first call uses sound values. It shows that the row itself is right, and it leaves in
      // `at` the number of parts to go through.
      Src sound;
      cvtest::clear_log();
      const Out first = row.call(x_, sound);
      if (!row.harmless && row.sound && !first.done)
        fail("sound arguments refused, status " + std::to_string(first.status));
      // A row that reads nothing through Src would otherwise pass unnoticed, because both loops
      // below would run zero times.
      if (sound.at == 0) fail("no float part read");
      const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
      for (int part = 0; part < sound.at; part++)
        for (double value : bad) {
          // Taken afresh for every trial, so a value that was wrongly taken is reported once and
          // does not make all the later trials look changed. CvViewSetPinhole, with ten parts,
          // makes 30 trials.
          const std::vector<unsigned char> before = readable(x_);
          Src s;
          s.bad_at = part, s.bad = value;
          // Cleared after readable(), so that diagnostics raised by the getters are not counted
          // for the call under test.
          cvtest::clear_log();
          const Out out = row.call(x_, s);
          // Counted before readable() runs again, for the same reason: the getters may add to the
          // log.
          const int said = (int)cvtest::log().diagnostics.size();
          const bool kept = readable(x_) == before;
          const std::string what = "part " + std::to_string(part) + " = " + std::to_string(value);
          // Checked for harmless rows too, which is why it stands before the continue.
          if (!kept) fail(what + ": changed what the fixture reads back");
          if (row.harmless) continue;
          const bool named = out.status == CV_STATUS_WARNING_ARGUMENT ||
                             out.status == CV_STATUS_ERROR_ARGUMENT ||
                             out.status == CV_STATUS_UNHANDLED;
          // Three ways to fail: the value was taken, it was refused with a status that is not one
          // of the three above, or it was refused without a diagnostic. The status counts only
          // where the call returns one, so a maker passes with a null object and something in the
          // log.
          if (out.done || (out.has_status && !named) || said == 0)
            fail(what + ": " + (out.done ? "taken" : "refused") + ", status " +
                 std::to_string(out.status) + (said ? "" : ", nothing said"));
        }
      // Finite values at the ends of the range: survived, whatever answered.
      std::mt19937 random(0x105b + sound.at);
      // The generator's seed is fixed for a given number of parts, so a crash on a random value
      // comes back on the next run. One new value is drawn for each part.
      std::uniform_real_distribution<double> wide(-1e38, 1e38);
      for (int part = 0; part < sound.at; part++)
        for (double value : {1e38, -1e38, 1e-41, wide(random)}) {
          Src s;
          s.bad_at = part, s.bad = value;
          // The answer is ignored, since such values may be taken or refused. Only a signal counts
          // here, and it reaches the parent as the child's status. Nothing is reset in between, so
          // each call works on what the previous one left.
          row.call(x_, s);
        }
      // Statuses above 127 mean a signal, so the count is capped to keep a row with many failures
      // from looking like a crash.
      return std::min(failed, 127);
    });
  }

  Fx x_;
  // The picture behind the driver; it belongs to the fixture so that it lasts as long as the rows
  // that draw into it.
  std::vector<CtNat8> pixels_;
  std::vector<CtNat8> face_pixels_[6];
};

TEST_F(ApiFloats, EveryCallTakingAFloatRefusesNaNAndInfinities) {
  // Checks the table against the headers and then sweeps it. The float-holding types come from the
  // headers as well, and the names expected below guard that step: if a type were not found, the
  // calls taking it would drop out without a word.
  std::set<std::string> types;
  for (const std::string &t : sweep::float_types()) types.insert(t);
  for (const char *t : {"CtFloat", "CtDouble", "CtPoint", "CtVector", "CtHPoint", "CtColour",
                        "CtBounds", "CtMatrix", "CtDoublePoint", "CtDoubleVector"})
    EXPECT_TRUE(types.count(t)) << t << " is not found to hold a float";
  // Looked up by name to learn which arguments the interpreter registers as outputs; the headers
  // alone do not say.
  std::map<std::string, CiFunction *> registered;
  for (CiFunction *f : sweep::registered()) registered[f->name] = f;
  std::vector<std::string> missing, failed;
  int calls = 0, arguments = 0;
  for (const sweep::HeaderCall &c : sweep::header_calls()) {
    // The parameters of a float-holding type, and whether the interpreter
    // registers every one of them as an output.
    int floats = 0;
    // Starts true and is cleared by the first float parameter that is not a registered output. A
    // call that is not registered has an empty argument list, so any float parameter clears it.
    bool outputs = true;
    auto f = registered.find(c.name);
    const std::vector<const CiArg *> args =
        f == registered.end() ? std::vector<const CiArg *>{} : sweep::arguments(f->second);
    for (size_t k = 0; k < c.params.size(); k++) {
      sweep::ParamShape shape;
      if (!sweep::param_shape(c.params[k], shape) || !types.count(shape.type)) continue;
      floats++;
      // The header's parameter k is matched with registered argument k. One beyond the registered
      // list counts as an input, so in doubt a call needs a row.
      outputs &= k < args.size() && args[k]->is_output;
    }
    if (floats == 0 || kPerVertex.count(c.name)) continue;
    if ((outputs && f != registered.end()) || kOutputsOnly.count(c.name)) continue;
    auto row = kRows.find(c.name);
    if (row == kRows.end()) {
      // Collected rather than asserted, so one run names every call without a row and still sweeps
      // the others.
      missing.push_back(c.name);
      continue;
    }
    calls++;
    arguments += floats;
    // 0 means the row held; 1 to 127 is the number of failed checks, and more than 128 a signal.
    const int status = sweep(c.name, row->second);
    if (status) failed.push_back(c.name + ": " + std::to_string(status));
  }
  // Guards against an empty pass: if reading the headers yielded few calls or none, both lists
  // would stay empty and the checks below would succeed.
  EXPECT_GT(calls, 100);
  std::string all;
  for (const std::string &line : missing) all += line + "\n";
  EXPECT_TRUE(missing.empty()) << "calls of the headers taking a float with no row:\n" << all;
  all.clear();
  for (const std::string &line : failed) all += line + "\n";
  EXPECT_TRUE(failed.empty()) << failed.size()
                              << " calls with parts taken (the count), or ended (128 + signal), "
                              << "each part on standard error:\n"
                              << all;
  printf("%d calls, %d float arguments swept\n", calls, arguments);
}

} // namespace
