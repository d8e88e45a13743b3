/* go_msgs.h - message numbers posted by the geometric-operations module
 * (module 22). Their texts are in data/messages/english/diagnos. */
#ifndef GO_MSGS_H
#define GO_MSGS_H

enum {
  GO_MSG_VALUE_CORRECTED = 546 /* control id */
};

#endif
