/* fa_api.h - what the faceting API shares with the rest of the module: the
 * properties unit (the six primitive properties the module declares), the
 * interrupt test every run polls, and the facets property's destroy
 * callback that other modules fetch. */
#ifndef FA_API_H
#define FA_API_H

#include "fa_vars.h"

CtStatus fa_props_initialise(void);
CtStatus fa_props_terminate(void);

/* The latched interrupt: asks the current driver while nothing is latched
 * and keeps only its interrupt bit. Cleared when facets are next made. */
CtStatus fa_check_interrupt(void);
/* What a run making a surface primitive's facets or generator curves
 * starts from: its transform, its effective criteria and the view class
 * (FA_VIEW_*) of its transformed box. */
typedef struct FaRunStart {
  /* Holder rule: the kernel's own (one call). */
  CtTransform transform;
  FaRefinement criteria;
  CtNat8 cls;
  bool nothing_to_make; /* off screen, under criteria of the view */
} FaRunStart;

/* Clears the interrupt latch, brings the surface's data up to date and
 * reads the start of a run, with the view set up (and the depth scale when
 * the primitive is on screen); *status gathers what the reads answer.
 * False when the surface's data cannot be brought up to date. */
bool fa_run_start(CtPrim prim, FaRunStart *start, CtStatus *status);

/* Destroys a surface primitive's facets with retain-share off, so that the
 * shared edge data goes too (the destruction of the surface primitive, and
 * other modules' removal of facets). */
CtStatus fa_destroy_facets_callback(CtPrim prim);

#endif
