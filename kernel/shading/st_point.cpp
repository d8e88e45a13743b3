/* st_point.cpp - the point light: light from one position in every
 * direction, with a distance fall-off. */
#include <stddef.h>

#include "st_light.h"

// Describes the point light as a parameter table plus callbacks, leaving the work to the shared
// st_light functions. Moving the location affects the shadow maps, while the fall-off is a plain
// value. A parameter change reruns the colour and sampling steps; no axis step is needed, as the
// light has no direction.
static const StLightParam st_point_params[] = {
    ST_LIGHT_ROWS_COLOUR,
    {"location", CV_TYPE_POINT, offsetof(StLightData, location), ST_PARAM_MOVES_MAPS},
    {"fall off", CV_TYPE_ENUM, offsetof(StLightData, fall_off), ST_PARAM_PLAIN},
    ST_LIGHT_ROWS_SHADOW,
    ST_LIGHT_ROWS_RADIANT,
};

static void st_point_changed(void *data) {
  StLightData *light = static_cast<StLightData *>(data);
  st_light_colour_step(light);
  st_light_sampling_step(light);
}

static const StLightShader st_point_shader = {
    "cvh_point_light", "point",          ST_LIGHT_POINT, ST_LIGHT_TABLE(st_point_params),
    nullptr,           st_point_changed, nullptr,        st_shadow_point};

static void *st_point_create(void) { return st_light_create(&st_point_shader); }

void cvh_point_light(void) {
  st_light_register(&st_point_shader, st_point_create, nullptr, nullptr);
}
