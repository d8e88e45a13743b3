/* sf_prim.cpp - surface primitives: creation, flags, and the update that
 * binds class and data to the face tree before faceting. */
#include "sf_prim.h"

#include "sf_class.h"
#include "core/ss_handle.h"
#include "sf_props.h"
#include "sf_topo.h"

// Creates surface primitives, edits their flags word and ties class and data to a face tree before
// faceting. A primitive keeps its whole state in properties and holds its class by a reference.
// sf_update_surface_data reads those properties, then either rebinds the evaluated surface of an
// existing face or builds a new surface and face. Results are reported through sf_status.
CtPrim CvPrimitiveCreateSurface(CtSurfClass cls, CtPointer data) {
  if (!sf_state) return nullptr;
  if (!cls || !data || cls->destroyed) {
    sf_status(CV_STATUS_ERROR_ARGUMENT);
    return nullptr;
  }
  CtProp props[] = {CV_PROP_PRIM_SURF_CLASS, CV_PROP_PRIM_SURF_DATA, CV_PROP_PRIM_SURF_UV_BOUNDS,
                    CV_PROP_PRIM_SURF_FLAGS, CV_PROP_PRIM_FACE_LOOP, CV_PROP_PRIM_BOUNDS};
  CtContents contents = CvContentsMatch(6, props);
  CtPrim prim = contents ? CvPrimitiveCreate(contents, CV_PRIM_TYPE_SURFACE) : nullptr;
  if (!prim) {
    sf_status(CV_STATUS_ERROR_MEMORY);
    return nullptr;
  }
  sf_write(prim, CV_PROP_PRIM_SURF_CLASS, cls);
  // This hold is given back by destroy_class when the class property is destroyed.
  sf_class_retain(cls);
  // The failure exits above leave data untouched, so until this write it is still the caller's to
  // free.
  sf_write(prim, CV_PROP_PRIM_SURF_DATA, data);
  sf_status(0);
  return prim;
}

CtStatus CvPrimitiveSetSurfaceFlags(CtPrim prim, CtSurfFlag value, CtSurfFlag mask) {
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveSetSurfaceFlags"))
    return sf_status(CV_STATUS_ERROR_ARGUMENT);
  if (!sf_state || !sf_is_surface(prim)) return sf_status(CV_STATUS_ERROR_ARGUMENT);
  CtSurfFlag flags;
  CtStatus status = sf_read(prim, CV_PROP_PRIM_SURF_FLAGS, &flags);
  // Clears the masked bits, then adds value. Flags 0x31 with mask 0x30 and value 0x20 become 0x01
  // | 0x20 = 0x21. Since value itself is not masked, its bits outside mask are set as well.
  flags = (flags & ~mask) | value;
  return sf_status(status | sf_write(prim, CV_PROP_PRIM_SURF_FLAGS, flags));
}

CtSurfFlag CvPrimitiveGetSurfaceFlags(CtPrim prim, CtSurfFlag mask) {
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveGetSurfaceFlags")) {
    sf_status(CV_STATUS_ERROR_ARGUMENT);
    return 0;
  }
  if (!sf_state || !sf_is_surface(prim)) {
    sf_status(CV_STATUS_ERROR_ARGUMENT);
    return 0;
  }
  CtSurfFlag flags;
  CtStatus status = sf_read(prim, CV_PROP_PRIM_SURF_FLAGS, &flags);
  sf_status(status);
  // An answer of 0 can mean a failed read or no bits set; the status word tells them apart.
  return status ? 0 : flags & mask;
}

CtNat32 sf_run_number(void) { return sf_state ? sf_state->runs : 0; }

CtStatus sf_update_surface_data(CtPrim prim) {
  if (!sf_state || !sf_is_surface(prim)) return sf_status(CV_STATUS_ERROR_ARGUMENT);
  // Counted before the checks below, so an update that fails on them has still begun a new run.
  sf_state->runs++;
  CtSurfClass cls;
  CtStatus reads = sf_read(prim, CV_PROP_PRIM_SURF_CLASS, &cls);
  if (!cls) return sf_status(reads | CV_STATUS_ERROR_ARGUMENT);
  CtPointer data;
  reads |= sf_read(prim, CV_PROP_PRIM_SURF_DATA, &data);
  if (!data) return sf_status(reads | CV_STATUS_ERROR_ARGUMENT);
  SfRect rect;
  reads |= sf_read(prim, CV_PROP_PRIM_SURF_UV_BOUNDS, &rect);
  // Written as a negation so that a NaN bound is refused too. The rectangle a new primitive starts
  // with, 0 to -1 in u, also fails here until real bounds are set.
  if (!(rect.r[1] >= rect.r[0])) return sf_status(CV_STATUS_ERROR_ARGUMENT);
  SfFace *face;
  sf_read(prim, CV_PROP_PRIM_FACE_LOOP, &face);
  if (face) {
    SfEvaluatedSurface *surface = face->surface;
    if (!surface) return sf_status(CV_STATUS_ERROR_MEMORY);
    if (!sf_bind_surface_instance(surface, cls)) return sf_status(CV_STATUS_ERROR_ARGUMENT);
    surface->prim = prim;
    surface->data = data;
    // The face's curves evaluate through their own surface pointer, so they have to follow the
    // rebinding.
    sf_face_set_curve_surfaces(face, surface);
  } else {
    SfEvaluatedSurface *surface = sf_surface_create(cls, prim, data);
    face = surface ? sf_face_create(surface) : nullptr;
    if (!face) {
      // No face has taken the surface over yet, so it is destroyed here directly.
      if (surface) surface->cls->destroy(surface);
      return sf_status(CV_STATUS_ERROR_MEMORY);
    }
    CtStatus written = sf_write(prim, CV_PROP_PRIM_FACE_LOOP, face);
    if (written) {
      // The property did not take the face, so the only reference to it is dropped here.
      sf_face_release(face);
      return sf_status(written);
    }
  }
  return sf_status(reads);
}
