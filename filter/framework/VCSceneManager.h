// VCSceneManager: the root of the editable scene. It owns the models, the
// lights, the ambient light and the selection, hands out the object ids that
// double as pick ids, submits the scene, resolves a pick hit to an object or
// to a handle of a selected object, deletes objects and adds lights on
// command. The application's scene manager derives from it.
//
// Identifier scheme (32-bit; the same values are the 3D system's pick ids):
//
//   1 to 0xFFFFFF          a model or a light (the counter; never reused)
//   h = id | 0x80000000    the selection entry of that object (handle id)
//   h + (i << 24)          handle i of its widget (scale corner, rotate handle)
//   h + (k << 28)          part k of its widget (rotate ring, box outline)
//
// Ids from 0x1000000 up are handles and match an entry by their low 24 bits;
// a model matches by the low 24 bits too, a light only by the whole id. The
// counter stops at 0xFFFFFF: past it an object id would collide with the
// handle bits, so NextObjectId answers 0 and no further object is made.
#pragma once

#include <cstdint>

#include "framework/K3DSceneManager.h"
#include "framework/VCLightManager.h"
#include "framework/VCModelManager.h"
#include "framework/VCSelection.h"

class DHitData;
class K3DObject;
class K3DSelectedObject;
class VCLight;

// The record of command kCommandAddLight: in the view, out the new light
// (null when none was added).
struct VCAddLightRecord {
    K3DView* view = nullptr;
    VCLight* light = nullptr;
};

class VCSceneManager : public K3DSceneManager, public VCModelManager, public VCLightManager {
public:
    // Adds a light to a view; the parameter is a VCAddLightRecord.
    static constexpr std::uint32_t kCommandAddLight = 100001;

    VCSceneManager();
    ~VCSceneManager() override;

    // The lights (when submitted), then the model styles and models (when
    // submitted).
    virtual void Submit(DViewerObject& viewer);
    // Removes a light or a model from the scene and deletes it; anything
    // else is ignored.
    virtual void DeleteObject(K3DObject* object);
    // Whether the selection may delete the object: always here.
    virtual bool CanDelete(K3DObject* object);

    K3DSelection* GetSelection() override { return &fSelection; }
    VCSelection& GetSceneSelection() { return fSelection; }
    // kCommandAddLight through AddLight (so a subclass's limit applies);
    // anything else up the command chain.
    bool DoCommand(std::uint32_t command, void* parameter) override;
    // Clears the selection first.
    void DeleteAllModels() override;
    // Each takes the object's entry out of the selection first, so no entry
    // is left standing for a deleted object.
    void DeleteModel(VCModel* model) override;
    void DeleteLight(VCLight* light) override;

    // The next object id (first 1); 0 once the ids are used up.
    std::uint32_t NextObjectId();
    std::uint32_t GetLastObjectId() const { return fLastId; }

    void SetSubmitLights(bool submit) { fSubmitLights = submit; }
    bool GetSubmitLights() const { return fSubmitLights; }
    void SetSubmitModels(bool submit) { fSubmitModels = submit; }
    bool GetSubmitModels() const { return fSubmitModels; }

    // The hit's pick id as a selection handle, else as a model, else as a
    // light; true when something was found. object and entry are written
    // only when found.
    bool FindPicked(const DHitData& hit, K3DObject*& object, K3DSelectedObject*& entry);
    // The selection entry of an object (recording its handle id as the picked
    // id), or null when the object is not selected or has no scene id.
    K3DSelectedObject* FindSelectionEntry(K3DObject* object);
    // Message 20003 of the view's adorner refreshes the widgets.
    void AttachSelectionToView(K3DView* view);
    void DeleteSelection() { fSelection.DeleteSelected(*this); }
    void ShowWidgets(bool visible) { fSelection.ShowWidgets(visible); }

private:
    VCSelection fSelection;
    std::uint32_t fLastId = 0;
    bool fSubmitLights = true;
    bool fSubmitModels = true;
};
