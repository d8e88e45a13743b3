/* st_prjtr.cpp - the projector light: a point light that projects an
 * image file through a square window "angle" degrees wide around the
 * direction from "location" toward "to", oriented by "up vector". The
 * image is read as a texture on the first frame after its name changes;
 * a file that cannot be read leaves the light without a texture. */
#include <math.h>
#include <stddef.h>

#include "st_light.h"

static const StLightParam st_prjtr_params[] = {
    ST_LIGHT_ROWS_COLOUR,
    {"location", CV_TYPE_POINT, offsetof(StLightData, location), ST_PARAM_MOVES_MAPS},
    {"to", CV_TYPE_POINT, offsetof(StLightData, to), ST_PARAM_MOVES_MAPS},
    {"fall off", CV_TYPE_ENUM, offsetof(StLightData, fall_off), ST_PARAM_PLAIN},
    {"angle", CV_TYPE_FLOAT, offsetof(StLightData, cone_angle), ST_PARAM_RESIZES_MAPS},
    ST_LIGHT_ROWS_SHADOW,
    {"file name", CV_TYPE_STRING, offsetof(StLightData, file_name), ST_PARAM_FILE_NAME},
    {"up vector", CV_TYPE_VECTOR, offsetof(StLightData, up), ST_PARAM_UP_VECTOR},
};

static void st_prjtr_defaults(StLightData *light) {
  st_light_cone_defaults(light);
  light->up.y = 1.0f;
}

static void st_prjtr_texture(StLightData *light) {
  if (!light->texture_loaded && light->texture) {
    CvTextureDestroy(light->texture);
    light->texture = nullptr;
  }
  if (!light->texture && light->file_name && light->file_name[0]) {
    light->texture = CvTextureRead(light->file_name, 3);
    if (light->texture) light->texture_loaded = 1;
  }
}

static void st_prjtr_changed(void *data) {
  StLightData *light = static_cast<StLightData *>(data);
  st_light_colour_step(light);
  st_light_axis_step(light);
  st_light_cone_step(light, 89.0f);
  CtVector up = light->up;
  CtFloat len = sqrtf(up.x * up.x + up.y * up.y + up.z * up.z);
  if (len > 0.0f) {
    up.x /= len;
    up.y /= len;
    up.z /= len;
  }
  bool along_axis = fabsf(up.x - light->axis.x) < 0.001f && fabsf(up.y - light->axis.y) < 0.001f &&
                    fabsf(up.z - light->axis.z) < 0.001f;
  /* The up parameter itself stays as given; only the map axes use the
   * replacement. */
  CtVector given = light->up;
  st_light_map_axes_step(light, along_axis ? nullptr : &up);
  light->up = given;
  st_light_scale_map_axes(light, 89.0f);
  light->location_copy = light->location;
  const CtPoint *p = &light->location;
  light->origin_distance = sqrtf(p->x * p->x + p->y * p->y + p->z * p->z);
  light->inv_origin_distance = light->origin_distance > 0.0f ? 1.0f / light->origin_distance : 0.0f;
  st_light_sampling_step(light);
  st_prjtr_texture(light);
}

static const StLightShader st_prjtr_shader = {"cvh_projector_light",
                                              "projector",
                                              ST_LIGHT_PROJECTOR,
                                              ST_LIGHT_TABLE(st_prjtr_params),
                                              st_prjtr_defaults,
                                              st_prjtr_changed,
                                              nullptr,
                                              st_shadow_spot};

static void *st_prjtr_create(void) { return st_light_create(&st_prjtr_shader); }

void cvh_projector_light(void) {
  st_light_register(&st_prjtr_shader, st_prjtr_create, nullptr, nullptr);
}
