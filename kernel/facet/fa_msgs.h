/* fa_msgs.h - message numbers posted by the faceting module (module 13).
 * Their texts are in data/messages/english/diagnos. */
#ifndef FA_MSGS_H
#define FA_MSGS_H

enum {
  FA_MSG_REFINEMENT = 387,          /* refinement pointer */
  FA_MSG_REFINEMENT_IMAGE = 388,    /* image flatness, silhouette flatness, minimum pixel area */
  FA_MSG_REFINEMENT_WORLD = 389,    /* world flatness, maximum angle, minimum size, aspect ratio */
  FA_MSG_REFINEMENT_LEVELS = 390,   /* minimum level, maximum level */
  FA_MSG_REFINEMENT_STATE = 391,    /* spare value, flags, reference count */
  FA_MSG_TRIM_OFF_BOUNDARY = 583,   /* face loop */
  FA_MSG_OVER_BUDGET = 610,         /* primitive, budget (CV_CONTROL_FACET_BUDGET) */
  FA_MSG_DEGENERATE = 611,          /* primitive */
  FA_MSG_UNDER_TOLERANCE = 612,     /* primitive, point tolerance */
  FA_MSG_TRIMS_LEAVE_NOTHING = 613, /* face */
  FA_MSG_CRITERION_NOT_GIVEN = 614, /* refinement, criterion, value, threshold */
  FA_MSG_TRIM_CROSSES_ITSELF = 615, /* face loop */
  FA_MSG_STOPPED_SHORT = 616,       /* primitive, maximum level */
  FA_MSG_TRIMS_TOUCH = 617,         /* loop, loop (places as given), face, u, v */
  FA_MSG_CRITERION_REFUSED = 618,   /* refinement, criterion, value, largest */
  FA_MSG_NO_FACETS = 619            /* primitive */
};

#endif
