/* st_dist.cpp - the distant light: parallel light along the direction
 * from "location" toward "to". Its location parameter is kept apart from
 * the record's location, which holds the eye of its shadow view. */
#include <stddef.h>

#include "st_light.h"

static const StLightParam st_dist_params[] = {
    ST_LIGHT_ROWS_COLOUR,
    {"location", CV_TYPE_POINT, offsetof(StLightData, distant_location), ST_PARAM_MOVES_MAPS},
    {"to", CV_TYPE_POINT, offsetof(StLightData, to), ST_PARAM_MOVES_MAPS},
    ST_LIGHT_ROWS_SHADOW,
    ST_LIGHT_ROWS_RADIANT,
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
    "cvh_distant_light", "distant",       ST_LIGHT_DISTANT, ST_LIGHT_TABLE(st_dist_params),
    st_dist_defaults,    st_dist_changed, nullptr,          st_shadow_distant};

static void *st_dist_create(void) { return st_light_create(&st_dist_shader); }

void cvh_distant_light(void) {
  st_light_register(&st_dist_shader, st_dist_create, nullptr, nullptr);
}
