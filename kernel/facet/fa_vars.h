/* fa_vars.h - the state record of the faceting module "cvfacet" and the one
 * pointer to it, null while the module is not initialised, with the
 * refinement record every CtFacetRefinement points at. */
#ifndef FA_VARS_H
#define FA_VARS_H

#include "cv.h"

/* Presence bits of a refinement's criteria and its state bits. */
enum {
  FA_HAS_IMAGE_FLATNESS = 0x01,
  FA_HAS_SILHO_FLATNESS = 0x02,
  FA_HAS_MIN_PIXEL_AREA = 0x04,
  FA_HAS_WORLD_FLATNESS = 0x08,
  FA_HAS_MAX_ANGLE = 0x10,
  FA_HAS_MIN_SIZE = 0x20,
  FA_HAS_ASPECT_RATIO = 0x40,
  FA_HAS_SPARE = 0x80,
  FA_HAS_MIN_LEVEL = 0x100,
  FA_HAS_MAX_LEVEL = 0x200,
  FA_WORLD_SPACE = 0x400, /* derived criteria only */
  FA_STALE = 0x4000,      /* presence bits to be re-derived from the values */
  FA_DESTROYED = 0x8000
};

/* Field order is the criterion order: values[k] is criterion k (0-6), then
 * the spare value, which face-curve faceting uses as a squared parametric
 * tolerance. */
struct FaRefinement {
  CtDouble values[8];
  CtNat16 min_level, max_level;
  CtNat16 flags;
  CtInt16 references;
};
typedef struct FaRefinement FaRefinement;

enum { FA_SPARE = 7 };

typedef struct FaState {
  CtDouble tolerance[4];     /* point, surface, two internal */
  CtDouble min_tolerance[4]; /* lower bound and reset value of each slot */
  CtBoolean retain_share;
  CtNat32 share; /* CtFacetShare bits or-ed into every primitive's */
  /* Holder rule: a reference. */
  FaRefinement *default_refinement; /* holds one reference */
  CtBoolean world_space;            /* not CV_CONTROL_FACET_VIEW_DEPEND */
  /* Holder rule: the kernel's own. */
  CtFreeList refinement_pool; /* pool 0xd0001 */
  FaRefinement world_template, image_template;
  CtStatus interrupt;           /* latched interrupt status of the current run */
  CtNat32 budget;               /* CV_CONTROL_FACET_BUDGET */
  CtBoolean properties_ready;   /* the six primitive properties are declared */
  CtContents facet_contents[2]; /* mandatory facet contents, without and with links */
  /* Holder rule: the kernel's own. */
  CtFreeList edge_pools[4]; /* shared-edge records, pools 0xd0051 .. 0xd0054 */
  CtStatus *status_word;    /* the kernel's, or status_stand_in */
  CtStatus status_stand_in;
} FaState;

extern FaState *fa_state;

/* Stores status in the kernel's status word and answers it. */
CtStatus fa_status(CtStatus status);

#endif
