/* rt_msgs.h - message numbers posted by the ray tracer (module 7). Their
 * texts are in data/messages/english/diagnos. */
#ifndef RT_MSGS_H
#define RT_MSGS_H

enum {
  RT_MSG_BACKDROP_COUNT = 528,   /* backdrop polygons, occupancy */
  RT_MSG_REBUILD = 531,          /* the byte budget */
  RT_MSG_BAD_DEPTH = 552,        /* the refused depth, the largest depth */
  RT_MSG_BAD_BUDGET = 553,       /* the refused byte budget, the least */
  RT_MSG_BUDGET_TOO_SMALL = 554, /* the byte budget */
  RT_MSG_NOT_FINITE = 555        /* the control's name */
};

#endif
