/* ss_msgs.h - message numbers posted by the system and memory modules.
 * Their texts are in data/messages/english/diagnos. */
#ifndef SS_MSGS_H
#define SS_MSGS_H

enum {
  SS_MSG_BAD_MODULE_ID = 200,      /* id */
  SS_MSG_REGISTERED_TWICE = 201,   /* id */
  SS_MSG_BAD_INTERFACE = 202,      /* id, version given, 4 */
  SS_MSG_PASS_COMPLETE = 203,      /* none */
  SS_MSG_CONTROL_GET_FAILED = 204, /* control id, module id, item */
  SS_MSG_EXECUTE_FAILED = 205,     /* execute id, module id, item */
  SS_MSG_MODULE_INITIALISED = 234, /* name, id */
  SS_MSG_MODULE_INIT_FAILED = 235, /* name, id */
  SS_MSG_MODULE_TERMINATED = 259,  /* name, id */
  SS_MSG_MODULE_TERM_FAILED = 260, /* name, id */
  SS_MSG_FREE_LIST = 293,          /* module name, pool index, element size, in use, blocks */
  SS_MSG_FREE_LIST_TOTALS = 294,   /* heap blocks, spare blocks, blocks in lists */
  SS_MSG_OPEN_READ_FAILED = 362,   /* file name */
  SS_MSG_OPEN_WRITE_FAILED = 363,  /* file name */
  SS_MSG_OPEN_APPEND_FAILED = 364, /* file name */
  SS_MSG_BAD_FILE_TYPE = 365,      /* file type */
  SS_MSG_MODULE_INFO = 392,        /* name, id, version, build tag, build time, release */
  SS_MSG_TEXT_LOST = 442,          /* none */
  SS_MSG_CONTROL_WRONG_TYPE = 444, /* tag given, control id, tag expected */
  SS_MSG_NOT_FINITE = 555,         /* "control 0x...", or the call refused */
  SS_MSG_NOT_INITIALISED = 481,    /* name, id */
  SS_MSG_MODULE_VERSION = 547,     /* name, version word */
  SS_MSG_NO_VERSION = 548,         /* id */
  SS_MSG_RELEASES_DIFFER = 549,    /* name, id, version, name, id, version */
  SS_MSG_CLOSE_FAILED = 634        /* the reason */
};

/* Handles (ss_handle.h). */
enum {
  SS_MSG_KERNEL_OWN = 480,      /* caller, handle */
  SS_MSG_RING_LINK = 482,       /* node, node of another ring */
  SS_MSG_HANDLE_NOT_LIVE = 484, /* caller, handle, kind wanted */
  SS_MSG_FRAME_RUNNING = 485,   /* caller */
  SS_MSG_RING_OPEN = 486,       /* caller, ring */
};

#endif
