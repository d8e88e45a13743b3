/* fa_api.cpp - the faceting API: making and destroying a surface
 * primitive's facets, its refinement, facet mode and share bits, and the
 * interrupt latch the runs poll.
 *
 * Making facets gathers the run's inputs from the primitive (its surface
 * data, transform, refinement, bounds, face and ranges), decides from the
 * view whether there is anything to do, and only then replaces the old
 * facets: an interrupt noticed before that point keeps them. */
#include "fa_api.h"

#include "fa_facets.h"
#include "core/ss_handle.h"
#include "fa_refine.h"
#include "fa_trims.h"
#include "fa_view.h"
#include "image/id_driver.h"
#include "surface/sf_prim.h"
#include "surface/sf_props.h"
#include "interp/ss_journ.h"

namespace {

// Makes, replaces and destroys the facets of surface primitives, and sets the refinement and
// surface flags that steer the making. CvPrimitiveCreateFacets lets fa_run_start refresh the
// surface and judge its visibility, reads the remaining inputs, drops the old facets and stores
// what fa_create_facets_for_surface returns. The functions share fa_state, which is null while the
// module is stopped; it holds the interrupt latch and the retain-share setting that destroy_facets
// obeys. Status bits are gathered with OR, so warnings travel on to the caller beside the result.
constexpr CtNat16 kViewDependent =
    FA_HAS_IMAGE_FLATNESS | FA_HAS_SILHO_FLATNESS | FA_HAS_MIN_PIXEL_AREA;

// The offset is negative when the contents lack the property; 0 is a valid place, hence the test
// for at least 0.
CtBoolean holds(CtPrim prim, CtProp prop) {
  return CvContentsFindOffset(CvPrimitiveGetContents(prim), prop) >= 0;
}

/* The view class of the primitive's transformed box, with the depth scale
 * set up when it is on screen. */
CtNat8 view_class_of(CtPrim prim, CtTransform transform, CtStatus *status) {
  CtBounds box;
  *status |= sf_read(prim, CV_PROP_PRIM_BOUNDS, &box);
  if (transform) {
    CtBounds placed;
    *status |= CvTransformBounds(&placed, &box, transform);
    box = placed;
  }
  const CtNat8 cls = fa_classify_on_screen(&box);
  if (cls != FA_VIEW_OFF_SCREEN) fa_depth_scale_setup(&box);
  return cls;
}

/* A parameter break list of the primitive: its count and, when there are
 * any, its values (a count without values counts as none). */
CtStatus read_breaks(CtPrim prim, CtProp count_prop, CtProp list_prop, CtNat32 *count,
                     const CtDouble **list) {
  CtStatus status = sf_read(prim, count_prop, count);
  *list = nullptr;
  if (*count) status |= sf_read(prim, list_prop, list);
  // A count of 3 with a null list becomes 0, so whoever loops up to the count never touches the
  // null pointer.
  if (!*list) *count = 0;
  return status;
}

} // namespace

bool fa_run_start(CtPrim prim, FaRunStart *start, CtStatus *status) {
  // An interrupt latched during an earlier run must not stop this one.
  fa_state->interrupt = 0;
  *status = sf_update_surface_data(prim);
  // On this return nothing in start has been filled in, so the caller must not read it.
  if (*status) return false;
  FaRefinement *refinement;
  *status |= sf_read(prim, CV_PROP_PRIM_TRANSFORM, &start->transform);
  *status |= sf_read(prim, CV_PROP_PRIM_FACET_REFINEMENT, &refinement);
  *status |= fa_view_setup();
  fa_effective_criteria(refinement, &start->criteria);
  // Without a criterion that depends on the view, the box is not read and the class is simply
  // inside. nothing_to_make is then false, and facets are made wherever the surface lies.
  start->cls = start->criteria.flags & kViewDependent
                   ? view_class_of(prim, start->transform, status)
                   : static_cast<CtNat8>(FA_VIEW_INSIDE);
  start->nothing_to_make =
      start->cls == FA_VIEW_OFF_SCREEN && !(start->criteria.flags & FA_WORLD_SPACE);
  return true;
}

namespace {

CtStatus destroy_facets(CtPrim prim) {
  CtPrim facets;
  CtStatus status = sf_read(prim, CV_PROP_PRIM_FACETS, &facets);
  SfFace *face;
  status |= sf_read(prim, CV_PROP_PRIM_FACE_LOOP, &face);
  /* With retain-share off, the face's shared edge records go as well,
   * kept by earlier runs even when no facets are left. */
  if (!facets) {
    if (face && !fa_state->retain_share) fa_trims_release_shared(face);
    return status;
  }
  status |= fa_destroy_surface_facets(face, facets);
  // Storing null after the destruction keeps a later call from destroying the same facets again.
  return status | sf_write(prim, CV_PROP_PRIM_FACETS, static_cast<CtPrim>(nullptr));
}

} // namespace

CtStatus fa_check_interrupt(void) {
  // A stopped module has no latch to consult and reports no interrupt.
  if (!fa_state) return 0;
  // Once the latch is set the driver is not asked again, so later polls in the same run agree with
  // the first that noticed the interrupt.
  if (!fa_state->interrupt)
    fa_state->interrupt = id_driver_check_interrupt(nullptr) & CV_STATUS_INTERRUPTED;
  return fa_state->interrupt;
}

SS_JOURNALLED(CtStatus, CvPrimitiveCreateFacets, (CtPrim prim, CtContents contents), prim,
              contents) {
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveCreateFacets"))
    return fa_status(CV_STATUS_ERROR_ARGUMENT);
  if (!fa_state) return CV_STATUS_ERROR_NOT_INITIALISED;
  CtStatus status = 0;
  FaRunStart start;
  if (!fa_run_start(prim, &start, &status)) return fa_status(status);
  // An off-screen primitive loses its old facets too and ends with none.
  if (start.nothing_to_make) return fa_status(status | destroy_facets(prim));

  SfFace *face;
  CtDouble range[4];
  status |= sf_read(prim, CV_PROP_PRIM_FACE_LOOP, &face);
  // The parameter range is optional. If the property is absent, its read fails or its pointer is
  // null, mapped is false and the run gets a null range instead of unset values.
  CtBoolean mapped = holds(prim, CV_PROP_PRIM_UV_BOUNDS);
  if (mapped) {
    CtData d;
    const CtStatus read = CvPrimitiveGetProperty(prim, CV_PROP_PRIM_UV_BOUNDS, &d);
    mapped = !read && d.value.ptr;
    if (mapped)
      for (int k = 0; k < 4; k++) range[k] = static_cast<const CtDouble *>(d.value.ptr)[k];
    status |= read;
  }
  FaBreakLists breaks{};
  status |= read_breaks(prim, CV_PROP_PRIM_NUM_U_DISC, CV_PROP_PRIM_U_DISC, &breaks.nu, &breaks.u);
  status |= read_breaks(prim, CV_PROP_PRIM_NUM_V_DISC, CV_PROP_PRIM_V_DISC, &breaks.nv, &breaks.v);
  // This is the last test that leaves the old facets in place; an interrupt noticed later finds
  // them already destroyed.
  if (fa_check_interrupt()) return fa_status(status | FA_STATUS_INTERRUPTED);

  status |= destroy_facets(prim);
  // The status still carries what the reads above gathered, so a failure among those ends the run
  // here as well.
  if (status & CV_STATUS_FAILED) return fa_status(status);

  const CtSurfFlag flags =
      CvPrimitiveGetSurfaceFlags(prim, CV_FACET_MODE_MASK | CV_FACET_SHARE_ALL);
  // The input points at locals of this call, such as the criteria and the range, so it must not be
  // kept beyond the run.
  const FaRunInput in = {prim,
                         face,
                         contents ? contents : CvContentsGetDefault(),
                         start.transform,
                         &start.criteria,
                         mapped ? range : nullptr,
                         flags & CV_FACET_MODE_MASK,
                         flags & CV_FACET_SHARE_ALL,
                         start.cls,
                         fa_check_interrupt,
                         breaks};
  CtPrim facets = nullptr;
  const CtStatus run = fa_create_facets_for_surface(&in, &facets);
  if (run & CV_STATUS_FAILED) {
    // Partly made facets are destroyed and never stored, so the primitive keeps the null that
    // destroy_facets wrote.
    if (facets) status |= fa_destroy_surface_facets(face, facets);
    return fa_status(status | run);
  }
  /* A warning (facets coarser than asked) keeps the facets. */
  return fa_status(status | run | sf_write(prim, CV_PROP_PRIM_FACETS, facets));
}

CtStatus CvPrimitiveDestroyFacets(CtPrim prim) {
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveDestroyFacets"))
    return fa_status(CV_STATUS_ERROR_ARGUMENT);
  if (!fa_state) return CV_STATUS_ERROR_NOT_INITIALISED;
  return fa_status(destroy_facets(prim));
}

CtStatus fa_destroy_facets_callback(CtPrim prim) {
  if (!fa_state) { /* the module has stopped: no edge data is left to release */
    CtPrim facets;
    sf_read(prim, CV_PROP_PRIM_FACETS, &facets);
    if (!facets) return 0;
    const CtStatus status = fa_destroy_surface_facets(nullptr, facets);
    return status | sf_write(prim, CV_PROP_PRIM_FACETS, static_cast<CtPrim>(nullptr));
  }
  // retain_share belongs to the whole module, so it is turned off just for this call and put back
  // whatever the status.
  const CtBoolean retain = fa_state->retain_share;
  fa_state->retain_share = CV_FALSE;
  const CtStatus status = CvPrimitiveDestroyFacets(prim);
  fa_state->retain_share = retain;
  return status;
}

SS_JOURNALLED(CtStatus, CvPrimitiveSetFacetRefinement, (CtPrim prim, CtFacetRefinement refinement),
              prim, refinement) {
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveSetFacetRefinement") ||
      ss_handle_check(refinement, SS_KIND_REFINEMENT, "CvPrimitiveSetFacetRefinement"))
    return fa_status(CV_STATUS_ERROR_ARGUMENT);
  if (!fa_state) return CV_STATUS_ERROR_NOT_INITIALISED;
  // A null refinement is accepted and clears the primitive's own; one already marked destroyed is
  // refused.
  if (!prim || (refinement && (refinement->flags & FA_DESTROYED)))
    return fa_status(CV_STATUS_ERROR_ARGUMENT);
  if ((CvPrimitiveGetFlags(prim) & CV_PRIM_TYPE_MASK) == CV_PRIM_TYPE_GROUP) {
    CtPref members;
    sf_read(prim, CV_PROP_PRIM_PREFS, &members);
    if (!members) return fa_status(0);
    // The list is circular and held by its tail, so stepping first starts at the head: with
    // members A, B, C and the pointer at C, the visits go A, B, C and then stop. A single member
    // is its own next and is visited once.
    CtPref node = members;
    do {
      node = node->next;
      if (!node->item) continue;
      const CtStatus status =
          CvPrimitiveSetFacetRefinement(static_cast<CtPrim>(node->item), refinement);
      // The first member to fail ends the walk; members before it keep the new refinement.
      if (status) return status;
    } while (node != members);
    return fa_status(0);
  }
  FaRefinement *held;
  CtStatus status = sf_read(prim, CV_PROP_PRIM_FACET_REFINEMENT, &held);
  // Setting the refinement already held changes no reference count.
  if (held == refinement) return fa_status(status);
  // The new reference is taken before the pointer is stored, and the old one is released after the
  // write has replaced it.
  if (refinement) fa_refinement_retain(refinement);
  status |= sf_write(prim, CV_PROP_PRIM_FACET_REFINEMENT, refinement);
  if (held) fa_refinement_release(held);
  return fa_status(status);
}

CtFacetRefinement CvPrimitiveGetFacetRefinement(CtPrim prim) {
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveGetFacetRefinement")) return nullptr;
  // Null covers a stopped module and a null primitive as well as no refinement. No reference is
  // added for the caller.
  FaRefinement *held = nullptr;
  if (fa_state && prim) sf_read(prim, CV_PROP_PRIM_FACET_REFINEMENT, &held);
  return held;
}

CtStatus CvPrimitiveSetFacetMode(CtPrim prim, CtFacetMode mode) {
  // Bits outside the mode mask are dropped, because the share bits are kept among the same surface
  // flags.
  return CvPrimitiveSetSurfaceFlags(prim, mode & CV_FACET_MODE_MASK, CV_FACET_MODE_MASK);
}

CtFacetMode CvPrimitiveGetFacetMode(CtPrim prim) {
  return CvPrimitiveGetSurfaceFlags(prim, CV_FACET_MODE_MASK);
}

CtStatus CvPrimitiveSetFacetShare(CtPrim prim, CtFacetShare share) {
  return CvPrimitiveSetSurfaceFlags(prim, share & CV_FACET_SHARE_ALL, CV_FACET_SHARE_ALL);
}

CtFacetShare CvPrimitiveGetFacetShare(CtPrim prim) {
  return CvPrimitiveGetSurfaceFlags(prim, CV_FACET_SHARE_ALL);
}

CtPrim CvPrimitiveMergeFacets(CtPref) { return nullptr; }

CtPrim CvFaceEdgeGetVertices(CtPrim, CtBoolean) { return nullptr; }
