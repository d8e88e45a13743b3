/* sr_msgs.h - message numbers posted by the scanline renderer (module 12).
 * Their texts are in data/messages/english/diagnos. */
#ifndef SR_MSGS_H
#define SR_MSGS_H

enum {
  SR_MSG_SCALE_LIMITED = 584, /* factor asked for, the largest factor (16) */
  SR_MSG_BAD_OUTPUT = 586     /* the refused output type value */
};

#endif
