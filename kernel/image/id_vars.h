/* id_vars.h: private records of the driver module "cvdriver".
 *
 * IdDriverRecord is one registered driver: the functions of its module,
 * its image window and line state, and one slot per function code. The
 * slot array is indexed by (code - ID_FUNC_FIRST); the unused positions
 * (0x1a0014 and the four header codes, which live in the record's own
 * fields) stay null and are never reachable.
 *
 * IdState is the module's one state record, made by the initialise
 * handler and freed by the terminate handler. The interrupt flag and the
 * host's previous SIGINT disposition are deliberately not here but in
 * id_null.cpp: the signal handler may run at any moment, also after the
 * state has been freed, so it touches only one lock-free atomic.
 */
#ifndef ID_VARS_H
#define ID_VARS_H

#include "cv_driver.h"
#include "id_core.h"
#include "id_msgs.h"

#define ID_SLOT_COUNT ((int)(ID_FUNC_LAST - ID_FUNC_FIRST + 1))
#define ID_CALL_STACK_STEP 5

struct IdDriverRecord {
  IdDriverRecord *next;
  const char *name;
  CtNat32 reserved;
  CtEntryQuery entry;
  CtDriverControlFunc control_set;
  CtDriverControlFunc control_get;
  CtDriverSlotAccessFunc function_access;
  CtInt32 active;
  /* Holder rule: the kernel's own. */
  void *conversion;
  /* Holder rule: the kernel's own. */
  void *conversion_record;
  CtInt32 clip_xmax, clip_xmin, clip_ymax, clip_ymin;
  /* Holder rule: a callback slot. */
  CtDriverImageBeginFunc image_window_function;
  CtInt32 window_x0, window_x1, window_y0, window_y1;
  CtInt32 image_begun;
  /* Holder rule: a callback slot. */
  CtFunction slots[ID_SLOT_COUNT];
  /* Holder rule: a callback slot. */
  CtFunction saved_polyline_begin;
  CtNat32 reserved_2[2];
  CtInt32 first_point;
  CtInt32 last_point[2];
  CtNat32 direct_ends; /* times its direct output has ended */
};

struct IdEnabledNode {
  CtDriver driver;
  IdEnabledNode *next;
};

struct IdState {
  /* registry */
  CtInt32 driver_count;
  CtDriver registry;
  const char **name_list;
  CtInt32 name_capacity;

  /* the working copy of the current driver */
  IdDriverRecord working_record;
  CtDriver working;
  CtDriver current;

  /* drivers receiving output together (through the fan-out driver) */
  IdEnabledNode *enabled_head;
  IdEnabledNode *enabled_tail;

  /* built-in drivers */
  CtDriver null_driver;
  CtDriver image_driver;
  CtDriver fanout_driver;
  CtInt32 auto_selected;

  /* driver call stack */
  CtDriver *stack;
  CtDriver in_call;
  CtInt32 stack_capacity;
  CtInt32 stack_depth;

  /* image list (records of id_image.cpp) */
  /* Holder rule: the kernel's own. */
  void *image_head;
  /* Holder rule: the kernel's own. */
  void *image_tail;

  /* module-level driver controls */
  CtBoolean buffering;
  CtBoolean clear;
  char *title; /* module's own copy */
  CtBoolean set_at_origin;
  CtNat32 mode;

  /* memory image driver */
  /* Holder rule: a place (checked when given, emptied by CvImageDestroy). */
  CtImage target;
  CtInt32 origin_x, origin_y;
  CtNat8 foreground[3];
  CtNat8 background[3];

  /* scratch buffers of the generic functions, kept and only grown */
  CtInt32 *points;
  CtInt32 point_capacity;
  CtNat8 *row_bytes;
  CtInt32 row_capacity;

  CtInt32 terminating;
};

/* The module's state, null while the module is not initialised. */
extern IdState *id_state;

/* ---- internal helpers shared by the module's files ---- */
CtStatus id_stack_push(CtDriver driver);
void id_stack_pop(void);
CtInt32 id_code_is_slot(CtNat32 code);
CtFunction id_null_function(CtNat32 code);
CtFunction id_generic_function(CtNat32 code);
CtStatus id_generic_image_begin(CtInt32 x0, CtInt32 x1, CtInt32 y0, CtInt32 y1);
CtStatus id_generic_polyline_begin(CtInt32 unused);
CtStatus id_generic_line_to_image(const CtInt32 *point);
CtStatus id_generic_draw_line(const CtInt32 *start, const CtInt32 *end);
CtStatus id_generic_view_data(CtNat32 descriptor, CtInt32 count, const CtViewData *points);
CtStatus id_generic_return_zero(void);
CtStatus id_generic_strip_zero(CtInt32 unused);
CtNat8 id_float_to_byte(float value);
CtInt32 id_is_builtin_name(const char *name);
/* The driver a call names: null names the working copy; any other must
 * be a registered driver (or the working copy), else 484 is posted for
 * who and null answered. */
CtDriver id_resolve(CtDriver driver, CtString who);

/* Posts a warning or error of module 26 with up to two string arguments. */
void id_diag(CtStatus status, CtInt32 number, const char *a, const char *b);

/* Starting and stopping the built-in drivers. */
CtStatus id_null_driver_start(void);
CtStatus id_null_driver_stop(void);
CtStatus id_image_driver_start(void);
CtStatus id_fanout_driver_start(void);

/* The entry queries that built-in drivers pass on to the module entry. */
CtStatus id_module_query_common(CtNat32 query, CtData *answer);

/* Projection of points for the generic line functions (id_project.cpp). */
CtStatus id_project_screen_to_image(const CtHPoint *point, CtInt32 out[2]);
CtStatus id_project_world_to_image(const CtPoint *point, CtInt32 out[2]);

/* Line clipping of the memory image driver (Liang-Barsky, floats). */
CtInt32 id_clip_line(CtInt32 xmin, CtInt32 xmax, CtInt32 ymin, CtInt32 ymax, CtInt32 *xa,
                     CtInt32 *ya, CtInt32 *xb, CtInt32 *yb);

#endif /* ID_VARS_H */
