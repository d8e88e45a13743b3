/* rp_msgs.h - the radiosity solver's diagnostic numbers (module 6). */
#ifndef RP_MSGS_H
#define RP_MSGS_H

enum {
  RP_MSG_STATISTIC = 368,        /* debug: label (string), count (int) */
  RP_MSG_AVERAGE = 370,          /* debug: red, green, blue (doubles) */
  RP_MSG_LOG_AVERAGE = 371,      /* debug: red, green, blue (doubles) */
  RP_MSG_MIN_AREA_REDUCED = 372, /* error: no arguments */
  RP_MSG_SCENE_CHANGED = 373,    /* error: no arguments */
  RP_MSG_MIN_AREA_RANGE = 376,   /* error: the value (double) */
  RP_MSG_MESH_CUTOFF = 377,      /* error: the value (double) */
  RP_MSG_AMBIENT = 378,          /* debug: red, green, blue (doubles) */
  RP_MSG_SOURCE_KIND = 379,      /* error: the kind (int) */
  RP_MSG_NO_UNSHOT = 508,        /* warning: no arguments */
  RP_MSG_FF_METHOD = 510,        /* error: the method (int) */
  RP_MSG_QUALITY_RANGE = 511,    /* error: level, lowest, highest (ints) */
  RP_MSG_SOLUTION_CURRENT = 575, /* warning: no arguments */
  RP_MSG_OVER_BUDGET = 731,      /* warning: the budget (CV_CONTROL_RADIOS_ELEMENT_BUDGET) */
};

#endif
