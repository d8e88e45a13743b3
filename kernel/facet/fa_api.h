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
/* The view class (FA_VIEW_*) of the primitive's transformed box, with the
 * depth scale set up when it is on screen. */
CtNat8 fa_view_class_of(CtPrim prim, CtTransform transform, CtStatus *status);

/* Destroys a surface primitive's facets with retain-share off, so that the
 * shared edge data goes too (the destruction of the surface primitive, and
 * other modules' removal of facets). */
CtStatus fa_destroy_facets_callback(CtPrim prim);

#endif
