/* wf_vars.h - the wireframe renderer's state and its drawing walk. */
#ifndef WF_VARS_H
#define WF_VARS_H

#include "cv.h"
#include "cv_driver.h"

typedef struct WfState {
  CtBoolean bounds;
  CtBoolean debug;
  CtInt32 max_level;
  const CtNat32 *resolution; /* the view's effective x and y resolution */
  const CtNat32 *window;     /* image window x0, x1, y0, y1 */
  const CtFloat *clip_box;   /* screen clip box, 6 floats */
  CtStatus *status_word;
  CtStatus status_stand_in;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtDriverVoidFunc check_interrupt;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtDriverImageBeginFunc image_begin;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtDriverVoidFunc image_end;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtDriverStripBeginFunc strip_begin;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtDriverVoidFunc strip_end;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtDriverSetModeFunc set_mode;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtDriverViewDataFunc view_data;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtDriverPrimitiveBeginFunc primitive;
} WfState;

extern WfState *wf_state;

/* Fetches the current driver's functions and the status word again. */
void wf_fetch_driver(void);
/* The execute: begins the image, draws the scene, ends the image. */
CtStatus wf_render(void);

#endif
