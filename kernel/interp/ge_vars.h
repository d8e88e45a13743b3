/* ge_vars.h - the geometry-output module's state. */
#ifndef GE_VARS_H
#define GE_VARS_H

#include <stdio.h>

#include "cv.h"

/* Offsets of the properties the writer reads, within the entity blocks of
 * one contents; -1 for a property the contents lack. */
typedef struct GeOffsets {
  CtContents contents;
  CtInt32 poly_next, poly_vrefs;
  CtInt32 vert_world, vert_screen, vert_colour, vert_normal, vert_next;
} GeOffsets;

typedef struct GeState {
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtDriverVoidFunc check_interrupt; /* the current driver's, fetched by update */
  /* Holder rule: a place. */
  FILE *file; /* CV_CONTROL_GEOMETRY_FILE; null: driver text */
  GeOffsets offsets;
  CtStatus *status_word;
  bool write_failed; /* a write of this output went wrong */
  bool had_error;    /* the file's error flag was set before this output */
  char text[1024];
} GeState;

extern GeState *ge_state;

/* Writes the current scene (the execute). */
CtStatus ge_write_scene(void);

#endif
