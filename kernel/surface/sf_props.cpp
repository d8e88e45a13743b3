/* sf_props.cpp - the surface primitive's properties: declarations, their
 * create, destroy, default, copy and print callbacks. */
#include "sf_props.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/mm_alloc.h"
#include "core/pg_services.h"
#include "core/ss_diagn.h"
#include "sf_class.h"
#include "sf_msgs.h"
#include "sf_print.h"
#include "sf_topo.h"

namespace {

/* Values the DEFAULT callbacks point at. */
CtPointer const kNullPointer = nullptr;
// Pairs of low and high for each axis. Low above high marks the box as empty, which a box of zeros
// would not, since that is a point at the origin.
const CtFloat kEmptyBox[6] = {0, -1, 0, -1, 0, -1};
const CtDouble kEmptyRect[4] = {0, -1, 0, -1};
const CtDouble kZeroDouble = 0.0;
const CtNat32 kZeroNat = 0;
CtDouble *const kNullArray = nullptr;

constexpr auto default_null = pg_default_constant<CV_TYPE_POINTER, kNullPointer>;
constexpr auto default_box = pg_default_constant<CV_TYPE_FLOAT_PTR, kEmptyBox>;
constexpr auto default_rect = pg_default_constant<CV_TYPE_DOUBLE_PTR, kEmptyRect>;
constexpr auto default_double = pg_default_constant<CV_TYPE_DOUBLE_PTR, kZeroDouble>;
constexpr auto default_nat = pg_default_constant<CV_TYPE_NAT32_PTR, kZeroNat>;
constexpr auto default_array = pg_default_constant<CV_TYPE_DOUBLE_PTR, kNullArray>;

} // namespace

SfBox sf_box_holding(const CtDouble lo[3], const CtDouble hi[3]) {
  SfBox box;
  for (int k = 0; k < 3; k++) {
    CtFloat a = static_cast<CtFloat>(lo[k]), b = static_cast<CtFloat>(hi[k]);
    if (a > lo[k]) a = std::nextafter(a, -HUGE_VALF);
    if (b < hi[k]) b = std::nextafter(b, HUGE_VALF);
    // Stored as low and high per axis, the layout of kEmptyBox.
    box.b[2 * k] = a;
    box.b[2 * k + 1] = b;
  }
  return box;
}

namespace {

CtStatus create_box(CtPrim prim) {
  SfBox box;
  memcpy(box.b, kEmptyBox, sizeof box.b);
  return sf_write(prim, CV_PROP_PRIM_SURF_BOUNDS, box);
}
// Starts the uv bounds as empty, which sf_update_surface_data refuses, so a surface cannot be
// faceted before its bounds are set.
CtStatus create_rect(CtPrim prim) {
  SfRect rect;
  memcpy(rect.r, kEmptyRect, sizeof rect.r);
  return sf_write(prim, CV_PROP_PRIM_SURF_UV_BOUNDS, rect);
}

/* Class (277): the data goes first, then the primitive's hold on the class. */
CtStatus destroy_class(CtPrim prim) {
  // The data's destroy callback is a slot of the class, so this has to run while the class
  // property is still in place.
  CtStatus status = sf_release_data(prim);
  CtSurfClass cls;
  sf_read(prim, CV_PROP_PRIM_SURF_CLASS, &cls);
  if (cls) {
    // Cleared before the release, so that the primitive never names a class it no longer holds.
    sf_write(prim, CV_PROP_PRIM_SURF_CLASS, (CtSurfClass) nullptr);
    sf_class_release(cls);
  }
  return status;
}

/* A copy names the class too, so it holds it as well. */
CtStatus copy_class(CtPrim source, CtPrim destination) {
  CtSurfClass cls;
  CtStatus status = sf_read(source, CV_PROP_PRIM_SURF_CLASS, &cls);
  if (cls) sf_class_retain(cls);
  return status | sf_write(destination, CV_PROP_PRIM_SURF_CLASS, cls);
}

// Shares its work with destroy_class. Whichever of the two runs first frees the data and nulls the
// property, and the other then finds null and does nothing, so the order in which properties are
// destroyed does not matter.
CtStatus destroy_data(CtPrim prim) { return sf_release_data(prim); }

CtStatus copy_data(CtPrim source, CtPrim destination) {
  CtPointer data;
  CtSurfClass cls;
  CtStatus status = sf_read(source, CV_PROP_PRIM_SURF_DATA, &data);
  // The class is read from the source, so the copy does not depend on the destination's class
  // property being written already.
  status |= sf_read(source, CV_PROP_PRIM_SURF_CLASS, &cls);
  if (data) {
    CtSurfCopyFunc copy = cls ? (CtSurfCopyFunc)cls->slot[CV_SURF_CLASS_FUNC_COPY] : nullptr;
    if (copy)
      data = copy(data);
    else
      status |= SF_STATUS_NO_CALLBACK; /* the copy shares the pointer */
  }
  return status | sf_write(destination, CV_PROP_PRIM_SURF_DATA, data);
}

CtStatus destroy_face(CtPrim prim) {
  SfFace *face;
  CtStatus status = sf_read(prim, CV_PROP_PRIM_FACE_LOOP, &face);
  if (!face) return status;
  // Done while this primitive still holds its reference, so the face surely exists during the
  // call.
  status |= sf_face_remove_facets(face, prim);
  sf_write(prim, CV_PROP_PRIM_FACE_LOOP, (SfFace *)nullptr);
  sf_face_release(face);
  return status;
}

CtStatus copy_face(CtPrim source, CtPrim destination) {
  SfFace *face;
  CtStatus status = sf_read(source, CV_PROP_PRIM_FACE_LOOP, &face);
  // The copy shares the face tree rather than duplicating it; each primitive's destroy_face gives
  // one reference back.
  if (face) face->references++;
  return status | sf_write(destination, CV_PROP_PRIM_FACE_LOOP, face);
}

// Nulls the property after freeing, so that a second call finds nothing to free.
template <CtProp Array>
CtStatus destroy_array(CtPrim prim) {
  CtDouble *values;
  CtStatus status = sf_read(prim, Array, &values);
  if (values) {
    mm_free(values);
    sf_write(prim, Array, (CtDouble *)nullptr);
  }
  return status;
}

// Makes a separate array, because each primitive frees its own in destroy_array and a shared one
// would be freed twice. The length comes from the Count property, so the two must agree; a missing
// array or a zero count gives a null copy.
template <CtProp Array, CtProp Count>
CtStatus copy_array(CtPrim source, CtPrim destination) {
  CtDouble *values;
  CtNat32 count;
  CtStatus status = sf_read(source, Array, &values) | sf_read(source, Count, &count);
  CtDouble *copy = nullptr;
  if (values && count) {
    copy = static_cast<CtDouble *>(mm_alloc(count * sizeof(CtDouble)));
    if (!copy) return status | CV_STATUS_ERROR_MEMORY;
    memcpy(copy, values, count * sizeof(CtDouble));
  }
  return status | sf_write(destination, Array, copy);
}

void print_class(CtPrim prim) {
  CtSurfClass cls;
  sf_read(prim, CV_PROP_PRIM_SURF_CLASS, &cls);
  sf_class_print(cls);
}

void print_data(CtPrim prim) {
  CtPointer data;
  CtSurfClass cls;
  sf_read(prim, CV_PROP_PRIM_SURF_DATA, &data);
  sf_read(prim, CV_PROP_PRIM_SURF_CLASS, &cls);
  ss_diag_begin(CV_SEVERITY_DEBUG, SF_MSG_DATA, CV_MODULE_SURFACE);
  ss_diag_arg_pointer(data);
  ss_diag_post();
  // The callback is given the data pointer, so it is called only when there is one.
  if (data && cls && cls->slot[CV_SURF_CLASS_FUNC_DEBUG])
    ((CtSurfDebugFunc)cls->slot[CV_SURF_CLASS_FUNC_DEBUG])(data);
}

void print_face(CtPrim prim) {
  SfFace *face;
  sf_read(prim, CV_PROP_PRIM_FACE_LOOP, &face);
  if (face) sf_face_print(face);
}

void print_flags(CtPrim prim) {
  CtSurfFlag flags;
  sf_read(prim, CV_PROP_PRIM_SURF_FLAGS, &flags);
  sf_print_flags(flags);
}

template <CtProp Array, CtProp Count>
void print_array(CtPrim prim) {
  CtDouble *values;
  CtNat32 count;
  sf_read(prim, Array, &values);
  sf_read(prim, Count, &count);
  // Two arrays use this template, so any property other than the u one is labelled as v.
  sf_print_discontinuities(Array == CV_PROP_PRIM_U_DISC ? "U-Discs" : "V-Discs", count, values);
}

// The callback columns run create, destroy, default, copy, print, and null means there is none.
// Properties that own something, such as the class, data, face and disc arrays, need both destroy
// and copy: a plain copy of the pointer would leave two primitives releasing one hold.
const PgPropSpec kProps[] = {
    {CV_PROP_PRIM_SURF_CLASS, "class", CV_TYPE_POINTER, 1, nullptr, destroy_class, default_null,
     copy_class, print_class},
    {CV_PROP_PRIM_SURF_DATA, "data", CV_TYPE_POINTER, 1, nullptr, destroy_data, default_null,
     copy_data, print_data},
    {CV_PROP_PRIM_SURF_BOUNDS, "surf_bound", CV_TYPE_FLOAT, 6, create_box, nullptr, default_box,
     nullptr, nullptr},
    {CV_PROP_PRIM_SURF_UV_BOUNDS, "surf_uv_bound", CV_TYPE_DOUBLE, 4, create_rect, nullptr,
     default_rect, nullptr, nullptr},
    {CV_PROP_PRIM_FACE_LOOP, "face_loop", CV_TYPE_POINTER, 1, nullptr, destroy_face, default_null,
     copy_face, print_face},
    {CV_PROP_PRIM_SURF_FLAGS, "flags", CV_TYPE_BITFIELD, 1, nullptr, nullptr, default_nat, nullptr,
     print_flags},
    {CV_PROP_PRIM_U_PERIOD, "u_period", CV_TYPE_DOUBLE, 1, nullptr, nullptr, default_double,
     nullptr, nullptr},
    {CV_PROP_PRIM_NUM_U_DISC, "num_u_disc", CV_TYPE_NAT32, 1, nullptr, nullptr, default_nat,
     nullptr, nullptr},
    {CV_PROP_PRIM_U_DISC, "u_disc", CV_TYPE_DOUBLE_PTR, 1, nullptr,
     destroy_array<CV_PROP_PRIM_U_DISC>, default_array,
     copy_array<CV_PROP_PRIM_U_DISC, CV_PROP_PRIM_NUM_U_DISC>,
     print_array<CV_PROP_PRIM_U_DISC, CV_PROP_PRIM_NUM_U_DISC>},
    {CV_PROP_PRIM_V_PERIOD, "v_period", CV_TYPE_DOUBLE, 1, nullptr, nullptr, default_double,
     nullptr, nullptr},
    {CV_PROP_PRIM_NUM_V_DISC, "num_v_disc", CV_TYPE_NAT32, 1, nullptr, nullptr, default_nat,
     nullptr, nullptr},
    {CV_PROP_PRIM_V_DISC, "v_disc", CV_TYPE_DOUBLE_PTR, 1, nullptr,
     destroy_array<CV_PROP_PRIM_V_DISC>, default_array,
     copy_array<CV_PROP_PRIM_V_DISC, CV_PROP_PRIM_NUM_V_DISC>,
     print_array<CV_PROP_PRIM_V_DISC, CV_PROP_PRIM_NUM_V_DISC>},
    {CV_PROP_PRIM_TOPOLOGY_DATA, "topo-data", CV_TYPE_POINTER, 1, nullptr, nullptr, nullptr,
     nullptr, nullptr},
};

} // namespace

// Frees the data through the class and leaves the property null, which makes repeated calls
// harmless. Without a class or a destroy slot nothing is freed, and the status says so, but the
// primitive still lets go of the pointer.
CtStatus sf_release_data(CtPrim prim) {
  CtPointer data;
  CtStatus status = sf_read(prim, CV_PROP_PRIM_SURF_DATA, &data);
  if (!data) return status;
  CtSurfClass cls;
  sf_read(prim, CV_PROP_PRIM_SURF_CLASS, &cls);
  CtSurfDestroyFunc destroy =
      cls ? (CtSurfDestroyFunc)cls->slot[CV_SURF_CLASS_FUNC_DESTROY] : nullptr;
  if (destroy)
    destroy(data);
  else
    status |= SF_STATUS_NO_CALLBACK;
  sf_write(prim, CV_PROP_PRIM_SURF_DATA, (CtPointer) nullptr);
  return status;
}

/* Declared once per kernel life: a second start finds them declared. */
CtStatus sf_props_declare(void) {
  if (CtStatus status = pg_declare_props("cvsurf", kProps, sizeof kProps / sizeof *kProps))
    return status;
  char name[64];
  // The expected number is part of the name, giving "cvsurf:topo-data:" followed by the property
  // id.
  snprintf(name, sizeof name, "cvsurf:%s:%u", "topo-data", CV_PROP_POLY_TOPOLOGY_DATA);
  // The code refers to this property by a fixed constant, so a declaration that answers another id
  // counts as a failure. The vertex property below is held to the same rule.
  if (CvPolygonDeclareProperty(name, CV_TYPE_POINTER, 1) != CV_PROP_POLY_TOPOLOGY_DATA)
    return CV_STATUS_ERROR_ARGUMENT;
  snprintf(name, sizeof name, "cvsurf:%s:%u", "topo-data", CV_PROP_VERT_TOPOLOGY_DATA);
  if (CvVertexDeclareProperty(name, CV_TYPE_POINTER, 1) != CV_PROP_VERT_TOPOLOGY_DATA)
    return CV_STATUS_ERROR_ARGUMENT;
  return 0;
}
