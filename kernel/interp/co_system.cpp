/* co_system.cpp - the old API's render and output modes, control
 * variables, view, projection, transform, status and picking calls. */
#include <string.h>

#include <cmath>

#include "co_vars.h"
#include "core/mm_alloc.h"
#include "core/ss_diagn.h"

namespace {

// Translates calls of the old API into the kernel's own Cv calls: pointers are checked, floats are
// widened or packed into the kernel's structs, and the kernel's status is mostly passed back. What
// lasts between calls sits in co_state: CvSetRenderMode picks a row of the mode table and stores
// its execute, which CvRenderImage later runs, and a pick leaves its result array there. Without
// co_state the rendering and picking calls refuse, while the view calls go on with a null view,
// which means the kernel's current one. Functions without a counterpart only report their name and
// answer 0.
struct RenderMode {
  CtExecute execute; /* 0: the mode keeps the execute as it was */
  bool supported;
};

/* Render modes 0 to 10, as the harness names them: wireframe, hidden,
 * drawnhidden, preview, full, flat, gouraud, null, rtpreview, rtfull,
 * phong. */
const RenderMode kModes[] = {
    {CV_EXECUTE_REN_WIREFRAME, true},  {CV_EXECUTE_REN_HIDDEN_LINE, true},
    {CV_EXECUTE_REN_WIREFRAME, false}, {CV_EXECUTE_REN_PREVIEW, true},
    {CV_EXECUTE_REN_FULL, true},       {CV_EXECUTE_REN_FLAT, true},
    {CV_EXECUTE_REN_GOURAUD, true},    {0, true},
    {CV_EXECUTE_REN_RTPREVIEW, true},  {CV_EXECUTE_REN_RTFULL, true},
    {CV_EXECUTE_REN_PHONG, true},
};

// The array size in the parameter is not enforced by the language, so the caller has to supply
// three floats in x, y, z order.
void point(CtPoint *out, const CtFloat in[3]) { *out = {in[0], in[1], in[2]}; }

// Takes a CtPoint only, so a caller that holds a CtVector first rebuilds it as a point, as
// CvGetView does for up.
void copy3(CtFloat out[3], const CtPoint &in) { out[0] = in.x, out[1] = in.y, out[2] = in.z; }

// Every float is exactly representable as a double, so no value changes on its way to the
// transform calls.
CtDoubleVector dvector(const CtFloat v[3]) { return {v[0], v[1], v[2]}; }

} // namespace

/* ---- Rendering and modes ---- */

CtStatus CvRenderImage(CtInt32 clear) {
  CoState *s = co_state;
  if (!s) return CV_STATUS_KERNEL_NOT_STARTED;
  s->clear = clear;
  CtData d;
  CvDataSetBoolean(&d, clear ? CV_TRUE : CV_FALSE);
  // Has to come before CvExecute, so that the flag is in place for this very render. Any nonzero
  // clear counts as true.
  CvControlSet(CV_CONTROL_DRIVER_CLEAR, &d);
  const CtStatus status = CvExecute(s->execute);
  // Success is 1 here, not 0 as in the mode calls below. Any status without the failed or
  // interrupted bit is turned into 1 too.
  return status & (CV_STATUS_FAILED | CV_STATUS_INTERRUPTED) ? status : 1;
}

CtStatus CvSetRenderMode(CtInt32 mode) {
  CoState *s = co_state;
  if (!s) return CV_STATUS_KERNEL_NOT_STARTED;
  // The range tests come first, so the table is never read outside its 11 rows. Row 2 is itself
  // unsupported, so the replacement leads straight into the next branch: mode 11 becomes 2 and
  // ends as render mode 0 with the wireframe execute.
  if (mode < 0 || mode > 10 || !kModes[mode].supported) mode = 2;
  if (!kModes[mode].supported) {
    // CvGetRenderMode answers this 0 afterwards, not the mode that was asked for.
    s->render_mode = 0;
    s->execute = CV_EXECUTE_REN_WIREFRAME;
    return 0;
  }
  s->render_mode = mode;
  // Mode 7 has execute 0: it is recorded as the mode, but CvRenderImage goes on running the
  // execute chosen before it.
  if (kModes[mode].execute) s->execute = kModes[mode].execute;
  return 0;
}

CtStatus CvGetRenderMode(CtInt32 *mode) {
  if (!co_state) return CV_STATUS_KERNEL_NOT_STARTED;
  if (mode) *mode = co_state->render_mode;
  return 0;
}

CtStatus CvSetOutputMode(CtInt32 mode) {
  CtEnum output;
  switch (mode) {
  case 0: output = CV_OUTPUT_RGB_NAT8; break;
  case 2: output = CV_OUTPUT_RGB_FLOAT; break;
  case 3: output = CV_OUTPUT_RGB_FLOAT_CLAMP; break;
  // Mode 1 and unknown numbers are accepted with status 0 and leave the output as it is.
  default: return 0;
  }
  CtData d;
  CvDataSetEnum(&d, output);
  return CvControlSet(CV_CONTROL_SCAN_OUTPUT, &d);
}

CtStatus CvGetOutputMode(CtInt32 *mode) {
  CtData d;
  CtStatus status = CvControlGet(CV_CONTROL_SCAN_OUTPUT, &d);
  // Stays 0 for a failed read and for any output other than the two float ones.
  CtInt32 m = 0;
  // d holds nothing until the read succeeds, so the status has to be tested before the value.
  if (!status && d.value.n32 == CV_OUTPUT_RGB_FLOAT)
    m = 2;
  else if (!status && d.value.n32 == CV_OUTPUT_RGB_FLOAT_CLAMP)
    m = 3;
  if (mode) *mode = m;
  return status;
}

/* The value is read as the control's own type, which its present value
 * tells: a 32-bit integer for the integer kinds, a float for the real
 * ones. A control that cannot be read (no started module answers the id,
 * 204 posted) or whose value is no number is refused with 104 and
 * nothing is set. */
CtStatus CvSetControlVariable(CtControl id, const void *value) {
  if (!value) return CV_STATUS_ERROR_ARGUMENT;
  // The caller's value is taken as one 32-bit word whatever the control's type, and memcpy puts no
  // alignment demand on the pointer. The same bits are kept as integer and as float, and the
  // switch uses the view that fits: 0x3f800000 is 1.0 to a float control and 1065353216 to an
  // integer one.
  CtNat32 word;
  memcpy(&word, value, sizeof word);
  CtFloat real;
  memcpy(&real, &word, sizeof real);
  CtData d;
  memset(&d, 0, sizeof d);
  CvDataSetNull(&d);
  const CtStatus read = CvControlGet(id, &d);
  // Passed on as it is, without the diagnostic that other failed reads get.
  if (read == CV_STATUS_KERNEL_NOT_STARTED) return read;
  bool number = read == 0;
  if (number) switch (d.type) {
    case CV_TYPE_NAT32: CvDataSetNat32(&d, word); break;
    case CV_TYPE_INT32: CvDataSetInt32(&d, (CtInt32)word); break;
    case CV_TYPE_BITFIELD: CvDataSetBitfield(&d, word); break;
    case CV_TYPE_BOOLEAN: CvDataSetBoolean(&d, word != 0); break;
    case CV_TYPE_FLOAT: CvDataSetFloat(&d, real); break;
    // The caller still supplies a float here; it is widened so that the control keeps its own
    // type.
    case CV_TYPE_DOUBLE: CvDataSetDouble(&d, real); break;
    default: number = false;
    }
  if (!number) {
    ss_diag_begin(CV_STATUS_ERROR_ARGUMENT, CO_MSG_NO_CONTROL_VARIABLE, CV_MODULE_COMPAT);
    ss_diag_arg_nat(id);
    ss_diag_post();
    return CV_STATUS_ERROR_ARGUMENT;
  }
  return CvControlSet(id, &d);
}

CtStatus CvGetControlVariable(CtControl id, void *value) {
  /* An id that no module answers for (the old hidden-line levels 1000 to
   * 4000 among them) leaves the record as it was: it reads as zero. */
  CtData d;
  memset(&d, 0, sizeof d);
  CvDataSetNull(&d);
  CtStatus status = CvControlGet(id, &d);
  if (!value) return status;
  // Mirrors CvSetControlVariable, which reads a float for a double control: the value is narrowed,
  // so the caller needs room for 32 bits only. The copy is made on a failed read too, which is why
  // d is cleared beforehand.
  if (d.type == CV_TYPE_DOUBLE) {
    const CtFloat f = (CtFloat)d.value.f64;
    memcpy(value, &f, sizeof f);
  } else {
    memcpy(value, &d.value.n32, sizeof d.value.n32);
  }
  return status;
}

/* ---- The view ---- */

CtStatus CvSetView(const CtFloat from[3], const CtFloat to[3], const CtFloat up[3],
                   CtProj projection, CtDouble field_of_view) {
  if (!from || !to || !up) return CV_STATUS_ERROR_ARGUMENT;
  CtPoint f, t;
  CtVector u;
  point(&f, from);
  point(&t, to);
  u = {up[0], up[1], up[2]};
  return CvViewSetPinhole(co_state ? co_state->view : nullptr, &f, &t, &u, projection,
                          field_of_view);
}

CtStatus CvGetView(CtFloat from[3], CtFloat to[3], CtFloat up[3], CtProj *projection,
                   CtFloat *field_of_view) {
  // Cleared because the results are copied out whatever the status: a call that fails without
  // writing gives zeros, not stack contents.
  CtPoint f{}, t{};
  CtVector u{};
  CtProj p = 0;
  CtDouble angle = 0;
  CtStatus status = CvViewGetPinhole(co_state ? co_state->view : nullptr, &f, &t, &u, &p, &angle);
  if (from) copy3(from, f);
  if (to) copy3(to, t);
  if (up) copy3(up, CtPoint{u.x, u.y, u.z});
  if (projection) *projection = p;
  if (field_of_view) *field_of_view = (CtFloat)angle;
  return status;
}

CtStatus CvSetClipping(CtDouble near_distance, CtDouble far_distance) {
  return CvViewSetClipping(co_state ? co_state->view : nullptr, near_distance, far_distance);
}

CtStatus CvGetClipping(CtFloat *near_distance, CtFloat *far_distance) {
  // The kernel answers in doubles and the old API in floats, so a distance set through
  // CvSetClipping can come back rounded.
  CtDouble n = 0, f = 0;
  CtStatus status = CvViewGetClipping(co_state ? co_state->view : nullptr, &n, &f);
  if (near_distance) *near_distance = (CtFloat)n;
  if (far_distance) *far_distance = (CtFloat)f;
  return status;
}

CtStatus CvAutoClipping(void) { return CvViewAutoClipping(co_state ? co_state->view : nullptr); }

CtStatus CvSetResolution(CtInt32 width, CtInt32 height, CtDouble aspect, CtDouble scale) {
  // Tested while still signed: after the cast to CtNat32, -1 would be 4294967295 and pass as a
  // size.
  if (width <= 0 || height <= 0) return CV_STATUS_ERROR_ARGUMENT;
  /* The scale is not used, but one that is no number is the caller's
   * error all the same. */
  if (!std::isfinite(scale)) {
    ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, CO_MSG_NOT_FINITE, CV_MODULE_COMPAT);
    ss_diag_arg_string("CvSetResolution scale");
    ss_diag_post();
    // Returns before CvViewSetResolution, so width, height and aspect are not applied either.
    return CV_STATUS_WARNING_ARGUMENT;
  }
  return CvViewSetResolution(co_state ? co_state->view : nullptr, (CtNat32)width, (CtNat32)height,
                             aspect);
}

CtStatus CvGetResolution(CtInt32 *width, CtInt32 *height, CtFloat *aspect, CtFloat *scale) {
  CtNat32 w = 0, h = 0;
  CtDouble a = 0;
  CtStatus status = CvViewGetResolution(co_state ? co_state->view : nullptr, &w, &h, &a);
  if (width) *width = (CtInt32)w;
  if (height) *height = (CtInt32)h;
  if (aspect) *aspect = (CtFloat)a;
  // CvSetResolution keeps no scale, so the answer is fixed.
  if (scale) *scale = 1.0f;
  return status;
}

CtStatus CvSetSubImage(CtInt32 left, CtInt32 right, CtInt32 top, CtInt32 bottom) {
  // The order is left, right, top, bottom. CvGetSubImage unpacks by the same indices, so both have
  // to change together.
  CtNat32 window[4] = {(CtNat32)left, (CtNat32)right, (CtNat32)top, (CtNat32)bottom};
  return CvViewSetSubImage(co_state ? co_state->view : nullptr, window);
}

CtStatus CvGetSubImage(CtInt32 *left, CtInt32 *right, CtInt32 *top, CtInt32 *bottom) {
  CtNat32 w[4] = {0, 0, 0, 0};
  CtStatus status = CvViewGetSubImage(co_state ? co_state->view : nullptr, w);
  if (left) *left = (CtInt32)w[0];
  if (right) *right = (CtInt32)w[1];
  if (top) *top = (CtInt32)w[2];
  if (bottom) *bottom = (CtInt32)w[3];
  return status;
}

CtStatus CvProjectWorldToScreen(const CtFloat p[3], CtFloat out[4]) {
  if (!p || !out) return CV_STATUS_ERROR_ARGUMENT;
  CtPoint w;
  point(&w, p);
  CtHPoint h{};
  CtStatus status = CvViewProjectWorldToScreen(&w, &h);
  // All four homogeneous components are handed over without dividing by w; CvProjectScreenToImage
  // takes the same four back.
  out[0] = h.x, out[1] = h.y, out[2] = h.z, out[3] = h.w;
  return status;
}

CtStatus CvProjectScreenToImage(const CtFloat p[4], CtInt32 pixel[2]) {
  if (!p || !pixel) return CV_STATUS_ERROR_ARGUMENT;
  CtHPoint h = {p[0], p[1], p[2], p[3]};
  return CvViewProjectScreenToImage(&h, pixel);
}

CtStatus CvProjectWorldToImage(const CtFloat p[3], CtInt32 pixel[2]) {
  if (!p || !pixel) return CV_STATUS_ERROR_ARGUMENT;
  CtPoint w;
  point(&w, p);
  return CvViewProjectWorldToImage(&w, pixel);
}

CtStatus CvProjectImageToWorld(const CtInt32 pixel[2], CtFloat p[3], CtFloat d[3]) {
  if (!pixel || !p || !d) return CV_STATUS_ERROR_ARGUMENT;
  // A local copy is handed over, so the caller's const pixel cannot be changed through the call.
  CtInt32 px[2] = {pixel[0], pixel[1]};
  CtPoint w{};
  CtVector v{};
  CtStatus status = CvViewProjectImageToWorld(px, &w, &v);
  copy3(p, w);
  copy3(d, CtPoint{v.x, v.y, v.z});
  return status;
}

CtStatus CvPickPrimitives(CtInt32 x, CtInt32 y, CtInt32 *count, CtPrim **primitives) {
  CoState *s = co_state;
  // Cleared before any early return, so a miss, a missing state and a failed allocation all leave
  // a zero count and a null array.
  if (count) *count = 0;
  if (primitives) *primitives = nullptr;
  if (!s) return CV_STATUS_KERNEL_NOT_STARTED;
  // A negative coordinate would wrap to a huge one in the cast, so it is treated as a miss, which
  // returns 0.
  CtPref hits = x >= 0 && y >= 0 ? CvPrimitivePick((CtNat32)x, (CtNat32)y) : nullptr;
  if (!hits) return 0;
  CtInt32 n = 0;
  // The hits form a ring of at least one node, so each node is counted before the test for having
  // come round to the start.
  for (CtGref node = hits;;) {
    n++;
    node = node->next;
    if (node == hits) break;
  }
  // The array belongs to the layer: the caller must not free it, nor use it after the next pick
  // that hits something. A miss returns earlier and leaves the older array in place.
  mm_free(s->picks);
  s->picks = (CtPrim *)mm_alloc((size_t)n * sizeof(CtPrim));
  s->pick_count = s->picks ? n : 0;
  CtInt32 k = 0;
  // Repeats the counting walk, so k ends at n and fills the array exactly; with no array the loop
  // is not entered.
  for (CtGref node = hits; s->picks;) {
    s->picks[k++] = (CtPrim)node->item;
    node = node->next;
    if (node == hits) break;
  }
  // Done before the memory test, so the ring is released on the failing path as well. The items
  // are already copied, so the nodes are no longer needed.
  CvPrimitiveReferenceDestroy(hits, CV_FALSE);
  if (!s->picks) return CV_STATUS_ERROR_MEMORY;
  if (count) *count = n;
  if (primitives) *primitives = s->picks;
  return 0;
}

/* ---- Transforms ---- */

CtTransform CvCreateTransform(void) { return CvTransformCreate(); }
CtTransform CvCopyTransform(CtTransform t) { return CvTransformCopy(t); }

CtTransform CvDefineTransform(const CtFloat matrix[16]) {
  if (!matrix) return nullptr;
  CtMatrix m;
  // The 16 floats keep their order; nothing is transposed.
  co_doubles(m, matrix, 16);
  return CvTransformDefine(m);
}

CtStatus CvDeleteTransform(CtTransform t) { return CvTransformDestroy(t); }
CtStatus CvResetTransform(CtTransform t) { return CvTransformReset(t); }
CtStatus CvConcatenateTransforms(CtTransform a, CtTransform b) {
  return CvTransformConcatenate(a, b);
}

CtStatus CvTranslationTransform(CtTransform t, const CtFloat v[3]) {
  if (!v) return CV_STATUS_ERROR_ARGUMENT;
  const CtDoubleVector d = dvector(v);
  return CvTransformTranslate(t, &d);
}

CtStatus CvRotationAxisTransform(CtTransform t, CtDouble angle, const CtFloat axis[3]) {
  if (!axis) return CV_STATUS_ERROR_ARGUMENT;
  // The old call has no point argument, so the axis runs through the origin.
  const CtDoublePoint origin = {0, 0, 0};
  const CtDoubleVector a = dvector(axis);
  return CvTransformRotateAxis(t, &origin, &a, angle);
}

CtStatus CvRotationMatrixTransform(CtTransform t, const CtFloat r1[3], const CtFloat r2[3],
                                   const CtFloat r3[3]) {
  if (!r1 || !r2 || !r3) return CV_STATUS_ERROR_ARGUMENT;
  const CtDoubleVector a = dvector(r1), b = dvector(r2), c = dvector(r3);
  return CvTransformRotateMatrix(t, &a, &b, &c);
}

CtStatus CvScaleTransform(CtTransform t, CtDouble x, CtDouble y, CtDouble z) {
  return CvTransformScale(t, x, y, z);
}

CtStatus CvSkewTransform(CtTransform t, CtDouble angle, const CtFloat a1[3], const CtFloat a2[3]) {
  if (!a1 || !a2) return CV_STATUS_ERROR_ARGUMENT;
  const CtDoubleVector a = dvector(a1), b = dvector(a2);
  // The angle moves from second place to last; its value is handed on without conversion.
  return CvTransformSkew(t, &a, &b, angle);
}

CtStatus CvSetPrimitiveTransform(CtPrim prim, CtTransform t) {
  return CvPrimitiveSetTransform(prim, t);
}

CtStatus CvGetPrimitiveTransform(CtPrim prim, CtTransform *t) {
  // Whatever comes back, null included, goes to *t, and the status is 0 either way.
  CtTransform r = CvPrimitiveGetTransform(prim);
  if (t) *t = r;
  return 0;
}

/* ---- Calls without a counterpart ---- */

namespace {

/* Reports the call of a function without a counterpart; a getter answers 0. */
CtStatus unsupported(CtString function, CtInt32 *answer = nullptr) {
  // The name has to come in as an argument: __func__ in this body would be "unsupported", so each
  // stub passes its own.
  co_unsupported(function);
  if (answer) *answer = 0;
  return 0;
}

} // namespace

CtStatus CvSetTransparencyStatus(CtMaterial) { return unsupported(__func__); }
// The answer is set to 0, so an old program reads a defined value and not what its variable held
// before.
CtStatus CvGetTransparencyStatus(CtMaterial, CtInt32 *on) { return unsupported(__func__, on); }
CtStatus CvSetDisplacementStatus(CtMaterial) { return unsupported(__func__); }
CtStatus CvGetDisplacementStatus(CtMaterial, CtInt32 *on) { return unsupported(__func__, on); }
CtStatus CvSetLineStyle(CtMaterial) { return unsupported(__func__); }
CtStatus CvGetLineStyle(CtMaterial, CtInt32 *style) { return unsupported(__func__, style); }
CtStatus CvSetLineType(void) { return unsupported(__func__); }
CtStatus CvGetLineType(CtInt32 *type) { return unsupported(__func__, type); }
