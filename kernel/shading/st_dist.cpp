/* st_dist.cpp - the distant light: parallel light along the direction
 * from "location" toward "to". Its location parameter is kept apart from
 * the record's location, which holds the eye of its shadow view. */
#include <stddef.h>

#include "st_light.h"

static const StLightParam st_dist_params[] = {
    {"intensity", CV_TYPE_FLOAT, offsetof(StLightData, intensity), ST_PARAM_PLAIN},
    {"colour", CV_TYPE_COLOUR, offsetof(StLightData, colour), ST_PARAM_PLAIN},
    {"location", CV_TYPE_POINT, offsetof(StLightData, distant_location), ST_PARAM_MOVES_MAPS},
    {"to", CV_TYPE_POINT, offsetof(StLightData, to), ST_PARAM_MOVES_MAPS},
    {"shadows", CV_TYPE_BOOLEAN, offsetof(StLightData, shadows), ST_PARAM_PLAIN},
    {"shadow resolution", CV_TYPE_INT32, offsetof(StLightData, shadow_resolution),
     ST_PARAM_RESIZES_MAPS},
    {"shadow quality", CV_TYPE_INT32, offsetof(StLightData, shadow_quality), ST_PARAM_PLAIN},
    {"shadow softness", CV_TYPE_FLOAT, offsetof(StLightData, shadow_softness), ST_PARAM_PLAIN},
    {"radiant intensity", CV_TYPE_COLOUR, offsetof(StLightData, radiant), ST_PARAM_PLAIN},
    {"power", CV_TYPE_COLOUR, offsetof(StLightData, radiant), ST_PARAM_PLAIN},
};

static void st_dist_defaults(StLightData *light) { light->distant_location.z = 1.0f; }

static void st_dist_changed(void *data) {
  StLightData *light = static_cast<StLightData *>(data);
  st_light_colour_step(light);
  st_light_axis_step(light);
  st_light_map_axes_step(light, nullptr);
  st_light_sampling_step(light);
}

static const StLightShader st_dist_shader = {
    "cvh_distant_light", "distant", ST_LIGHT_DISTANT, st_dist_params, 10,
    st_dist_defaults,    st_dist_changed, nullptr, st_shadow_distant};

static void *st_dist_create(void) { return st_light_create(&st_dist_shader); }

void cvh_distant_light(void) {
  st_light_register(&st_dist_shader, st_dist_create, nullptr, nullptr);
}
