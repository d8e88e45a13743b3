/* st_light.h - the instance record shared by every light shader and the
 * helpers the light shaders have in common.
 *
 * All seven light shaders keep one record layout, StLightData; its kind
 * field tells the illumination step which formula to use, so the
 * illumination loop reads lights directly instead of calling a shader
 * function per light. The record holds three groups of fields: the
 * parameters (set through set_arg), values derived from them by
 * parameters_changed (Cl, axis, cone cosines, shadow sampling, map axes),
 * and the per-point values the illumination step leaves for the
 * reflectance built-ins (L, distance, N.L, attenuation, colour). */
#ifndef ST_LIGHT_H
#define ST_LIGHT_H

#include "cv.h"
#include "cv_light.h"
#include "cv_shader.h"

/* Light kinds (the kind field). */
enum {
  ST_LIGHT_AMBIENT = 0,
  ST_LIGHT_DISTANT = 1,
  ST_LIGHT_POINT = 2,
  ST_LIGHT_SPOT = 3,
  ST_LIGHT_PROGRAMMED = 4,
  ST_LIGHT_EYE = 5,
  ST_LIGHT_AREA = 6,
  ST_LIGHT_PROJECTOR = 7
};

#define ST_LIGHT_FACES 6
#define ST_SHADOW_BIAS 0.005f
#define ST_FAR_DISTANCE 1e20f

struct StLightData;

/* (world point, unit direction to the light, geometric normal, light)
 * -> fraction of the light blocked, in [0, 1]. */
typedef CtFloat (*StShadowFunc)(const CtPoint *point, const CtVector *direction,
                                const CtVector *ng, struct StLightData *light);

/* One face of a light's shadow map: cropped depths, row-major, rows of
 * x1 - x0 + 1 texels. */
typedef struct StShadowFace {
  CtFloat *data;
  CtInt32 x0, x1, y0, y1;
} StShadowFace;

typedef struct StLightData {
  CtInt32 up_to_date;
  /* Parameters. */
  CtFloat intensity;
  CtColour colour;
  CtPoint location; /* distant light: eye point of its shadow view */
  CtPoint distant_location;
  CtPoint to;
  CtEnum fall_off;
  CtFloat cone_angle; /* degrees; the projector's "angle" */
  CtFloat cone_delta; /* degrees */
  CtFloat beam_distribution;
  CtBoolean shadows;
  CtInt32 shadow_resolution; /* 0: ray-traced shadows */
  CtInt32 shadow_quality;
  CtFloat shadow_softness;
  CtColour radiant; /* radiosity only */
  /* Holder rule: the kernel's own. */
  CtPrim primitive; /* area light, radiosity only */
  char *file_name;  /* projector: heap copy or null */
  /* Holder rule: a reference. */
  CtTexture texture;
  CtInt32 texture_loaded;
  CtPoint location_copy;
  /* Holder rule: the kernel's own. */
  CtPointer program; /* prototype of a programmed light */
  CtInt32 kind;
  struct StLightData *self;
  /* Shadow-map state. */
  CtInt32 maps_valid;
  CtFloat near_distance;
  CtDouble view_param_22;
  CtInt32 map_resolution;
  CtFloat filter_x, filter_y;
  CtVector map_x, map_y;
  CtVector up;
  CtFloat map_size, inv_map_size;
  CtFloat origin_distance, inv_origin_distance;
  CtInt32 samples_x, samples_y;
  CtFloat step_x, step_y, jitter_x, jitter_y;
  CtFloat softness_clamped;
  CtFloat bias;
  CtInt32 min_samples, max_samples;
  /* Derived values. */
  CtColour Cl; /* intensity x colour */
  CtVector axis;
  CtFloat cos_outer, cos_inner;
  /* Evaluation chain and the lit list. */
  struct StLightData *next;
  struct StLightData *next_lit;
  CtInt32 lit;
  /* Per point, left by the illumination step. */
  CtVector L; /* toward the light; not normalised for positional kinds */
  CtFloat distance_squared, distance;
  CtFloat NL;
  CtFloat axis_L, cos_axis;
  CtFloat tan_half;
  CtFloat attenuation;
  CtColour colour_at_point;
  StShadowFunc own_shadow, active_shadow;
  size_t map_bytes;
  StShadowFace face[ST_LIGHT_FACES];
} StLightData;

/* One parameter of a light: its name, the tag get_arg answers and where
 * its value lies in StLightData. */
typedef struct StLightParam {
  CtString name;
  CtDataType tag;
  size_t offset;
  CtNat32 effect; /* ST_PARAM_* */
} StLightParam;

/* A row of a light's parameter table, and the groups of rows that several
 * lights list alike, in the order their tables give them. */
#define ST_LIGHT_ROW(name, tag, field, effect) \
  { name, tag, offsetof(StLightData, field), effect }
#define ST_LIGHT_ROWS_COLOUR                                           \
  ST_LIGHT_ROW("intensity", CV_TYPE_FLOAT, intensity, ST_PARAM_PLAIN), \
      ST_LIGHT_ROW("colour", CV_TYPE_COLOUR, colour, ST_PARAM_PLAIN)
#define ST_LIGHT_ROWS_SHADOW                                                                      \
  ST_LIGHT_ROW("shadows", CV_TYPE_BOOLEAN, shadows, ST_PARAM_PLAIN),                              \
      ST_LIGHT_ROW("shadow resolution", CV_TYPE_INT32, shadow_resolution, ST_PARAM_RESIZES_MAPS), \
      ST_LIGHT_ROW("shadow quality", CV_TYPE_INT32, shadow_quality, ST_PARAM_PLAIN),              \
      ST_LIGHT_ROW("shadow softness", CV_TYPE_FLOAT, shadow_softness, ST_PARAM_PLAIN)
/* Two names of one value: the radiometric output of the light. */
#define ST_LIGHT_ROWS_RADIANT                                                 \
  ST_LIGHT_ROW("radiant intensity", CV_TYPE_COLOUR, radiant, ST_PARAM_PLAIN), \
      ST_LIGHT_ROW("power", CV_TYPE_COLOUR, radiant, ST_PARAM_PLAIN)
/* A table and its row count, as StLightShader takes them. */
#define ST_LIGHT_TABLE(rows) rows, (CtNat32)(sizeof rows / sizeof rows[0])

/* What storing a parameter does beyond clearing the up-to-date flag. */
enum {
  ST_PARAM_PLAIN = 0,
  ST_PARAM_MOVES_MAPS,  /* point: invalidates the maps when any component differs */
  ST_PARAM_RESIZES_MAPS, /* scalar: invalidates the maps when the value differs */
  ST_PARAM_UP_VECTOR,   /* as MOVES_MAPS, ignored when shorter than 0.001 */
  ST_PARAM_FILE_NAME    /* projector's texture file */
};

/* A light shader: its names, kind, parameters and own shadow function. */
typedef struct StLightShader {
  CtString compiled_name;
  CtString user_name;
  CtInt32 kind;
  const StLightParam *params;
  CtNat32 param_count;
  void (*defaults)(StLightData *light); /* after the shared defaults */
  CtShaderDataFunc parameters_changed;  /* null: none */
  CtShaderDataFunc free_instance;       /* null: the shared one */
  StShadowFunc own_shadow;              /* null: none */
} StLightShader;

/* The cone of the spot and projector lights at creation: at (0, 0, 1),
 * 60 degrees wide, a 5-degree soft edge, a beam falling off as cos^2. */
void st_light_cone_defaults(StLightData *light);

/* Shared callbacks and steps (st_light.cpp). */
void st_light_register(const StLightShader *shader, CtShaderCreateFunc create,
                       CtShaderArgFunc get_arg, CtShaderArgFunc set_arg);
StLightData *st_light_create(const StLightShader *shader);
void st_light_get_arg(const StLightShader *shader, void *data, CtNat32 index, CtData *out);
void st_light_set_arg(const StLightShader *shader, void *data, CtNat32 index, CtData *value);
void st_light_free(void *data);
void st_light_colour_step(StLightData *light);
void st_light_axis_step(StLightData *light);
void st_light_cone_step(StLightData *light, CtFloat half_limit);
void st_light_map_axes_step(StLightData *light, const CtVector *up);
void st_light_scale_map_axes(StLightData *light, CtFloat half_limit);
void st_light_sampling_step(StLightData *light);
CtFloat st_light_no_shadow(const CtPoint *point, const CtVector *direction, const CtVector *ng,
                           StLightData *light);

/* Per-kind shadow-map lookups (st_shadw.cpp). */
CtFloat st_shadow_distant(const CtPoint *point, const CtVector *direction, const CtVector *ng,
                          StLightData *light);
CtFloat st_shadow_point(const CtPoint *point, const CtVector *direction, const CtVector *ng,
                        StLightData *light);
CtFloat st_shadow_spot(const CtPoint *point, const CtVector *direction, const CtVector *ng,
                       StLightData *light);
CtFloat st_shadow_map_lookup(CtFloat x, CtFloat y, CtDouble depth, StLightData *light,
                             CtInt32 face);

/* Light data of a light shader instance, or null. */
StLightData *st_light_data(CtShader shader);

/* Registration functions, in library order. */
void cvh_ambient_light(void);
void cvh_distant_light(void);
void cvh_point_light(void);
void cvh_spot_light(void);
void cvh_area_light(void);
void cvh_eye_light(void);
void cvh_projector_light(void);

#endif
