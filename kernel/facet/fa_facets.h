/* fa_facets.h - one faceting run on one surface primitive, and the release
 * of what it made. */
#ifndef FA_FACETS_H
#define FA_FACETS_H

#include "fa_builder.h"

/* Statuses of a run. */
#define FA_STATUS_INTERRUPTED (CV_SEVERITY_WARNING | CV_STATUS_INTERRUPTED | CV_STATUS_FAILED)
#define FA_STATUS_DEGENERATE (CV_SEVERITY_ERROR | 0x20u | CV_STATUS_FAILED) /* normals vanished */
#define FA_STATUS_NO_ROOT (CV_SEVERITY_WARNING | CV_STATUS_FAILED)
/* Facets made, but the maximum level kept some coarser than asked. */
#define FA_STATUS_STOPPED_SHORT (CV_SEVERITY_WARNING | 0x20u)

/* What a run is given: the surface primitive and its face, the contents
 * of the facet primitive (null: the mandatory ones), the placement and
 * criteria, the output range (null: the surface's own coordinates), the
 * primitive's facet mode and share bits, the view class of its box, and
 * its parameter breaks. */
typedef struct FaRunInput {
  /* Holder rule: the kernel's own (one call). */
  CtPrim primitive;
  SfFace *face;
  CtContents contents;
  /* Holder rule: the kernel's own (one call). */
  CtTransform transform;
  /* Holder rule: the kernel's own (one call). */
  const FaRefinement *criteria;
  const CtDouble *output_range;
  CtNat32 mode;
  CtNat32 share;
  CtNat8 view_class;
  FaInterruptTest interrupt_test;
  FaBreakLists breaks;
} FaRunInput;

/* Facets in->primitive; the facet primitive (null on failure) goes to
 * *result. A face holding trim loops is faceted on its trim cover. */
CtStatus fa_create_facets_for_surface(const FaRunInput *in, CtPrim *result);
/* Destroys a facet primitive that a run made for face; with retain-share
 * off the face's shared edge records go too. */
CtStatus fa_destroy_surface_facets(SfFace *face, CtPrim facets);

#endif
