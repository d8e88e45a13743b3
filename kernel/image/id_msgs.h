/* id_msgs.h: message numbers posted by the driver module (module 26).
 * Their texts are in data/messages/english/diagnos. */
#ifndef ID_MSGS_H
#define ID_MSGS_H

enum {
  ID_MSG_INTERRUPT = 414,                /* none; status word 0 */
  ID_MSG_AUTO_SELECT_FAILED = 460,       /* driver name */
  ID_MSG_CONVERSION_ACTIVE = 464,        /* none */
  ID_MSG_NO_CONVERSION_TO_END = 465,     /* none */
  ID_MSG_CONTROL_DEFAULT = 466,          /* control name, driver name, default text */
  ID_MSG_NO_CONVERSION = 467,            /* driver name */
  ID_MSG_NO_ROW_WIDTH = 473,             /* driver name */
  ID_MSG_PIXELS_NOT_OWNED = 494,         /* none */
  ID_MSG_PIXELS_NOT_OWNED_REALLOC = 495, /* none */
  ID_MSG_IMAGE_OPEN_FAILED = 517,        /* file name */
  ID_MSG_IMAGE_READ_FAILED = 518,        /* file name */
  ID_MSG_DRAWS_NO_LINES = 633,           /* driver name */
  ID_MSG_INACTIVE_FUNCTION = 574,        /* driver name */
  ID_MSG_CONTROL_SET_FAILED = 585,       /* control name or number, driver name */
  ID_MSG_NO_TARGET = 588,                /* none */
  ID_MSG_WINDOW_OUTSIDE = 589,           /* none */
  ID_MSG_WINDOW_CLIPPED = 590,           /* none */
  ID_MSG_CONTROL_GET_FAILED = 591        /* control name or number, driver name */
};

#endif
