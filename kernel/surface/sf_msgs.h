/* sf_msgs.h - message numbers posted by the surface module (module 14).
 * Their texts are in data/messages/english/diagnos. */
#ifndef SF_MSGS_H
#define SF_MSGS_H

enum {
  SF_MSG_CLASS = 402,          /* class pointer */
  SF_MSG_SLOT = 403,           /* slot label, 3567 when set or 0 */
  SF_MSG_DATA = 404,           /* data pointer */
  SF_MSG_DISC_COUNT = 405,     /* label, count */
  SF_MSG_DISC_ONE = 406,       /* first index, last index, value */
  SF_MSG_DISC_TWO = 407,       /* first index, last index, two values */
  SF_MSG_DISC_THREE = 408,     /* first index, last index, three values */
  SF_MSG_FLAG = 409,           /* label, value */
  SF_MSG_FACE = 429,           /* face, first loop, evaluated surface, reference count */
  SF_MSG_LOOP = 430,           /* loop, face, next loop, last face edge */
  SF_MSG_FACE_EDGE = 431,      /* face edge, loop, next face edge, surface curve */
  SF_MSG_FACE_EDGE_LINK = 432, /* edge, next face edge around it, faceting slot, link flags */
  SF_MSG_EDGE = 433,   /* edge, first face edge, start vertex, finish vertex, faceting slot */
  SF_MSG_VERTEX = 434, /* vertex, data word, reference count */
  SF_MSG_CURVE = 435,  /* curve, evaluated surface, data */
  SF_MSG_CURVE_INTERVAL = 436, /* t0, t1 */
  SF_MSG_DATA_WORD = 515       /* data word */
};

/* What a set slot prints. */
#define SF_SLOT_SET 0xDEF

#endif
