/* pg_msgs.h - message numbers posted by the geometry module (module 2).
 * Their texts are in data/messages/english/diagnos. */
#ifndef PG_MSGS_H
#define PG_MSGS_H

enum {
  PG_MSG_TYPE_NO_SIZE = 358,  /* data type */
  PG_MSG_COUNT_ZERO = 359,    /* 0 */
  PG_MSG_PROTECTED = 483,     /* primitive */
  PG_MSG_INDEX_RANGE = 519,   /* entity */
  PG_MSG_INDEX_TAKEN = 520    /* index, entity */
};

#endif
