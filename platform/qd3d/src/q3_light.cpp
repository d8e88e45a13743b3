// Lights: the common data (on, brightness, colour) and each kind's own.
// Directions are normalised when stored; a zero direction is refused, and
// so is a record with a number that is NaN or infinite (lt_store).
#include "q3_core.h"

#include <cmath>

namespace {

// Keeps a light as one shape holding the widest record, so a single set of helpers serves ambient,
// directional, point and spot lights. A creator checks its input, fills a local record and hands
// it to lt_new. Most setters copy the stored record, change the copy and commit it through
// lt_store, so a refused value leaves the light as it was; the direction setters write the
// normalised vector in place once it has passed. The type given to lt_get decides which lights a
// call accepts: the base type for the common data, one kind for its own fields.
struct Q3Light : Q3Shape {
    TQ3SpotLightData d{}; // the widest record; each kind uses its part
};

Q3Light *lt_get(TQ3LightObject light, TQ3ObjectType type) { return q3_as<Q3Light>(light, type); }

// The numbers of a light's record as it would stand: every one finite.
bool lt_finite(const TQ3SpotLightData &d) {
    return q3_finite(d.lightData.brightness, d.lightData.color, d.location, d.direction, d.hotAngle, d.outerAngle);
}

// Writes out only after in has passed both tests, so callers may aim it straight at stored data.
// in and out may be the same vector, as in the spot setters. For example (0, 3, 4) has length 5
// and becomes (0, 0.6, 0.8).
bool lt_direction(const TQ3Vector3D &in, TQ3Vector3D &out) {
    if (!q3_finite(in))
        return false;
    if (!(Q3Vector3D_Length(&in) > 0.0f)) {
        q3_post(kQ3ErrorInvalidParameter);
        return false;
    }
    Q3Vector3D_Normalize(&in, &out);
    return true;
}

// A range test, so it relies on the attenuation constants running in order between the two ends;
// an integer cast from outside them is refused.
bool lt_attenuation_ok(TQ3AttenuationType a) {
    if (a >= kQ3AttenuationTypeNone && a <= kQ3AttenuationTypeInverseDistanceSquared)
        return true;
    q3_post(kQ3ErrorInvalidParameter);
    return false;
}

// Judges the angles and the two enumerated fields; direction and location are left to lt_direction
// and lt_finite. Each angle test is a bound that must be met, so a NaN angle fails, while 0 and
// 3.1415927 themselves pass.
bool lt_spot_ok(const TQ3SpotLightData &d) {
    // Hot above outer is allowed (callers set the two one after the other);
    // renderers take the smaller as the hot angle.
    bool ok = d.hotAngle >= 0.0f && d.hotAngle <= 3.1415927f && d.outerAngle >= 0.0f && d.outerAngle <= 3.1415927f &&
              d.fallOff >= kQ3FallOffTypeNone && d.fallOff <= kQ3FallOffTypeCosine;
    if (!ok)
        q3_post(kQ3ErrorInvalidParameter);
    return ok && lt_attenuation_ok(d.attenuation);
}

// The numbers are tested before the object is made, so a refusal leaves nothing to free. The
// result is also null when q3_make gives no object.
Q3Light *lt_new(TQ3ObjectType type, const TQ3SpotLightData &d) {
    if (!lt_finite(d))
        return nullptr;
    Q3Light *l = q3_make<Q3Light>(type);
    if (l)
        l->d = d;
    return l;
}

// Stores a direction, normalised; a missing or zero one is refused.
TQ3Status lt_set_direction(TQ3LightObject light, TQ3ObjectType type, const TQ3Vector3D *direction) {
    Q3Light *l = lt_get(light, type);
    if (!l || !q3_nonnull(direction))
        return kQ3Failure;
    // The stored vector is handed over as the output and changes only on success, so a refused
    // direction leaves the old one. No other field moves, so the rest of the record needs no new
    // check.
    return lt_direction(*direction, l->d.direction) ? kQ3Success : kQ3Failure;
}

TQ3SpotLightData lt_from_light(const TQ3LightData &light) {
    TQ3SpotLightData d{};
    d.lightData = light;
    return d;
}

// Stores the record as it would stand after a set, when its numbers are
// finite: every setter of a light ends here.
TQ3Status lt_store(Q3Light *l, const TQ3SpotLightData &d) {
    // The test covers the whole candidate, not just the changed field, and comes before the copy,
    // so a refusal changes nothing.
    if (!lt_finite(d))
        return kQ3Failure;
    l->d = d;
    return kQ3Success;
}

} // namespace

#define Q3_LIGHT_FIELD(Prefix, Name, Type, CType, Field)                        \
    TQ3Status Prefix##_Get##Name(TQ3LightObject light, CType *value) {          \
        Q3Light *l = lt_get(light, Type);                                       \
        if (!l || !value)                                                       \
            return kQ3Failure;                                                  \
        *value = l->d.Field;                                                    \
        return kQ3Success;                                                      \
    }

// The setter of one field; Check (over `value`) refuses a value and posts
// its error.
#define Q3_LIGHT_SET(Prefix, Name, Type, CType, Field, Check)         \
    TQ3Status Prefix##_Set##Name(TQ3LightObject light, CType value) { \
        Q3Light *l = lt_get(light, Type);                             \
        if (!l || !(Check))                                           \
            return kQ3Failure;                                        \
        TQ3SpotLightData d = l->d;                                    \
        d.Field = value;                                              \
        return lt_store(l, d);                                        \
    }

// The setter of one field passed by address; null is refused.
#define Q3_LIGHT_SET_FROM(Prefix, Name, Type, CType, Field)                  \
    TQ3Status Prefix##_Set##Name(TQ3LightObject light, const CType *value) { \
        Q3Light *l = lt_get(light, Type);                                    \
        if (!l || !q3_nonnull(value))                                        \
            return kQ3Failure;                                               \
        TQ3SpotLightData d = l->d;                                           \
        d.Field = *value;                                                    \
        return lt_store(l, d);                                               \
    }

extern "C" {

// Names the class just below the base light, so a class registered under one of the kinds reports
// that kind, where Q3Object_GetLeafType would name the registered class itself.
TQ3ObjectType Q3Light_GetType(TQ3LightObject light) { return q3_type_below(light, kQ3ShapeTypeLight); }

TQ3Status Q3Light_GetData(TQ3LightObject light, TQ3LightData *lightData) {
    Q3Light *l = lt_get(light, kQ3ShapeTypeLight);
    if (!l || !q3_nonnull(lightData))
        return kQ3Failure;
    *lightData = l->d.lightData;
    return kQ3Success;
}

TQ3Status Q3Light_SetData(TQ3LightObject light, const TQ3LightData *lightData) {
    Q3Light *l = lt_get(light, kQ3ShapeTypeLight);
    if (!l || !q3_nonnull(lightData))
        return kQ3Failure;
    // Starting from the stored record keeps the fields outside lightData, so a spot light set
    // through this common call retains its angles, location and direction.
    TQ3SpotLightData d = l->d;
    d.lightData = *lightData;
    return lt_store(l, d);
}

// These take the base light type and so work on every kind. The brightness setter passes true as
// its check because a NaN or infinite value is refused later, in lt_store.
Q3_LIGHT_FIELD(Q3Light, State, kQ3ShapeTypeLight, TQ3Boolean, lightData.isOn)
Q3_LIGHT_FIELD(Q3Light, Brightness, kQ3ShapeTypeLight, float, lightData.brightness)
Q3_LIGHT_FIELD(Q3Light, Color, kQ3ShapeTypeLight, TQ3ColorRGB, lightData.color)

Q3_LIGHT_SET(Q3Light, State, kQ3ShapeTypeLight, TQ3Boolean, lightData.isOn, true)
Q3_LIGHT_SET(Q3Light, Brightness, kQ3ShapeTypeLight, float, lightData.brightness, true)
Q3_LIGHT_SET_FROM(Q3Light, Color, kQ3ShapeTypeLight, TQ3ColorRGB, lightData.color)

TQ3LightObject Q3AmbientLight_New(const TQ3LightData *lightData) {
    if (!lightData) {
        q3_post(kQ3ErrorNULLParameter);
        return nullptr;
    }
    return lt_new(kQ3LightTypeAmbient, lt_from_light(*lightData));
}

TQ3Status Q3AmbientLight_GetData(TQ3LightObject light, TQ3LightData *lightData) {
    // The lookup by ambient type is the gate: the common call beneath asks only for a light, and
    // alone would accept a spot light here.
    return lt_get(light, kQ3LightTypeAmbient) ? Q3Light_GetData(light, lightData) : kQ3Failure;
}

TQ3Status Q3AmbientLight_SetData(TQ3LightObject light, const TQ3LightData *lightData) {
    return lt_get(light, kQ3LightTypeAmbient) ? Q3Light_SetData(light, lightData) : kQ3Failure;
}

// Directional lights.
TQ3LightObject Q3DirectionalLight_New(const TQ3DirectionalLightData *data) {
    TQ3SpotLightData d{};
    // lt_direction fills d.direction as part of the test, so the lines after it copy only the
    // remaining fields.
    if (!data || !lt_direction(data->direction, d.direction))
        return nullptr;
    d.lightData = data->lightData;
    d.castsShadows = data->castsShadows;
    return lt_new(kQ3LightTypeDirectional, d);
}

// The record is filled by position, so the values in the braces must follow the field order of
// TQ3DirectionalLightData.
TQ3Status Q3DirectionalLight_GetData(TQ3LightObject light, TQ3DirectionalLightData *data) {
    Q3Light *l = lt_get(light, kQ3LightTypeDirectional);
    if (!l || !q3_nonnull(data))
        return kQ3Failure;
    *data = {l->d.lightData, l->d.castsShadows, l->d.direction};
    return kQ3Success;
}

TQ3Status Q3DirectionalLight_SetData(TQ3LightObject light, const TQ3DirectionalLightData *data) {
    Q3Light *l = lt_get(light, kQ3LightTypeDirectional);
    // The new direction is worked out in a local before the record is copied, so a zero vector
    // ends the call with nothing changed.
    TQ3Vector3D direction;
    if (!l || !data || !lt_direction(data->direction, direction))
        return kQ3Failure;
    TQ3SpotLightData d = l->d;
    d.lightData = data->lightData;
    d.castsShadows = data->castsShadows;
    d.direction = direction;
    return lt_store(l, d);
}

Q3_LIGHT_FIELD(Q3DirectionalLight, CastShadowsState, kQ3LightTypeDirectional, TQ3Boolean, castsShadows)
Q3_LIGHT_FIELD(Q3DirectionalLight, Direction, kQ3LightTypeDirectional, TQ3Vector3D, direction)

Q3_LIGHT_SET(Q3DirectionalLight, CastShadowsState, kQ3LightTypeDirectional, TQ3Boolean, castsShadows, true)

TQ3Status Q3DirectionalLight_SetDirection(TQ3LightObject light, const TQ3Vector3D *direction) {
    return lt_set_direction(light, kQ3LightTypeDirectional, direction);
}

// Point lights.
TQ3LightObject Q3PointLight_New(const TQ3PointLightData *data) {
    // The attenuation is tested here because lt_new looks at the floating-point numbers alone and
    // would store a constant that is out of range.
    if (!data || !lt_attenuation_ok(data->attenuation))
        return nullptr;
    TQ3SpotLightData d{};
    d.lightData = data->lightData;
    d.castsShadows = data->castsShadows;
    d.attenuation = data->attenuation;
    d.location = data->location;
    return lt_new(kQ3LightTypePoint, d);
}

TQ3Status Q3PointLight_GetData(TQ3LightObject light, TQ3PointLightData *data) {
    Q3Light *l = lt_get(light, kQ3LightTypePoint);
    if (!l || !q3_nonnull(data))
        return kQ3Failure;
    *data = {l->d.lightData, l->d.castsShadows, l->d.attenuation, l->d.location};
    return kQ3Success;
}

TQ3Status Q3PointLight_SetData(TQ3LightObject light, const TQ3PointLightData *data) {
    Q3Light *l = lt_get(light, kQ3LightTypePoint);
    if (!l || !data || !lt_attenuation_ok(data->attenuation))
        return kQ3Failure;
    // The copy carries over the fields a point light does not set, and a NaN in the location is
    // caught by lt_store before the light changes.
    TQ3SpotLightData d = l->d;
    d.lightData = data->lightData;
    d.castsShadows = data->castsShadows;
    d.attenuation = data->attenuation;
    d.location = data->location;
    return lt_store(l, d);
}

// The attenuation setter names lt_attenuation_ok(value) as its check, so a bad constant is refused
// before the record is copied. Location goes by address and rests on the finite test in lt_store.
Q3_LIGHT_FIELD(Q3PointLight, CastShadowsState, kQ3LightTypePoint, TQ3Boolean, castsShadows)
Q3_LIGHT_FIELD(Q3PointLight, Attenuation, kQ3LightTypePoint, TQ3AttenuationType, attenuation)
Q3_LIGHT_FIELD(Q3PointLight, Location, kQ3LightTypePoint, TQ3Point3D, location)

Q3_LIGHT_SET(Q3PointLight, CastShadowsState, kQ3LightTypePoint, TQ3Boolean, castsShadows, true)
Q3_LIGHT_SET(Q3PointLight, Attenuation, kQ3LightTypePoint, TQ3AttenuationType, attenuation, lt_attenuation_ok(value))
Q3_LIGHT_SET_FROM(Q3PointLight, Location, kQ3LightTypePoint, TQ3Point3D, location)

// Spot lights.
TQ3LightObject Q3SpotLight_New(const TQ3SpotLightData *data) {
    if (!data || !lt_spot_ok(*data))
        return nullptr;
    TQ3SpotLightData d = *data;
    // d starts as the caller's record and only its direction is replaced, by the unit vector: (0,
    // 0, 5) is kept as (0, 0, 1), and that is what Q3SpotLight_GetData later returns.
    if (!lt_direction(data->direction, d.direction))
        return nullptr;
    return lt_new(kQ3LightTypeSpot, d);
}

TQ3Status Q3SpotLight_GetData(TQ3LightObject light, TQ3SpotLightData *data) {
    Q3Light *l = lt_get(light, kQ3LightTypeSpot);
    if (!l || !q3_nonnull(data))
        return kQ3Failure;
    *data = l->d;
    return kQ3Success;
}

TQ3Status Q3SpotLight_SetData(TQ3LightObject light, const TQ3SpotLightData *data) {
    Q3Light *l = lt_get(light, kQ3LightTypeSpot);
    if (!l || !data || !lt_spot_ok(*data))
        return kQ3Failure;
    // The copy is taken from the caller, not from the light as in the point and directional
    // versions, because this type is the stored record itself and nothing old needs keeping.
    TQ3SpotLightData d = *data;
    if (!lt_direction(data->direction, d.direction))
        return kQ3Failure;
    return lt_store(l, d);
}

Q3_LIGHT_FIELD(Q3SpotLight, CastShadowsState, kQ3LightTypeSpot, TQ3Boolean, castsShadows)
Q3_LIGHT_FIELD(Q3SpotLight, Attenuation, kQ3LightTypeSpot, TQ3AttenuationType, attenuation)
Q3_LIGHT_FIELD(Q3SpotLight, Location, kQ3LightTypeSpot, TQ3Point3D, location)
Q3_LIGHT_FIELD(Q3SpotLight, Direction, kQ3LightTypeSpot, TQ3Vector3D, direction)
Q3_LIGHT_FIELD(Q3SpotLight, HotAngle, kQ3LightTypeSpot, float, hotAngle)
Q3_LIGHT_FIELD(Q3SpotLight, OuterAngle, kQ3LightTypeSpot, float, outerAngle)
Q3_LIGHT_FIELD(Q3SpotLight, FallOff, kQ3LightTypeSpot, TQ3FallOffType, fallOff)

// Each setter checks the whole record as it would stand afterwards.
#define Q3_SPOT_SET(Name, CType, Assign)                                 \
    TQ3Status Q3SpotLight_Set##Name(TQ3LightObject light, CType value) { \
        Q3Light *l = lt_get(light, kQ3LightTypeSpot);                    \
        if (!l)                                                          \
            return kQ3Failure;                                           \
        TQ3SpotLightData d = l->d;                                       \
        Assign;                                                          \
        if (!lt_spot_ok(d) || !lt_direction(d.direction, d.direction))   \
            return kQ3Failure;                                           \
        return lt_store(l, d);                                           \
    }

Q3_SPOT_SET(CastShadowsState, TQ3Boolean, d.castsShadows = value)
Q3_SPOT_SET(Attenuation, TQ3AttenuationType, d.attenuation = value)
Q3_SPOT_SET(HotAngle, float, d.hotAngle = value)
Q3_SPOT_SET(OuterAngle, float, d.outerAngle = value)
Q3_SPOT_SET(FallOff, TQ3FallOffType, d.fallOff = value)

Q3_LIGHT_SET_FROM(Q3SpotLight, Location, kQ3LightTypeSpot, TQ3Point3D, location)

TQ3Status Q3SpotLight_SetDirection(TQ3LightObject light, const TQ3Vector3D *direction) {
    // This goes round lt_spot_ok, which the angle setters run, since a new direction cannot affect
    // the angles or the enumerated fields.
    return lt_set_direction(light, kQ3LightTypeSpot, direction);
}

} // extern "C"
