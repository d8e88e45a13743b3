// VKestrelSceneManager: the application's scene. Beside the framework's
// models and lights it keeps a floor grid drawn under the text, a scene
// scale that sizes the light markers (each light at scale / 10), the limit
// of five point lights, and the factories through which the view and the
// path tools put models into the scene (ids 1, 2, 3 ... across models and
// lights, in order of creation).
#pragma once

#include <cstdint>

#include "app/scene/VKestrelModel.h"
#include "framework/DGridObject.h"
#include "framework/FailureCodes.h"
#include "framework/VCSceneManager.h"

class DDisplayGroup;
class DNURBSCurveObject;
class VCBezierCurveModel;
class VCNURBSCurveModel;

class VKestrelSceneManager : public VCSceneManager {
public:
    static constexpr std::uint32_t kMaxLights = 5;
    static constexpr std::uint32_t kMessageResetTools = FourCharCode("rstV");

    VKestrelSceneManager();
    ~VKestrelSceneManager() override;

    // Asks the view's listeners to go back to the selection tool.
    virtual void ResetTools(K3DView* view);
    void Submit(DViewerObject& viewer) override;
    // No command applies to a model; anything else may take one.
    virtual bool IsCommandAllowed(K3DObject* object);
    // A model (the text, its path, a drawn path) is never deleted through
    // the selection: the view holds it. Anything else may be.
    bool CanDelete(K3DObject* object) override;
    // The alert of the five-light limit, owned by the active window.
    virtual void ReportLightLimit();

    // A new light scaled to the scene, or null (after the alert) when the
    // scene holds five already.
    VCLight* AddLight(K3DView* view) override;

    void SetShowFloor(bool show) { fShowFloor = show; }
    bool GetShowFloor() const { return fShowFloor; }
    DGridObject& GetFloor() { return fFloor; }
    float GetSceneScale() const { return fSceneScale; }
    // Factors not above 1.1920929e-7 are ignored.
    void ScaleScene(float factor);
    void SetSceneScaleFromSphere(const TQ3BoundingSphere& sphere);
    // The floor around the object's bounding box (nothing in the filter calls it).
    void FitFloorToObject(const K3DObject& object);

    VKestrelModel* NewModel(const DObject& content) override;
    VKestrelModel* NewModelFromGroup(const DObject& group) override;
    // Both take the object they are given (also when they answer null).
    VCNURBSCurveModel* NewNurbsCurveModel(DNURBSCurveObject* displayCurve);
    VCBezierCurveModel* NewBezierCurveModel(DDisplayGroup* pathGroup);
    // Takes the model out of the selection and the scene and deletes it.
    void RemoveModel(VCModel* model);

private:
    void RescaleLights();

    bool fShowFloor = true;
    DGridObject fFloor;
    float fSceneScale = 1.0f;
};
