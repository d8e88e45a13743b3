/* st_spot.cpp - the spot light: a point light limited to a cone around
 * the direction from "location" toward "to", with a soft edge "cone delta
 * angle" degrees wide and a beam that falls off as a power of the cosine
 * from the axis. */
#include <stddef.h>

#include "st_light.h"

static const StLightParam st_spot_params[] = {
    {"intensity", CV_TYPE_FLOAT, offsetof(StLightData, intensity), ST_PARAM_PLAIN},
    {"colour", CV_TYPE_COLOUR, offsetof(StLightData, colour), ST_PARAM_PLAIN},
    {"location", CV_TYPE_POINT, offsetof(StLightData, location), ST_PARAM_MOVES_MAPS},
    {"to", CV_TYPE_POINT, offsetof(StLightData, to), ST_PARAM_MOVES_MAPS},
    {"fall off", CV_TYPE_ENUM, offsetof(StLightData, fall_off), ST_PARAM_PLAIN},
    {"cone angle", CV_TYPE_FLOAT, offsetof(StLightData, cone_angle), ST_PARAM_RESIZES_MAPS},
    {"cone delta angle", CV_TYPE_FLOAT, offsetof(StLightData, cone_delta), ST_PARAM_PLAIN},
    {"beam distribution", CV_TYPE_FLOAT, offsetof(StLightData, beam_distribution),
     ST_PARAM_PLAIN},
    {"shadows", CV_TYPE_BOOLEAN, offsetof(StLightData, shadows), ST_PARAM_PLAIN},
    {"shadow resolution", CV_TYPE_INT32, offsetof(StLightData, shadow_resolution),
     ST_PARAM_RESIZES_MAPS},
    {"shadow quality", CV_TYPE_INT32, offsetof(StLightData, shadow_quality), ST_PARAM_PLAIN},
    {"shadow softness", CV_TYPE_FLOAT, offsetof(StLightData, shadow_softness), ST_PARAM_PLAIN},
};

static void st_spot_defaults(StLightData *light) {
  light->location.z = 1.0f;
  light->cone_angle = 60.0f;
  light->cone_delta = 5.0f;
  light->beam_distribution = 2.0f;
}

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
    "cvh_spot_light", "spot", ST_LIGHT_SPOT, st_spot_params, 12,
    st_spot_defaults, st_spot_changed, nullptr, st_shadow_spot};

static void *st_spot_create(void) { return st_light_create(&st_spot_shader); }

void cvh_spot_light(void) { st_light_register(&st_spot_shader, st_spot_create, nullptr, nullptr); }
