/* st_amb.cpp - the ambient light: a colour added everywhere. Ambient
 * lights are summed once per frame and never evaluated per point. */
#include <stddef.h>

#include "st_light.h"

static const StLightParam st_amb_params[] = {
    ST_LIGHT_ROWS_COLOUR,
};

static void st_amb_defaults(StLightData *light) { light->intensity = 0.1f; }

static void st_amb_changed(void *data) { st_light_colour_step(static_cast<StLightData *>(data)); }

static const StLightShader st_amb_shader = {
    "cvh_ambient_light", "ambient",      ST_LIGHT_AMBIENT, ST_LIGHT_TABLE(st_amb_params),
    st_amb_defaults,     st_amb_changed, nullptr,          st_light_no_shadow};

static void *st_amb_create(void) { return st_light_create(&st_amb_shader); }

void cvh_ambient_light(void) { st_light_register(&st_amb_shader, st_amb_create, nullptr, nullptr); }
