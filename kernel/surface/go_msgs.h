/* go_msgs.h - message numbers posted by the geometric-operations module
 * (module 22). Their texts are in data/messages/english/diagnos. */
#ifndef GO_MSGS_H
#define GO_MSGS_H

enum {
  GO_MSG_OUT_OF_MEMORY = 102,
  GO_MSG_CUT_TOO_SHORT = 540,
  GO_MSG_TOO_MANY_CODES = 541,
  GO_MSG_CODE_REPAIRED = 542,
  GO_MSG_CROSSINGS_BROKEN = 543,
  GO_MSG_UNKNOWN_STATE = 544,
  GO_MSG_NOTHING_TO_INTERSECT = 545,
  GO_MSG_VALUE_CORRECTED = 546, /* control id */
  GO_MSG_SEAMS_OPEN = 556,
  GO_MSG_POLYGONS_KEPT = 557 /* count */
};

#endif
