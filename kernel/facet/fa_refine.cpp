/* fa_refine.cpp - refinement objects: pool records shared by a reference
 * count (one for the maker, one per primitive or control holding it), their
 * criteria, and the criteria of one faceting run derived from them. */
#include "fa_refine.h"

#include <cmath>

#include "core/ss_diagn.h"
#include "core/ss_handle.h"
#include "fa_msgs.h"
#include "interp/ss_journ.h"
#include "core/ss_flist.h"

namespace {

// Keeps faceting criteria in reference-counted pool records and turns them into the thresholds of
// one run. Setting a criterion only stores the value and marks the record stale;
// fa_effective_criteria rebuilds the flags when needed, fills in defaults and converts a copy, so
// the record keeps its values in the caller's units. The pool, the two templates and the default
// refinement live in fa_state, and fa_refine_initialise must run before records are made.
// Destroying a record bars further use through the public calls, while its memory stays until the
// last reference goes.
constexpr CtDouble kGiven = 1e-10; /* a value counts as given from here on */
/* The largest value taken: the flatnesses are squared. */
constexpr CtDouble kLargest = 1e150;

/* Whether a criterion can take x: a number no less than what counts as
 * not given and no more than the largest (a flatness is squared, and a
 * negative angle, size, ratio or area would be taken as its opposite). */
bool takes(CtDouble x) { return x > -kGiven && x <= kLargest; }
// Cells hold their levels in CtNat8, so 255 is the highest level that fits.
constexpr CtNat16 kLevelLimit = 255;
constexpr CtDouble kPi = 3.14159265358979323846;

// The size alone counts, so zero and tiny values of either sign are not given; a NaN fails the
// comparison and is not given either.
bool given(CtDouble v) { return std::fabs(v) >= kGiven; }

// The flags must name just the values set here, because fa_effective_criteria copies a template
// without deriving its flags.
void set_template(FaRefinement *t, CtFacetCriterion first, CtDouble value, CtNat16 flags) {
  *t = FaRefinement{};
  t->values[first] = value;
  t->values[CV_FACET_CRIT_ASPECT_RATIO] = 4.0;
  t->max_level = 10;
  t->flags = flags;
  t->references = 1;
}

bool usable(const FaRefinement *r) { return r && !(r->flags & FA_DESTROYED); }

} // namespace

CtStatus fa_refine_initialise(void) {
  // A second call without fa_refine_terminate between is refused, so a live pool is not replaced
  // while records still belong to it.
  if (fa_state->refinement_pool) return CV_STATUS_ERROR_ARGUMENT;
  fa_state->refinement_pool = CvFreeListCreate(CV_MODULE_FACET << 16 | 1, sizeof(FaRefinement));
  if (!fa_state->refinement_pool) return CV_STATUS_ERROR_MEMORY;
  set_template(&fa_state->image_template, CV_FACET_CRIT_IMAGE_FLATNESS, 0.5,
               FA_HAS_IMAGE_FLATNESS | FA_HAS_ASPECT_RATIO | FA_HAS_MAX_LEVEL);
  set_template(&fa_state->world_template, CV_FACET_CRIT_MAX_ANGLE, 20.0,
               FA_HAS_MAX_ANGLE | FA_HAS_ASPECT_RATIO | FA_HAS_MAX_LEVEL);
  return 0;
}

CtStatus fa_refine_purge(void) {
  if (!fa_state->refinement_pool) return CV_STATUS_ERROR_ARGUMENT;
  return CvFreeListPurge(fa_state->refinement_pool) ? CV_STATUS_ERROR_ARGUMENT : 0;
}

CtStatus fa_refine_terminate(void) {
  if (!fa_state->refinement_pool) return CV_STATUS_ERROR_ARGUMENT;
  /* The default refinement control's reference goes before its pool. */
  if (fa_state->default_refinement) fa_refinement_release(fa_state->default_refinement);
  fa_state->default_refinement = nullptr;
  CvFreeListDestroy(fa_state->refinement_pool);
  // The null lets fa_refine_initialise run again and makes a second terminate return an error.
  fa_state->refinement_pool = nullptr;
  return 0;
}

void fa_refinement_retain(FaRefinement *r) { r->references++; }

// The record goes back to the pool with its last reference, so the caller must not touch r
// afterwards unless it holds another one.
void fa_refinement_release(FaRefinement *r) {
  if (--r->references <= 0) ss_flist_deallocate_own(fa_state->refinement_pool, r);
}

// Rebuilds the flags from the values alone and may adjust the two screen flatnesses in the record
// itself, so CvFacetRefinementGetCriterion can later return a value other than the one set.
void fa_refinement_derive(FaRefinement *r) {
  CtDouble *v = r->values;
  CtNat16 flags = 0;
  // A silhouette flatness needs an image flatness no smaller than itself. With silhouette 0.2 and
  // no image value, image becomes 0.2; with silhouette 0.8 and image 0.5, silhouette drops to 0.5.
  if (given(v[CV_FACET_CRIT_SILHO_FLATNESS])) {
    flags |= FA_HAS_IMAGE_FLATNESS | FA_HAS_SILHO_FLATNESS;
    if (!given(v[CV_FACET_CRIT_IMAGE_FLATNESS]))
      v[CV_FACET_CRIT_IMAGE_FLATNESS] = v[CV_FACET_CRIT_SILHO_FLATNESS];
    else if (v[CV_FACET_CRIT_SILHO_FLATNESS] > v[CV_FACET_CRIT_IMAGE_FLATNESS])
      v[CV_FACET_CRIT_SILHO_FLATNESS] = v[CV_FACET_CRIT_IMAGE_FLATNESS];
  } else if (given(v[CV_FACET_CRIT_IMAGE_FLATNESS])) {
    flags |= FA_HAS_IMAGE_FLATNESS;
  }
  static const struct {
    int slot;
    CtNat16 bit;
  } kPlain[] = {{CV_FACET_CRIT_MIN_PIXEL_AREA, FA_HAS_MIN_PIXEL_AREA},
                {CV_FACET_CRIT_WORLD_FLATNESS, FA_HAS_WORLD_FLATNESS},
                {CV_FACET_CRIT_MAX_ANGLE, FA_HAS_MAX_ANGLE},
                {CV_FACET_CRIT_MIN_SIZE, FA_HAS_MIN_SIZE},
                {CV_FACET_CRIT_ASPECT_RATIO, FA_HAS_ASPECT_RATIO},
                {FA_SPARE, FA_HAS_SPARE}};
  for (const auto &p : kPlain)
    if (given(v[p.slot])) flags |= p.bit;
  // A level of 0 counts as not given.
  if (r->min_level) flags |= FA_HAS_MIN_LEVEL;
  if (r->max_level) flags |= FA_HAS_MAX_LEVEL;
  // Starting from zero also clears FA_STALE, so the work is done once per change.
  r->flags = flags;
}

// Fills out with the criteria for one run. The conversions at the end act on out alone; done on
// the shared record, they would be applied again on each run.
void fa_effective_criteria(FaRefinement *primitive_refinement, FaRefinement *out) {
  FaRefinement *taken = primitive_refinement ? primitive_refinement : fa_state->default_refinement;
  CtDouble *v = out->values;
  if (!taken) {
    *out = fa_state->world_space ? fa_state->world_template : fa_state->image_template;
    if (fa_state->world_space) out->flags |= FA_WORLD_SPACE;
  } else {
    // Must come before the copy, or out would carry flags that no longer match the values.
    if (taken->flags & FA_STALE) fa_refinement_derive(taken);
    *out = *taken;
    if (fa_state->world_space) {
      // Without a world flatness, a world-space run gets an angle of 20 degrees and a level limit
      // of 10 where these are missing. With one, neither is added here and a missing limit becomes
      // 255 below.
      if (!(out->flags & FA_HAS_WORLD_FLATNESS)) {
        if (!(out->flags & FA_HAS_MAX_ANGLE)) {
          v[CV_FACET_CRIT_MAX_ANGLE] = 20.0;
          out->flags |= FA_HAS_MAX_ANGLE;
        }
        if (!(out->flags & FA_HAS_MAX_LEVEL)) {
          out->max_level = 10;
          out->flags |= FA_HAS_MAX_LEVEL;
        }
      }
      out->flags |= FA_WORLD_SPACE;
    } else if (!(out->flags & (FA_HAS_IMAGE_FLATNESS | FA_HAS_WORLD_FLATNESS | FA_HAS_MAX_LEVEL))) {
      // Reached only when no image flatness, world flatness or maximum level is given, so that
      // some criterion governs the refinement.
      v[CV_FACET_CRIT_IMAGE_FLATNESS] = 0.5;
      out->flags |= FA_HAS_IMAGE_FLATNESS;
    }
    if (out->flags & FA_HAS_MAX_LEVEL) {
      if (out->max_level > kLevelLimit) out->max_level = kLevelLimit;
    } else {
      out->max_level = kLevelLimit;
      out->flags |= FA_HAS_MAX_LEVEL;
    }
    // The maximum wins: a minimum of 12 with a maximum of 10 becomes 10. It follows the capping
    // above, so both end within 255.
    if (out->min_level > out->max_level) out->min_level = out->max_level;
  }
  static const struct {
    int slot;
    CtNat16 bit;
  } kSquared[] = {{CV_FACET_CRIT_IMAGE_FLATNESS, FA_HAS_IMAGE_FLATNESS},
                  {CV_FACET_CRIT_SILHO_FLATNESS, FA_HAS_SILHO_FLATNESS},
                  {CV_FACET_CRIT_WORLD_FLATNESS, FA_HAS_WORLD_FLATNESS}};
  // A flatness of 0.5 becomes 0.25. Even the largest value accepted, 1e150, squares to 1e300,
  // which a double still holds.
  for (const auto &s : kSquared)
    if (out->flags & s.bit) v[s.slot] *= v[s.slot];
  if (out->flags & FA_HAS_MAX_ANGLE) {
    // The angle becomes one minus its cosine, which grows steadily from 0 to 90 degrees: 20 gives
    // about 0.06 and the cap of 90 gives 1. Past the cap it is held at 90.
    CtDouble angle = std::fmin(std::fabs(v[CV_FACET_CRIT_MAX_ANGLE]), 90.0);
    v[CV_FACET_CRIT_MAX_ANGLE] = 1.0 - std::cos(angle * kPi / 180.0);
  }
  if (out->flags & FA_HAS_ASPECT_RATIO) v[CV_FACET_CRIT_ASPECT_RATIO] *= 0.5;
}

namespace {

/* A refinement from the pool with the criteria of from and one reference;
 * null, with the memory status posted, when the pool has none. */
FaRefinement *new_refinement(const FaRefinement &from) {
  auto *r = static_cast<FaRefinement *>(ss_flist_allocate_own(fa_state->refinement_pool));
  if (!r) {
    fa_status(CV_STATUS_ERROR_MEMORY);
    return nullptr;
  }
  *r = from;
  // The default refinement may have been destroyed by its maker while fa_state still holds it, and
  // the copied flag would make the new record unusable. FA_STALE is kept, so the copy is derived
  // when first used.
  r->flags &= static_cast<CtNat16>(~FA_DESTROYED);
  // The source's count speaks for its own holders; the new record has only its maker.
  r->references = 1;
  fa_status(0);
  return r;
}

} // namespace

SS_JOURNALLED(CtFacetRefinement, CvFacetRefinementCreate, (void)) {
  // Before the module state exists this returns null without posting a status.
  if (!fa_state) return nullptr;
  // A new record starts with criteria already set, not empty: without a default refinement it has
  // image flatness 0.5, aspect ratio 4 and maximum level 10.
  return new_refinement(fa_state->default_refinement ? *fa_state->default_refinement
                                                     : fa_state->image_template);
}

SS_JOURNALLED(CtFacetRefinement, CvFacetRefinementCopy, (CtFacetRefinement refinement),
              refinement) {
  if (ss_handle_check(refinement, SS_KIND_REFINEMENT, "CvFacetRefinementCopy")) {
    fa_status(CV_STATUS_ERROR_ARGUMENT);
    return nullptr;
  }
  if (!fa_state || !usable(refinement)) {
    fa_status(CV_STATUS_ERROR_ARGUMENT);
    return nullptr;
  }
  return new_refinement(*refinement);
}

CtStatus CvFacetRefinementDestroy(CtFacetRefinement refinement) {
  // Destroying null succeeds and does nothing.
  if (!refinement) return fa_status(0);
  if (!fa_state || ss_handle_check(refinement, SS_KIND_REFINEMENT, "CvFacetRefinementDestroy") ||
      (refinement->flags & FA_DESTROYED))
    return fa_status(CV_STATUS_ERROR_ARGUMENT);
  // Set before the release, since the release may give the record back. If a primitive or control
  // still holds it, the criteria stay readable there, while Copy, the criterion calls and a second
  // Destroy refuse it.
  refinement->flags |= FA_DESTROYED;
  fa_refinement_release(refinement);
  return fa_status(0);
}

// Does not test for destruction, so a destroyed record still held elsewhere can be printed. For
// null only the first message, with the pointer, is posted.
CtStatus CvFacetRefinementDebug(CtFacetRefinement r) {
  if (ss_handle_check(r, SS_KIND_REFINEMENT, "CvFacetRefinementDebug"))
    return fa_status(CV_STATUS_ERROR_ARGUMENT);
  const CtStatus debug = CV_SEVERITY_DEBUG;
  ss_diag_begin(debug, FA_MSG_REFINEMENT, CV_MODULE_FACET);
  ss_diag_arg_pointer(r);
  ss_diag_post();
  if (r) {
    ss_diag_begin(debug, FA_MSG_REFINEMENT_IMAGE, CV_MODULE_FACET);
    // The loops rely on the criteria of each group having consecutive numbers.
    for (int k = CV_FACET_CRIT_IMAGE_FLATNESS; k <= CV_FACET_CRIT_MIN_PIXEL_AREA; k++)
      ss_diag_arg_double(r->values[k]);
    ss_diag_post();
    ss_diag_begin(debug, FA_MSG_REFINEMENT_WORLD, CV_MODULE_FACET);
    for (int k = CV_FACET_CRIT_WORLD_FLATNESS; k <= CV_FACET_CRIT_ASPECT_RATIO; k++)
      ss_diag_arg_double(r->values[k]);
    ss_diag_post();
    ss_diag_begin(debug, FA_MSG_REFINEMENT_LEVELS, CV_MODULE_FACET);
    ss_diag_arg_int(r->min_level);
    ss_diag_arg_int(r->max_level);
    ss_diag_post();
    ss_diag_begin(debug, FA_MSG_REFINEMENT_STATE, CV_MODULE_FACET);
    ss_diag_arg_double(r->values[FA_SPARE]);
    ss_diag_arg_nat(r->flags);
    ss_diag_arg_int(r->references);
    ss_diag_post();
  }
  return fa_status(0);
}

SS_JOURNALLED(CtStatus, CvFacetRefinementSetCriterion,
              (CtFacetRefinement r, CtFacetCriterion criterion, CtData *value), r, criterion,
              value) {
  if (ss_handle_check(r, SS_KIND_REFINEMENT, "CvFacetRefinementSetCriterion"))
    return fa_status(CV_STATUS_ERROR_ARGUMENT);
  if (!usable(r) || !value || criterion > CV_FACET_CRIT_MAX_LEVEL)
    return fa_status(CV_STATUS_ERROR_ARGUMENT);
  // Criteria up to the aspect ratio are doubles kept in values; the two after it are levels kept
  // in their own fields.
  if (criterion <= CV_FACET_CRIT_ASPECT_RATIO) {
    if (value->type != CV_TYPE_DOUBLE) return fa_status(CV_STATUS_ERROR_ARGUMENT);
    const CtDouble x = CvDataGetDouble(value);
    // A NaN fails both comparisons in takes and is refused here, as is -1; the stored value stays
    // unchanged.
    if (!takes(x)) {
      ss_diag_begin(CV_STATUS_ERROR_ARGUMENT, FA_MSG_CRITERION_REFUSED, CV_MODULE_FACET);
      ss_diag_arg_pointer(r);
      ss_diag_arg_int(static_cast<CtInt32>(criterion));
      ss_diag_arg_double(x);
      ss_diag_arg_double(kLargest);
      ss_diag_post();
      return fa_status(CV_STATUS_ERROR_ARGUMENT);
    }
    r->values[criterion] = x;
    // Zero withdraws a criterion without a warning. A value such as 5e-11 is stored but returns
    // the warning status.
    if (x != 0 && !given(x)) {
      /* Kept, but it counts as not given: the caller learns so. */
      r->flags |= FA_STALE;
      ss_diag_begin(CV_STATUS_WARNING_ARGUMENT, FA_MSG_CRITERION_NOT_GIVEN, CV_MODULE_FACET);
      ss_diag_arg_pointer(r);
      ss_diag_arg_int(static_cast<CtInt32>(criterion));
      ss_diag_arg_double(x);
      ss_diag_arg_double(kGiven);
      ss_diag_post();
      return fa_status(CV_STATUS_WARNING_ARGUMENT);
    }
  } else {
    if (value->type != CV_TYPE_NAT32) return fa_status(CV_STATUS_ERROR_ARGUMENT);
    // Only the low 16 bits are kept, so 65546 is stored as 10. The cap at 255 is applied later, in
    // fa_effective_criteria.
    CtNat16 level = static_cast<CtNat16>(CvDataGetNat32(value) & 0xffffu);
    (criterion == CV_FACET_CRIT_MIN_LEVEL ? r->min_level : r->max_level) = level;
  }
  r->flags |= FA_STALE;
  return fa_status(0);
}

CtStatus CvFacetRefinementGetCriterion(CtFacetRefinement r, CtFacetCriterion criterion,
                                       CtData *out) {
  if (ss_handle_check(r, SS_KIND_REFINEMENT, "CvFacetRefinementGetCriterion"))
    return fa_status(CV_STATUS_ERROR_ARGUMENT);
  if (!usable(r) || !out || criterion > CV_FACET_CRIT_MAX_LEVEL)
    return fa_status(CV_STATUS_ERROR_ARGUMENT);
  // Returns the value in the caller's units, neither squared nor turned into a cosine, and a level
  // before any capping.
  if (criterion <= CV_FACET_CRIT_ASPECT_RATIO)
    CvDataSetDouble(out, r->values[criterion]);
  else
    CvDataSetNat32(out, criterion == CV_FACET_CRIT_MIN_LEVEL ? r->min_level : r->max_level);
  return fa_status(0);
}
