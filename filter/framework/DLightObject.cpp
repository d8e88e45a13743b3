/*
 * Each constructor here fills a library data record, makes the light from it and hands the
 * reference to Adopt, while the base destructor disposes of it. Setters write the kept record
 * first and then pass the same value to the light. fLightData is shared by the kinds: it must hold
 * its final brightness before a constructor copies it into the larger record of its kind.
 */
#include "framework/DLightObject.h"

#include <cmath>

DLightObject::DLightObject() : fLightData{kQ3True, 1.0f, {1.0f, 1.0f, 1.0f}} {}

DLightObject::~DLightObject() {
    // fLight is still null when Adopt threw inside a derived constructor, because the finished
    // base is destroyed all the same.
    if (fLight != nullptr) Q3Object_Dispose(fLight);
}

void DLightObject::Adopt(TQ3LightObject made) {
    CheckNil(made);
    fLight = made;
}

// These do nothing so that a caller can place any light through the base; an ambient light
// inherits both.
void DLightObject::SetLocation(const KVector3D&) {}

void DLightObject::SetDirection(const KVector3D&) {}

void DLightObject::SetBrightness(float brightness) {
    fLightData.brightness = brightness;
    Q3Light_SetBrightness(fLight, brightness);
}

void DLightObject::SetColor(float r, float g, float b) {
    fLightData.color = {r, g, b};
    Q3Light_SetColor(fLight, &fLightData.color);
}

void DLightObject::GetColor(float* r, float* g, float* b) const {
    *r = fLightData.color.r;
    *g = fLightData.color.g;
    *b = fLightData.color.b;
}

DPointLight::DPointLight(const KVector3D& location) {
    fPointData = {
        fLightData, kQ3True, kQ3AttenuationTypeNone, {location.x, location.y, location.z}};
    Adopt(Q3PointLight_New(&fPointData));
}

void DPointLight::SetLocation(const KVector3D& p) {
    fPointData.location = {p.x, p.y, p.z};
    CheckStatus(Q3PointLight_SetLocation(fLight, &fPointData.location));
}

DDirectionalLight::DDirectionalLight(const KVector3D* direction, float brightness) {
    // Set before the record below is built, since that record takes a copy of fLightData.
    fLightData.brightness = brightness;
    const TQ3Vector3D towards = direction != nullptr
                                    ? TQ3Vector3D{direction->x, direction->y, direction->z}
                                    : TQ3Vector3D{10.0f, 0.0f, 10.0f};
    fDirectionalData = {fLightData, kQ3False, towards};
    Adopt(Q3DirectionalLight_New(&fDirectionalData));
}

DAmbientLight::DAmbientLight(float brightness) {
    fLightData.brightness = brightness;
    Adopt(Q3AmbientLight_New(&fLightData));
}

DSpotLight::DSpotLight() {
    const float right = 3.1415927f / 2.0f;
    fSpotData = {
        fLightData, kQ3False, kQ3AttenuationTypeNone, {-10.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 1.0f},
        right,      right,    kQ3FallOffTypeNone};
    Adopt(Q3SpotLight_New(&fSpotData));
}

void DSpotLight::SetLocation(const KVector3D& p) {
    fSpotData.location = {p.x, p.y, p.z};
    CheckStatus(Q3SpotLight_SetLocation(fLight, &fSpotData.location));
}

void DSpotLight::SetDirection(const KVector3D& d) {
    fSpotData.direction = {d.x, d.y, d.z};
    CheckStatus(Q3SpotLight_SetDirection(fLight, &fSpotData.direction));
}

void DSpotLight::SetHotAngle(float angle) {
    // Halved because the library measures from the cone's axis to its edge, and made positive so
    // the sign of the input does not matter: -1.0 is stored as 0.5.
    fSpotData.hotAngle = std::fabs(angle / 2.0f);
    CheckStatus(Q3SpotLight_SetHotAngle(fLight, fSpotData.hotAngle));
}

void DSpotLight::SetOuterAngle(float angle) {
    fSpotData.outerAngle = std::fabs(angle / 2.0f);
    CheckStatus(Q3SpotLight_SetOuterAngle(fLight, fSpotData.outerAngle));
}

void DSpotLight::SetFallOff(TQ3FallOffType fallOff) {
    fSpotData.fallOff = fallOff;
    CheckStatus(Q3SpotLight_SetFallOff(fLight, fallOff));
}
