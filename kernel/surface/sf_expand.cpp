/* sf_expand.cpp - the expansion request for surface primitives: facets or
 * generator curves made by the faceting module, handed out as a reference
 * list. The primitive's own facets are never destroyed here: a request for
 * more vertex properties than they carry makes new, temporary ones and
 * puts the old ones back. */
#include "sf_prim.h"
#include "sf_props.h"

namespace {

CtPref nothing(CtStatus status) {
  sf_status(status);
  return CvPrimitiveReferenceCreate(nullptr);
}

/* The primitive in the target slot, taken out (the slot cleared). */
CtPrim take(CtPrim prim, CtProp target) {
  CtPrim result;
  sf_read(prim, target, &result);
  if (result) sf_write(prim, target, (CtPrim) nullptr);
  return result;
}

} // namespace

CtPref sf_expand_surface(CtPrim prim, CtContents contents, CtNat32 request) {
  if (!sf_state || !sf_is_surface(prim)) return nothing(CV_STATUS_ERROR_ARGUMENT);
  CtProp target;
  SfFacetCreateFunc make;
  if (request & CV_EXPAND_POLYGONS) {
    target = CV_PROP_PRIM_FACETS;
    make = sf_state->create_facets;
  } else if (request & CV_EXPAND_LINES) {
    target = CV_PROP_PRIM_GENERATORS;
    make = sf_state->create_generators;
  } else {
    return nothing(0);
  }
  if (!make) return nothing(CV_STATUS_ERROR_ARGUMENT);

  CtContents asked = contents;
  CtProp extra[3];
  CtNat32 n = 0;
  if (request & CV_EXPAND_PARAMETRIC_COORDS) extra[n++] = CV_PROP_VERT_PARAMETRICCOORDS;
  if (request & CV_EXPAND_PARAMETRIC_DERIVS) {
    extra[n++] = CV_PROP_VERT_PARAMETRICCHANGE;
    extra[n++] = CV_PROP_VERT_PARAMETRICDERIVS;
  }
  if (n) asked = CvContentsUnion(contents, n, extra);

  CtPrim result;
  if (CvContentsFindOffset(CvPrimitiveGetContents(prim), target) < 0) {
    CtStatus status = make(prim, asked);
    if ((status & CV_STATUS_FAILED) ||
        CvContentsFindOffset(CvPrimitiveGetContents(prim), target) < 0)
      return nothing(status);
    result = take(prim, target);
  } else {
    CtPrim kept;
    sf_read(prim, target, &kept);
    /* Covered means every property asked for, the parametric vertex
     * properties of the request bits included. */
    if (kept && CvContentsIsSubset(asked, CvPrimitiveGetContents(kept),
                                   CV_GEOM_ENTITY_POLY | CV_GEOM_ENTITY_VERT)) {
      sf_status(0);
      return CvPrimitiveReferenceCreate(kept);
    }
    CtPrim saved = take(prim, target);
    CtStatus status = make(prim, asked);
    result = take(prim, target);
    if (saved) sf_write(prim, target, saved);
    if (status & CV_STATUS_FAILED) {
      if (result) CvPrimitiveDestroy(result);
      return nothing(status);
    }
  }
  if (result) {
    CtPrimFlag flags = CvPrimitiveGetFlags(result) & ~CV_PRIM_FLAG_PROTECTED;
    if (!(request & CV_EXPAND_RETAIN)) flags |= CV_PRIM_FLAG_TEMPORARY;
    sf_write(result, CV_PROP_PRIM_FLAGS, flags);
  }
  sf_status(0);
  return CvPrimitiveReferenceCreate(result);
}
