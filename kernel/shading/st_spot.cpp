/* st_spot.cpp - the spot light: a point light limited to a cone around
 * the direction from "location" toward "to", with a soft edge "cone delta
 * angle" degrees wide and a beam that falls off as a power of the cosine
 * from the axis. */
#include <stddef.h>

#include "st_light.h"

static const StLightParam st_spot_params[] = {
    ST_LIGHT_ROWS_COLOUR,
    {"location", CV_TYPE_POINT, offsetof(StLightData, location), ST_PARAM_MOVES_MAPS},
    {"to", CV_TYPE_POINT, offsetof(StLightData, to), ST_PARAM_MOVES_MAPS},
    {"fall off", CV_TYPE_ENUM, offsetof(StLightData, fall_off), ST_PARAM_PLAIN},
    {"cone angle", CV_TYPE_FLOAT, offsetof(StLightData, cone_angle), ST_PARAM_RESIZES_MAPS},
    {"cone delta angle", CV_TYPE_FLOAT, offsetof(StLightData, cone_delta), ST_PARAM_PLAIN},
    {"beam distribution", CV_TYPE_FLOAT, offsetof(StLightData, beam_distribution), ST_PARAM_PLAIN},
    ST_LIGHT_ROWS_SHADOW,
};

static void st_spot_changed(void *data) {
  StLightData *light = static_cast<StLightData *>(data);
  st_light_colour_step(light);
  st_light_axis_step(light);
  st_light_cone_step(light, 90.0f);
  st_light_map_axes_step(light, nullptr);
  st_light_scale_map_axes(light, 90.0f);
  st_light_sampling_step(light);
}

static const StLightShader st_spot_shader = {
    "cvh_spot_light",       "spot",          ST_LIGHT_SPOT, ST_LIGHT_TABLE(st_spot_params),
    st_light_cone_defaults, st_spot_changed, nullptr,       st_shadow_spot};

static void *st_spot_create(void) { return st_light_create(&st_spot_shader); }

void cvh_spot_light(void) { st_light_register(&st_spot_shader, st_spot_create, nullptr, nullptr); }
