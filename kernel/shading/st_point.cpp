/* st_point.cpp - the point light: light from one position in every
 * direction, with a distance fall-off. */
#include <stddef.h>

#include "st_light.h"

static const StLightParam st_point_params[] = {
    {"intensity", CV_TYPE_FLOAT, offsetof(StLightData, intensity), ST_PARAM_PLAIN},
    {"colour", CV_TYPE_COLOUR, offsetof(StLightData, colour), ST_PARAM_PLAIN},
    {"location", CV_TYPE_POINT, offsetof(StLightData, location), ST_PARAM_MOVES_MAPS},
    {"fall off", CV_TYPE_ENUM, offsetof(StLightData, fall_off), ST_PARAM_PLAIN},
    {"shadows", CV_TYPE_BOOLEAN, offsetof(StLightData, shadows), ST_PARAM_PLAIN},
    {"shadow resolution", CV_TYPE_INT32, offsetof(StLightData, shadow_resolution),
     ST_PARAM_RESIZES_MAPS},
    {"shadow quality", CV_TYPE_INT32, offsetof(StLightData, shadow_quality), ST_PARAM_PLAIN},
    {"shadow softness", CV_TYPE_FLOAT, offsetof(StLightData, shadow_softness), ST_PARAM_PLAIN},
    {"radiant intensity", CV_TYPE_COLOUR, offsetof(StLightData, radiant), ST_PARAM_PLAIN},
    {"power", CV_TYPE_COLOUR, offsetof(StLightData, radiant), ST_PARAM_PLAIN},
};

static void st_point_changed(void *data) {
  StLightData *light = static_cast<StLightData *>(data);
  st_light_colour_step(light);
  st_light_sampling_step(light);
}

static const StLightShader st_point_shader = {
    "cvh_point_light", "point", ST_LIGHT_POINT, st_point_params, 10,
    nullptr,           st_point_changed, nullptr, st_shadow_point};

static void *st_point_create(void) { return st_light_create(&st_point_shader); }

void cvh_point_light(void) {
  st_light_register(&st_point_shader, st_point_create, nullptr, nullptr);
}
