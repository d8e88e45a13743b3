/* st_eye.cpp - the eye light: light from the eye's direction, without
 * shadows; the module's light list until the application sets one. */
#include <stddef.h>

#include "st_light.h"

static const StLightParam st_eye_params[] = {
    ST_LIGHT_ROWS_COLOUR,
};

static void st_eye_changed(void *data) { st_light_colour_step(static_cast<StLightData *>(data)); }

static const StLightShader st_eye_shader = {
    "cvh_eye_light", "eye",          ST_LIGHT_EYE, ST_LIGHT_TABLE(st_eye_params),
    nullptr,         st_eye_changed, nullptr,      st_light_no_shadow};

static void *st_eye_create(void) { return st_light_create(&st_eye_shader); }

void cvh_eye_light(void) { st_light_register(&st_eye_shader, st_eye_create, nullptr, nullptr); }
