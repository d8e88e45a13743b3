/* q3_lights.cpp - the lights of the view's light group become the kernel's
 * light shaders at every pass start, in one shader reference list that is
 * the kernel's active light list until the pass ends. A light that is off,
 * of an unknown type, or whose data or shader cannot be had is left out
 * without an error. */
#include <cstring>

#include "q3_front.h"

static const float q3_pi = 3.1415927410125732f;

static void q3_arg_float(CtShader shader, const char *name, CtFloat value) {
  CtData d;
  CvDataSetFloat(&d, value);
  CvShaderSetArg(shader, (CtString)name, &d);
}

static void q3_arg_point(CtShader shader, const char *name, const TQ3Point3D &p) {
  CtData d;
  CtPoint point = {p.x, p.y, p.z};
  CvDataSetPoint(&d, &point);
  CvShaderSetArg(shader, (CtString)name, &d);
}

static void q3_arg_fall_off(CtShader shader, TQ3AttenuationType attenuation) {
  CtData d;
  CvDataSetEnum(&d, attenuation == kQ3AttenuationTypeInverseDistance ? CV_FALL_OFF_INVERSE
                    : attenuation == kQ3AttenuationTypeInverseDistanceSquared
                        ? CV_FALL_OFF_ISL
                        : CV_FALL_OFF_CONSTANT);
  CvShaderSetArg(shader, (CtString) "fall off", &d);
}

/* Shadows only when the light casts them and the renderer draws them. */
static void q3_arg_shadows(Q3RendererPrivate *record, CtShader shader, TQ3Boolean casts) {
  if (casts != kQ3True || !(record->configure_flags & Q3_CONFIGURE_SHADOWS)) return;
  CtData d;
  CvDataSetBoolean(&d, CV_TRUE);
  CvShaderSetArg(shader, (CtString) "shadows", &d);
  record->light_state->casts_shadows = CV_TRUE;
}

/* The full cone in degrees of a half-angle in radians. */
static CtFloat q3_full_cone(float half_angle) { return half_angle * 180.0f / q3_pi * 2.0f; }

static CtShader q3_light_shader(Q3RendererPrivate *record, TQ3LightObject light) {
  TQ3LightData common;
  if (Q3Light_GetData(light, &common) != kQ3Success || common.isOn != kQ3True) return nullptr;
  TQ3ObjectType type = Q3Light_GetType(light);
  const char *name = type == kQ3LightTypeAmbient       ? "ambient"
                     : type == kQ3LightTypeDirectional ? "distant"
                     : type == kQ3LightTypePoint       ? "point"
                     : type == kQ3LightTypeSpot        ? "spot"
                                                       : nullptr;
  if (!name) return nullptr;
  /* The type's data first: a light whose data cannot be read is left out. */
  TQ3DirectionalLightData directional;
  TQ3PointLightData point;
  TQ3SpotLightData spot;
  if ((type == kQ3LightTypeDirectional &&
       Q3DirectionalLight_GetData(light, &directional) != kQ3Success) ||
      (type == kQ3LightTypePoint && Q3PointLight_GetData(light, &point) != kQ3Success) ||
      (type == kQ3LightTypeSpot && Q3SpotLight_GetData(light, &spot) != kQ3Success))
    return nullptr;
  CtShader shader = CvShaderCreate(CV_SHADER_CLASS_LIGHT, (CtString)name);
  if (!shader) return nullptr;
  q3_arg_float(shader, "intensity", common.brightness);
  CtData colour;
  CtColour c = {common.color.r, common.color.g, common.color.b};
  CvDataSetColour(&colour, &c);
  CvShaderSetArg(shader, (CtString) "colour", &colour);
  if (type == kQ3LightTypeDirectional) {
    const TQ3Vector3D &to = directional.direction;
    q3_arg_point(shader, "location", TQ3Point3D{0, 0, 0});
    q3_arg_point(shader, "to", TQ3Point3D{to.x, to.y, to.z});
    q3_arg_shadows(record, shader, directional.castsShadows);
  } else if (type == kQ3LightTypePoint) {
    q3_arg_point(shader, "location", point.location);
    q3_arg_fall_off(shader, point.attenuation);
    q3_arg_shadows(record, shader, point.castsShadows);
  } else if (type == kQ3LightTypeSpot) {
    const TQ3Point3D &at = spot.location;
    const TQ3Vector3D &dir = spot.direction;
    q3_arg_point(shader, "location", at);
    q3_arg_point(shader, "to", TQ3Point3D{at.x + dir.x, at.y + dir.y, at.z + dir.z});
    q3_arg_fall_off(shader, spot.attenuation);
    q3_arg_shadows(record, shader, spot.castsShadows);
    CtFloat outer = q3_full_cone(spot.outerAngle), hot = q3_full_cone(spot.hotAngle);
    q3_arg_float(shader, "cone angle", outer);
    q3_arg_float(shader, "cone delta angle", (outer - hot) / 2.0f);
    q3_arg_float(shader, "beam distribution", spot.fallOff == kQ3FallOffTypeNone ? 0.0f : 2.0f);
  }
  return shader;
}

TQ3Status q3_build_light_list(Q3RendererPrivate *record, TQ3GroupObject lights) {
  Q3LightState *state = record->light_state;
  q3_release_lights(state);
  TQ3GroupPosition position = nullptr;
  if (lights && Q3Group_GetFirstPosition(lights, &position) == kQ3Success)
    for (; position; Q3Group_GetNextPosition(lights, &position)) {
      TQ3Object light = nullptr;
      if (Q3Group_GetPositionObject(lights, position, &light) != kQ3Success || !light) continue;
      CtShader shader =
          Q3Object_IsType(light, kQ3ShapeTypeLight) ? q3_light_shader(record, light) : nullptr;
      Q3Object_Dispose(light);
      if (!shader) continue;
      CtSref node = CvShaderReferenceCreate(shader);
      if (!node) {
        CvShaderDestroy(shader);
        continue;
      }
      /* The new reference becomes the head of the ring. */
      state->lights = (CtSref)CvGenericReferenceAppend(node, state->lights);
    }
  CvLightListSet(state->lights);
  return kQ3Success;
}

/* Calls fn on each light of the ring in order, stopping after the first
 * that fails. */
template <class Fn>
static void q3_each_light_until_failure(CtSref ring, Fn fn) {
  if (!ring) return;
  CtSref node = ring;
  do {
    node = node->next;
    if (fn((CtShader)node->item) != CV_STATUS_OK) return;
  } while (node != ring);
}

/* Whether a light shader was given shadows. */
static bool q3_casts_shadows(CtShader light) {
  CtNat32 count = 0;
  CtString *names = nullptr;
  if (CvShaderEnquire(light, nullptr, nullptr, &count, &names) != CV_STATUS_OK) return false;
  for (CtNat32 k = 0; k < count; k++)
    if (names[k] && strcmp(names[k], "shadows") == 0) {
      CtData d;
      return CvShaderGetArg(light, (CtString) "shadows", &d) == CV_STATUS_OK && d.value.i32;
    }
  return false;
}

/* Maps only for the lights that cast shadows: the others never read
 * theirs. */
static CtStatus q3_create_shadow(CtShader light) {
  return q3_casts_shadows(light) ? CvLightCreateShadow(light) : CV_STATUS_OK;
}

void q3_build_shadow_maps(Q3RendererPrivate *record) {
  q3_each_light_until_failure(record->light_state->lights, q3_create_shadow);
}

void q3_release_lights(Q3LightState *lights) {
  if (lights->lights) {
    q3_each_light_until_failure(lights->lights, CvLightDestroyShadow);
    /* The kernel's light list must not name shaders that are gone. */
    CvLightListSet(nullptr);
    CvShaderReferenceDestroy(lights->lights, CV_TRUE);
  }
  lights->lights = nullptr;
  lights->casts_shadows = CV_FALSE;
}
