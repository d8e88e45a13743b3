/* rp_props.cpp - the radiosity properties of the solved copies, the
 * offsets the solver reads them through, and the statistics report. */
#include <cstdio>
#include <initializer_list>

#include "core/ss_diagn.h"
#include "rp_internal.h"
#include "rp_msgs.h"

namespace {

/* Added to every contents before expansion and copying. */
CtProp kExpandProps[9] = {CV_PROP_PRIM_MATERIAL, CV_PROP_POLY_PRIM,      CV_PROP_POLY_NEXT,
                          CV_PROP_POLY_VREFS,    CV_PROP_POLY_VREFSCLIP, CV_PROP_POLY_PLANE,
                          CV_PROP_VERT_WORLD,    CV_PROP_VERT_SCREEN,    CV_PROP_VERT_COLOUR};
/* The radiosity set, added to the copies' contents. */
CtProp kRadiosityProps[9] = {
    CV_PROP_POLY_RAD_EDGES,      CV_PROP_POLY_AREA,     CV_PROP_POLY_ASPECT,
    CV_PROP_POLY_RAD_PATCH,      CV_PROP_POLY_FLAGS,    CV_PROP_VERT_COLOUR,
    CV_PROP_VERT_DELTA_RADIANCE, CV_PROP_VERT_RAD_EDGE, CV_PROP_VERT_FLAGS};
// Subtracted from each contents that rp_props_expand_contents builds, so neither an expansion nor
// a solved copy is given a slot for the source primitive's edge list.
CtProp kEdgeList = CV_PROP_PRIM_EDGES;

// The default of a pointer property is a pointer that is null, so the data must hold the address
// of such a pointer. It is static because the data still refers to it after the callback has
// returned; a local would be gone by then.
CtStatus null_pointer_default(CtPrim, void *, CtData *out) {
  static void *const null_value = nullptr;
  CvDataSetGenericPtr(out, (void *)&null_value);
  return 0;
}
// Four nulls, to match the count of 4 with which "edges" is declared. A new polygon thus starts
// with all four edge slots null.
CtStatus null_edges_default(CtPrim, void *, CtData *out) {
  static void *const null_values[4] = {};
  CvDataSetGenericPtr(out, (void *)null_values);
  return 0;
}
// Static for the same reason as the null pointer: only its address is put into the data.
CtStatus zero_float_default(CtPrim, void *, CtData *out) {
  static const CtFloat zero = 0;
  CvDataSetGenericPtr(out, (void *)&zero);
  return 0;
}
// Three zeros for the three floats of "delta_rad", so a vertex starts with no radiance waiting.
CtStatus black_default(CtPrim, void *, CtData *out) {
  static const CtFloat black[3] = {};
  CvDataSetGenericPtr(out, (void *)black);
  return 0;
}

// The name is built from the word and the number of the property, so "edge" with id 42 would give
// "cvradios:edge:42". Nothing is returned, so the caller has to find out for itself whether a
// declaration took effect.
void declare(CtProp (*declare_fn)(CtString, CtDataType, CtNat32), const char *word, CtProp id,
             CtDataType type, CtNat32 count, CtPropCallBack kind, CtFunction deflt) {
  char name[64];
  std::snprintf(name, sizeof name, "cvradios:%s:%u", word, (unsigned)id);
  /* A clash with a property already declared leaves it undeclared. */
  if (declare_fn(name, type, count) != id) return;
  CvPropertySetCallBack(id, kind, deflt);
  // Only vertex properties have an interpolation callback; it is set to null here, so none of this
  // module's functions is called when a vertex is interpolated.
  if (kind == CV_PROP_CALL_VERT_DEFAULT)
    CvPropertySetCallBack(id, CV_PROP_CALL_VERT_INTERPOLATE, nullptr);
}

CtInt32 find(CtContents c, CtProp p) { return CvContentsFindOffset(c, p); }

} // namespace

// Declares the five properties of the solver's own and clears the cached offsets. A declaration
// that failed shows up only in the enquiry loop at the end, which has to list each property
// declared above it.
CtStatus rp_props_register(void) {
  declare(CvPolygonDeclareProperty, "edges", CV_PROP_POLY_RAD_EDGES, CV_TYPE_POINTER, 4,
          CV_PROP_CALL_POLY_DEFAULT, (CtFunction)null_edges_default);
  declare(CvPolygonDeclareProperty, "aspect_ratio", CV_PROP_POLY_ASPECT, CV_TYPE_FLOAT, 1,
          CV_PROP_CALL_POLY_DEFAULT, (CtFunction)zero_float_default);
  declare(CvPolygonDeclareProperty, "patch", CV_PROP_POLY_RAD_PATCH, CV_TYPE_POINTER, 1,
          CV_PROP_CALL_POLY_DEFAULT, (CtFunction)null_pointer_default);
  declare(CvVertexDeclareProperty, "delta_rad", CV_PROP_VERT_DELTA_RADIANCE, CV_TYPE_FLOAT, 3,
          CV_PROP_CALL_VERT_DEFAULT, (CtFunction)black_default);
  declare(CvVertexDeclareProperty, "edge", CV_PROP_VERT_RAD_EDGE, CV_TYPE_POINTER, 1,
          CV_PROP_CALL_VERT_DEFAULT, (CtFunction)null_pointer_default);
  rp_state->offsets = RpOffsets{};
  /* Without its properties the solver could not keep a mesh. */
  for (CtProp p : {CV_PROP_POLY_RAD_EDGES, CV_PROP_POLY_ASPECT, CV_PROP_POLY_RAD_PATCH,
                   CV_PROP_VERT_DELTA_RADIANCE, CV_PROP_VERT_RAD_EDGE})
    if (CvPropertyEnquire(p, nullptr, nullptr, nullptr, nullptr)) return CV_STATUS_ERROR_FAILED;
  return 0;
}

// The state may already be gone when this is called, hence the test.
void rp_props_unregister(void) {
  if (rp_state) rp_state->offsets = RpOffsets{};
}

// Null contents are allowed and give a contents matched from the expansion set alone. Normals are
// asked for by the scene expansion but not for the copies. The result is null as soon as one of
// the steps yields null.
CtContents rp_props_expand_contents(CtContents contents, CtBoolean with_normals) {
  CtContents c =
      contents ? CvContentsUnion(contents, 9, kExpandProps) : CvContentsMatch(9, kExpandProps);
  if (c && with_normals) {
    CtProp normal = CV_PROP_VERT_NORMAL;
    c = CvContentsUnion(c, 1, &normal);
  }
  return c ? CvContentsSubtract(c, 1, &kEdgeList) : nullptr;
}

// Normals are not added here, so a copy has them only if its source did; rp_entity_create relies
// on that when it sets the normals bits of the entity's kind.
CtContents rp_props_copy_contents(CtPrim prim) {
  CtContents c = rp_props_expand_contents(CvPrimitiveGetContents(prim), CV_FALSE);
  return c ? CvContentsUnion(c, 9, kRadiosityProps) : nullptr;
}

// One set of offsets is shared by the whole solver and describes the copy last passed in. Call
// this before using the accessors on the polygons or vertices of another copy, or they read at the
// wrong places. A negative offset means that the contents lack the property.
void rp_props_offsets(CtPrim copy) {
  RpOffsets &o = rp_state->offsets;
  const CtContents c = CvPrimitiveGetContents(copy);
  // Copies with the same contents share their offsets, so a walk over many such copies costs one
  // comparison for each.
  if (c == o.contents) return;
  o.contents = c;
  o.prim_verts = find(c, CV_PROP_PRIM_VERTS);
  o.prim_polys = find(c, CV_PROP_PRIM_POLYS);
  o.prim_npolys = find(c, CV_PROP_PRIM_NPOLYS);
  o.prim_nverts = find(c, CV_PROP_PRIM_NVERTS);
  o.poly_rad_edges = find(c, CV_PROP_POLY_RAD_EDGES);
  o.poly_area = find(c, CV_PROP_POLY_AREA);
  o.poly_aspect = find(c, CV_PROP_POLY_ASPECT);
  o.poly_plane = find(c, CV_PROP_POLY_PLANE);
  o.poly_rad_patch = find(c, CV_PROP_POLY_RAD_PATCH);
  o.poly_next = find(c, CV_PROP_POLY_NEXT);
  o.poly_prev = find(c, CV_PROP_POLY_PREV);
  o.poly_vrefs = find(c, CV_PROP_POLY_VREFS);
  o.poly_flags = find(c, CV_PROP_POLY_FLAGS);
  o.poly_nverts = find(c, CV_PROP_POLY_NVERTS);
  o.vert_world = find(c, CV_PROP_VERT_WORLD);
  o.vert_normal = find(c, CV_PROP_VERT_NORMAL);
  o.vert_colour = find(c, CV_PROP_VERT_COLOUR);
  o.vert_delta = find(c, CV_PROP_VERT_DELTA_RADIANCE);
  o.vert_flags = find(c, CV_PROP_VERT_FLAGS);
  o.vert_rad_edge = find(c, CV_PROP_VERT_RAD_EDGE);
  o.vert_next = find(c, CV_PROP_VERT_NEXT);
}

// The keyword "radiosity" leaves the entities and their copies in place, so the offsets are kept
// then.
void rp_props_reset(const char *keyword) {
  /* The offsets name the contents of a copy that may be gone. */
  if (std::strcmp(keyword, "module") == 0 || std::strcmp(keyword, "all") == 0)
    rp_state->offsets = RpOffsets{};
}

void rp_stats_report(void) {
  const RpCounters &c = rp_state->count;
  const struct {
    const char *label;
    CtNat32 value;
  } lines[8] = {{"Entity   : ", c.entities},  {"Patch mesh : ", c.meshes},
                {"Patch      : ", c.patches}, {"Element    : ", c.elements},
                {"Edge       : ", c.edges},   {"Vert       : ", c.vertices},
                {"Vref       : ", c.vrefs},   {"Rays       : ", c.rays}};
  // One debug message for each counter, with the label first and the count second, the order that
  // RP_MSG_STATISTIC lays down.
  for (const auto &l : lines) {
    ss_diag_begin(CV_SEVERITY_DEBUG, RP_MSG_STATISTIC, CV_MODULE_RADIOSITY);
    ss_diag_arg_string(l.label);
    ss_diag_arg_int((CtInt32)l.value);
    ss_diag_post();
  }
}
