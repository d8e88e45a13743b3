/* vc_msgs.h - message numbers of the view module (module 9). */
#ifndef VC_MSGS_H
#define VC_MSGS_H

enum {
  VC_MSG_COPY_NULL = 208,       /* 0x20000012: the view (pointer) */
  VC_MSG_DESTROY_BAD = 209,     /* 0x20000012: the view (pointer) */
  VC_MSG_SET_NULL = 210,        /* 0x20000012: the view (pointer) */
  VC_MSG_RESOLUTION = 487,      /* 0x12: the resolution (int) */
  VC_MSG_PIXEL_ASPECT = 488,    /* 0x12: the pixel aspect ratio (double) */
  VC_MSG_ANGLE = 489,           /* 0x12: the angle or width (double) */
  VC_MSG_UP = 496,              /* 0x12: the up vector's three components (doubles) */
  VC_MSG_CLIP_EQUAL = 497,      /* 0x12: near and far (doubles) */
  VC_MSG_SHAPE_CHANGED = 513,   /* 0x20000000: the new x and y resolution (unsigned) */
  VC_MSG_SINGULAR_MATRIX = 514  /* 0x40000012: no arguments */
};

#endif
