/* im_msgs.h - message numbers posted by the implicit-surface module
 * (module 19). Their texts are in data/messages/english/diagnos. */
#ifndef IM_MSGS_H
#define IM_MSGS_H

enum {
  IM_MSG_INSTANCE = 395,  /* class name, instance, kind, reversed, reference count */
  IM_MSG_AXIS = 396,      /* label, three doubles */
  IM_MSG_RADIUS = 397,    /* r */
  IM_MSG_CONE = 398,      /* cos and sin of the half angle */
  IM_MSG_TUBE = 399,      /* tube radius, major radius */
  IM_MSG_DISK = 400,      /* inner radius, outer radius */
  IM_MSG_PARABOLOID = 401 /* a */
};

#endif
