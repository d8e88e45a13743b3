/* st_area.cpp - the area light: parameters kept for the radiosity solver.
 * It never lights a point in shading, derives nothing and has no shadow
 * function. */
#include <stddef.h>

#include "st_light.h"

static const StLightParam st_area_params[] = {
    {"radiance", CV_TYPE_COLOUR, offsetof(StLightData, radiant), ST_PARAM_PLAIN},
    {"primitive", CV_TYPE_POINTER, offsetof(StLightData, primitive), ST_PARAM_PLAIN},
    {"unshot", CV_TYPE_COLOUR, offsetof(StLightData, radiant), ST_PARAM_PLAIN},
};

static const StLightShader st_area_shader = {
    "cvh_area_light", "area",  ST_LIGHT_AREA, ST_LIGHT_TABLE(st_area_params),
    nullptr,          nullptr, nullptr,       nullptr};

static void *st_area_create(void) { return st_light_create(&st_area_shader); }

void cvh_area_light(void) { st_light_register(&st_area_shader, st_area_create, nullptr, nullptr); }
