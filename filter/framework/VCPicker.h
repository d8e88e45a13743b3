// VCPicker: the scene's picker. Every hit's pick id is resolved through the
// scene manager of the view being picked in: a handle of a selected object
// (its entry, with the handle's id recorded), else the model, else the light
// with that id.
//
// When the nearest hit is a handle of a selected object, that entry is
// chosen, never a model or light under it: the user grabbed the handle.
// Other handles (a curve model's control points) let the picking loop choose
// the scene object behind them; when that object is a curve model, the
// nearest hit's id (its control point) is handed to it.
//
// A curve model's control-point markers are drawn over everything else while
// they are shown: a press on one takes that model and names its point,
// whatever lies nearer under the press (the letters the path carries, say).
#pragma once

#include "framework/K3DPicker.h"

#include <cstdint>

class VCSceneManager;

class VCPicker : public K3DPicker {
public:
    // Also takes the scene manager of the viewer's view; a viewer that is
    // not a scene view leaves none, and then no hit is accepted.
    void SetViewer(DExtViewer* viewer) override;
    // Clears the chosen object and entry, then picks.
    void Pick(const WPoint* points) override;
    void HitChosen(DHitData& hit) override;
    void BeginHits() override;
    bool AcceptHit(DHitData& hit) override;

    K3DObject* GetPickedObject() override { return fPickedObject; }
    K3DSelectedObject* GetPickedSelection() override { return fPickedSelection; }
    K3DSelectedObject* FindSelectedObject(K3DObject* object) override;

    VCSceneManager* GetSceneManager() const { return fSceneManager; }

private:
    VCSceneManager* fSceneManager = nullptr;
    K3DObject* fPickedObject = nullptr;
    K3DSelectedObject* fPickedSelection = nullptr;
    // The nearest hit of the running pick is a selected object's handle.
    bool fNearestIsEntryHandle = false;
    // The nearest control-point marker hit of the running pick (its id,
    // 0 for none) and the model that shows it.
    std::uint32_t fMarkerHitId = 0;
    K3DObject* fMarkerModel = nullptr;
};
