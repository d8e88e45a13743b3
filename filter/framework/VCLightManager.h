// VCLightManager: the scene's point lights and its ambient light. Lights are
// added into a view: each takes the next object id, the view's current view
// transform and a place in the view's light group. The manager listens to the
// view's adorner and hands every light the new view transform on message
// 20003, so the lights stay where their widgets are drawn.
#pragma once

#include <cstdint>

#include "framework/DLightObject.h"
#include "framework/K3DSystem.h"
#include "framework/KList.h"
#include "framework/WBroadcaster.h"

class DViewerObject;
class K3DView;
class VCLight;
class VCSceneManager;

class VCLightManager : public KListener, public KLightReach {
public:
    static constexpr float kDefaultAmbientBrightness = 0.2f;

    explicit VCLightManager(VCSceneManager* sceneManager);
    ~VCLightManager() override;

    // 20003 (parameter: the adorner's combined matrix): every light takes
    // the matrix as its view transform. Other codes: nothing.
    void ListenToMessage(std::uint32_t message, void* parameter) override;
    // A new point light in the view (its view transform, its light group,
    // its bounds); null when the scene has run out of ids.
    virtual VCLight* AddLight(K3DView* view);

    // The view's light group holds the ambient light alone afterwards; the
    // manager listens to the view's adorner, when the view has one.
    void AttachToView(K3DView* view);
    // Every light's widget, last first.
    void SubmitLights(DViewerObject& viewer);
    // The light whose id is exactly id, or null.
    VCLight* FindLightById(std::uint32_t id) const;
    // Takes the light out of the list and out of the current view's light
    // group (when there is a current view holding it), then deletes it;
    // nothing for a light the manager does not hold.
    virtual void DeleteLight(VCLight* light);
    void DeleteAllLights();
    std::uint32_t GetLightCount() const { return fLights.GetCount(); }
    // Light 1 to GetLightCount (null outside).
    VCLight* GetLight(std::uint32_t index) const;
    void ForEachLightBackward(KListFunctoid& functoid, KListArgument argument) const;

    void SetAmbientBrightness(float brightness);
    float GetAmbientBrightness() const { return fAmbientBrightness; }
    // 16-bit channels; the light takes channel / 65535.
    void SetAmbientColor(std::uint16_t r, std::uint16_t g, std::uint16_t b);
    // Floats 0 to 1; the channels are stored as value x 65535, truncated.
    void SetAmbientColorF(float r, float g, float b);
    void GetAmbientColor(std::uint16_t& r, std::uint16_t& g, std::uint16_t& b) const;
    DAmbientLight& GetAmbientLight() { return fAmbient; }

    // The largest distance from the point to a light's position; 0 without
    // lights.
    float MaxLightDistance(const KVector3D& point) override;

protected:
    VCSceneManager* GetSceneManager() const { return fSceneManager; }

private:
    DAmbientLight fAmbient{kDefaultAmbientBrightness};
    KList fLights;
    VCSceneManager* fSceneManager;
    float fAmbientBrightness = kDefaultAmbientBrightness;
    std::uint16_t fAmbientColor[3] = {0, 0, 0};
};
