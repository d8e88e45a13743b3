/* xf_msgs.h - message numbers of the transform module (module 15). */
#ifndef XF_MSGS_H
#define XF_MSGS_H

enum {
  XF_MSG_SUMMARY = 366, /* debug: kind name, scale (double), flags (int), references (int) */
  XF_MSG_MATRIX = 367,  /* debug: title, then 16 elements row by row (doubles) */
  XF_MSG_HANDLE = 386   /* debug: the transform (pointer) */
};

#endif
