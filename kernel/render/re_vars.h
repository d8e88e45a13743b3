/* re_vars.h: the state of the real-time renderer "cvrt" (module 46).
 *
 * One record per process. The seven replaceable entries are what the
 * callback gets hand out; their companion words hold 0x12 until the module
 * is opened. The colour table has one entry per palette cell; the lookup
 * rows turn (colour, intensity) into palette indices: index rows hold one
 * index repeated in four bytes, dither rows the dither level (high nibble
 * of byte 0), the lower and the upper index. */
#ifndef RE_VARS_H
#define RE_VARS_H

#include "cv.h"

#define RE_INTENSITY_BUFFER 200

struct ReColour {
  CtInt32 kind; /* CV_RT_RAMP, CV_RT_THREE, CV_RT_FIXED */
  CtInt32 first, last, levels;
  float hue, saturation, value;
  CtNat8 red, green, blue;
};

struct ReMaterial {
  CtInt32 colour;
  float ambient, diffuse;
};

struct ReEntry {
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtFunction function;
  CtNat32 companion;
};

enum ReSlot {
  RE_AMBIENT,
  RE_ADD_LIGHT,
  RE_SET_LIGHT,
  RE_FLAT,
  RE_SHADED,
  RE_LIT_FLAT,
  RE_LIT_SHADED,
  RE_SLOTS
};

struct ReSpan {
  CtInt32 left, right, left_intensity;
};

struct ReState {
  ReEntry entries[RE_SLOTS];
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtFunction direct_buffer, show;
  void (*mode_release)(void);
  CtInt32 options, mode;
  CtDriver driver;
  /* Holder rule: the kernel's own (one frame). */
  CtImage frame;
  CtBoolean direct_started, open, spare;
  CtBoolean clear, prepared;
  CtBoolean ended;     /* the driver ended the direct output under it */
  CtNat32 direct_ends; /* the driver's count of ended outputs at the open */
  ReColour *colours;
  float gamma;
  CtInt32 palette_cells, black, white; /* palette indices of black and white */
  CtInt32 colour_count, kind_count[3];
  CtInt32 *indices; /* the driver's palette index of each colour slot */
  ReMaterial *materials;
  CtInt32 material_capacity, material_count;
  CtVector *lights;
  CtInt32 light_capacity, light_count;
  CtInt32 *vertex_intensities;
  CtInt32 vertex_capacity;
  float ambient;

  /* the configured mode's tables */
  CtNat32 *rows; /* 256 per colour entry */
  ReSpan *spans; /* one per frame-buffer row */
  CtInt32 span_rows;
  CtInt32 *steps; /* per-pixel intensity steps of the widest span */
  CtInt32 step_capacity;
  CtInt32 *flat_intensities; /* RE_INTENSITY_BUFFER */
  /* the frame buffer as prepared: its extent and row stride */
  CtNat8 *pixels;
  CtInt32 last_column, last_row, stride;
};

extern ReState *re_state;

/* The ordered-dither table: [level][row][column], 1 for the upper index. */
extern const CtNat8 re_dither[16][4][4];

/* re_session.cpp: whether the prepared frame buffer is still the
 * driver's; once the driver has ended the direct output (its window
 * closed), the renderer drops the frame and every call that would touch
 * it answers a failure. */
bool re_frame_live(ReState *s);

/* re_colours.cpp */
CtInt32 re_add_colour(CtNat8 red, CtNat8 green, CtNat8 blue, CtInt32 kind);
CtInt32 re_add_colour_float(float red, float green, float blue, CtInt32 kind);
CtInt32 re_add_material(CtInt32 colour, float ambient, float diffuse);
CtStatus re_allocate_palette(void);
/* RGB bytes of an HSV colour with the gamma applied. */
void re_hsv_to_rgb(float hue, float saturation, float value, float gamma, CtNat8 rgb[3]);

/* re_lights.cpp */
CtStatus re_ambient(float level);
CtInt32 re_add_light(const CtVector *direction, float intensity);
CtStatus re_set_light(CtInt32 light, const CtVector *direction, float intensity);
CtStatus re_lit_flat(const CtRtLitFlatRequest *request);
CtStatus re_lit_shaded(const CtRtLitShadedRequest *request);

/* re_tables.cpp: the per-mode painters and lookup rows */
CtStatus re_configure_mode(void);
/* The palette index of level k of colour entry c (0 black, L-1 white). */
CtInt32 re_level_index(const ReColour &c, CtInt32 k);

/* re_paint.cpp */
CtStatus re_index_fill(const CtRtFlatRequest *request);
CtStatus re_dither_fill(const CtRtFlatRequest *request);
CtStatus re_shaded_fill(const CtRtShadedRequest *request);
CtStatus re_flat_as_shaded(const CtRtFlatRequest *request);
CtStatus re_shaded_as_flat(const CtRtShadedRequest *request);

/* re_session.cpp: the defaults the state starts with */
void re_reset(ReState *s);

#endif /* RE_VARS_H */
