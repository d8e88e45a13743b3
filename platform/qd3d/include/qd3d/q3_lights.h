/* 3D platform stand-in: lights.
 *
 * Light locations and directions are world coordinates: a view lights its
 * passes with its light group, untouched by transforms submitted in the
 * pass. Directional and spot directions are normalised when stored.
 * Spot angles are half-angles in radians.
 */
#ifndef QD3D_Q3_LIGHTS_H
#define QD3D_Q3_LIGHTS_H

#include "q3_types.h"

/* Declares the kinds of light a view can be lit with, the records that describe them and the calls
   that make, read and change them. A light is made from a filled record by its kind's New call,
   then read or changed either whole, through GetData and SetData, or one field at a time. The
   directional, point and spot records all begin with the same TQ3LightData, which is the part the
   Q3Light calls work on. These records hold plain values and no object references, so there are no
   EmptyData calls to match GetData. */
enum {
    kQ3LightTypeAmbient = Q3_FOUR_CHAR('a', 'm', 'b', 'n'),
    kQ3LightTypeDirectional = Q3_FOUR_CHAR('d', 'r', 'c', 't'),
    /* Differs from the point geometry's code 'pnt ' only in its last character; the two must stay
       distinct because type codes share one class hierarchy. */
    kQ3LightTypePoint = Q3_FOUR_CHAR('p', 'n', 't', 'l'),
    kQ3LightTypeSpot = Q3_FOUR_CHAR('s', 'p', 'o', 't')
};

/* None is zero, so a record cleared to zero asks for no attenuation. */
typedef enum TQ3AttenuationType {
    kQ3AttenuationTypeNone = 0,
    kQ3AttenuationTypeInverseDistance = 1,
    kQ3AttenuationTypeInverseDistanceSquared = 2
} TQ3AttenuationType;

typedef enum TQ3FallOffType {
    kQ3FallOffTypeNone = 0,
    kQ3FallOffTypeLinear = 1,
    kQ3FallOffTypeExponential = 2,
    kQ3FallOffTypeCosine = 3
} TQ3FallOffType;

/* Serves as the whole record of an ambient light, which has no place or direction, and as the
   common part of the other kinds. */
typedef struct TQ3LightData {
    TQ3Boolean isOn;
    float brightness;
    TQ3ColorRGB color;
} TQ3LightData;

typedef struct TQ3DirectionalLightData {
    TQ3LightData lightData;
    TQ3Boolean castsShadows;
    /* Its length is not kept: (0, 3, 4) is stored as (0, 0.6, 0.8). */
    TQ3Vector3D direction;
} TQ3DirectionalLightData;

typedef struct TQ3PointLightData {
    TQ3LightData lightData;
    TQ3Boolean castsShadows;
    TQ3AttenuationType attenuation;
    TQ3Point3D location;
} TQ3PointLightData;

typedef struct TQ3SpotLightData {
    TQ3LightData lightData;
    TQ3Boolean castsShadows;
    TQ3AttenuationType attenuation;
    TQ3Point3D location;
    TQ3Vector3D direction;
    /* Measured from the axis to the edge, so 0.25 describes a cone 0.5 radians across. */
    float hotAngle;
    float outerAngle;
    TQ3FallOffType fallOff;
} TQ3SpotLightData;

Q3_EXTERN_C_BEGIN

TQ3ObjectType Q3Light_GetType(TQ3LightObject light);
/* Reaches the common part only; shadows, location, direction and angles need the calls of the
   light's own kind. */
TQ3Status Q3Light_GetData(TQ3LightObject light, TQ3LightData *lightData);
TQ3Status Q3Light_SetData(TQ3LightObject light, const TQ3LightData *lightData);
TQ3Status Q3Light_GetState(TQ3LightObject light, TQ3Boolean *isOn);
TQ3Status Q3Light_SetState(TQ3LightObject light, TQ3Boolean isOn);
TQ3Status Q3Light_GetBrightness(TQ3LightObject light, float *brightness);
TQ3Status Q3Light_SetBrightness(TQ3LightObject light, float brightness);
TQ3Status Q3Light_GetColor(TQ3LightObject light, TQ3ColorRGB *color);
TQ3Status Q3Light_SetColor(TQ3LightObject light, const TQ3ColorRGB *color);

TQ3LightObject Q3AmbientLight_New(const TQ3LightData *lightData);
TQ3Status Q3AmbientLight_GetData(TQ3LightObject light, TQ3LightData *lightData);
TQ3Status Q3AmbientLight_SetData(TQ3LightObject light, const TQ3LightData *lightData);

/* A zero direction is refused. */
TQ3LightObject Q3DirectionalLight_New(const TQ3DirectionalLightData *directionalLightData);
TQ3Status Q3DirectionalLight_GetData(TQ3LightObject light, TQ3DirectionalLightData *directionalLightData);
/* The record carries the common part too, so to change one field this way, fill the record with
   GetData first, or the brightness, colour and on state are overwritten as well. */
TQ3Status Q3DirectionalLight_SetData(TQ3LightObject light, const TQ3DirectionalLightData *directionalLightData);
TQ3Status Q3DirectionalLight_GetCastShadowsState(TQ3LightObject light, TQ3Boolean *castsShadows);
TQ3Status Q3DirectionalLight_SetCastShadowsState(TQ3LightObject light, TQ3Boolean castsShadows);
TQ3Status Q3DirectionalLight_GetDirection(TQ3LightObject light, TQ3Vector3D *direction);
TQ3Status Q3DirectionalLight_SetDirection(TQ3LightObject light, const TQ3Vector3D *direction);

TQ3LightObject Q3PointLight_New(const TQ3PointLightData *pointLightData);
TQ3Status Q3PointLight_GetData(TQ3LightObject light, TQ3PointLightData *pointLightData);
TQ3Status Q3PointLight_SetData(TQ3LightObject light, const TQ3PointLightData *pointLightData);
TQ3Status Q3PointLight_GetCastShadowsState(TQ3LightObject light, TQ3Boolean *castsShadows);
TQ3Status Q3PointLight_SetCastShadowsState(TQ3LightObject light, TQ3Boolean castsShadows);
TQ3Status Q3PointLight_GetAttenuation(TQ3LightObject light, TQ3AttenuationType *attenuation);
TQ3Status Q3PointLight_SetAttenuation(TQ3LightObject light, TQ3AttenuationType attenuation);
TQ3Status Q3PointLight_GetLocation(TQ3LightObject light, TQ3Point3D *location);
TQ3Status Q3PointLight_SetLocation(TQ3LightObject light, const TQ3Point3D *location);

/* A zero direction and angles outside [0, pi] are refused. A hot angle
   above the outer one is kept (the angles are set one at a time); the
   renderers then use the outer angle for both. */
TQ3LightObject Q3SpotLight_New(const TQ3SpotLightData *spotLightData);
TQ3Status Q3SpotLight_GetData(TQ3LightObject light, TQ3SpotLightData *spotLightData);
TQ3Status Q3SpotLight_SetData(TQ3LightObject light, const TQ3SpotLightData *spotLightData);
TQ3Status Q3SpotLight_GetCastShadowsState(TQ3LightObject light, TQ3Boolean *castsShadows);
TQ3Status Q3SpotLight_SetCastShadowsState(TQ3LightObject light, TQ3Boolean castsShadows);
TQ3Status Q3SpotLight_GetAttenuation(TQ3LightObject light, TQ3AttenuationType *attenuation);
TQ3Status Q3SpotLight_SetAttenuation(TQ3LightObject light, TQ3AttenuationType attenuation);
TQ3Status Q3SpotLight_GetLocation(TQ3LightObject light, TQ3Point3D *location);
TQ3Status Q3SpotLight_SetLocation(TQ3LightObject light, const TQ3Point3D *location);
TQ3Status Q3SpotLight_GetDirection(TQ3LightObject light, TQ3Vector3D *direction);
TQ3Status Q3SpotLight_SetDirection(TQ3LightObject light, const TQ3Vector3D *direction);
TQ3Status Q3SpotLight_GetHotAngle(TQ3LightObject light, float *hotAngle);
/* Going from 0.3 and 0.4 (hot, outer) to 0.6 and 0.8 may start with either angle: hot first leaves
   0.6 over 0.4 for a moment, which is stored as given and drawn as 0.4 for both until the outer
   angle follows. */
TQ3Status Q3SpotLight_SetHotAngle(TQ3LightObject light, float hotAngle);
TQ3Status Q3SpotLight_GetOuterAngle(TQ3LightObject light, float *outerAngle);
TQ3Status Q3SpotLight_SetOuterAngle(TQ3LightObject light, float outerAngle);
TQ3Status Q3SpotLight_GetFallOff(TQ3LightObject light, TQ3FallOffType *fallOff);
TQ3Status Q3SpotLight_SetFallOff(TQ3LightObject light, TQ3FallOffType fallOff);

Q3_EXTERN_C_END

#endif
