// DLightObject and the light kinds: each wrapper owns one 3D system light and
// keeps a copy of its data beside it, changing both together. The scene's
// point lights and ambient light and a view's default lighting are made from
// them; a group that received a light keeps it after the wrapper is gone.
//
// Defaults: on, brightness 1, white. Brightness and colour changes are not
// checked; a refused location, direction, angle or fall-off throws 'q3Fl'.
#pragma once

#include "framework/DObject.h"
#include "framework/KVector3D.h"

class DLightObject : public DShapeObject {
public:
    ~DLightObject() override;
    TQ3Object GetQ3Object() const override { return fLight; }

    // Nothing for a light without a place or direction.
    virtual void SetLocation(const KVector3D& p);
    virtual void SetDirection(const KVector3D& d);

    void SetBrightness(float brightness);
    void SetColor(float r, float g, float b);
    // The stored colour.
    void GetColor(float* r, float* g, float* b) const;
    const TQ3LightData& GetLightData() const { return fLightData; }

protected:
    DLightObject();
    // Takes over a light just made; null throws 'nilP'.
    void Adopt(TQ3LightObject made);

    TQ3LightData fLightData;
    TQ3LightObject fLight = nullptr;
};

// The location of the point light of a view's default lighting.
inline const KVector3D kDefaultPointLightLocation(-10.0f, 0.0f, 10.0f, 1.0f);

// Casts shadows, no attenuation, at the location's x, y, z (w is not used).
class DPointLight : public DLightObject {
public:
    explicit DPointLight(const KVector3D& location);
    void SetLocation(const KVector3D& p) override;

private:
    TQ3PointLightData fPointData;
};

// No shadows; the direction's x, y, z, or (10, 0, 10) without one.
class DDirectionalLight : public DLightObject {
public:
    DDirectionalLight(const KVector3D* direction, float brightness);

private:
    TQ3DirectionalLightData fDirectionalData;
};

class DAmbientLight : public DLightObject {
public:
    explicit DAmbientLight(float brightness);
};

// No shadows or attenuation, at (-10, 0, 10) towards +Z, hot and outer angle
// pi/2 (half-angles, radians), no fall-off.
class DSpotLight : public DLightObject {
public:
    DSpotLight();
    void SetLocation(const KVector3D& p) override;
    void SetDirection(const KVector3D& d) override;
    // Cone angles as full angles: the light takes |angle / 2|.
    void SetHotAngle(float angle);
    void SetOuterAngle(float angle);
    void SetFallOff(TQ3FallOffType fallOff);

private:
    TQ3SpotLightData fSpotData;
};
