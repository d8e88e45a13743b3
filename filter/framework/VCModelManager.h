// VCModelManager: the scene's models. It gives each new model the next object
// id of the scene manager, submits the models behind the model styles (filled,
// subdivided in world space at 0.1), and finds a model from a pick id by the
// id's low 24 bits, recording the whole pick id in the model (the high byte
// names a point of a path model).
#pragma once

#include <cstdint>

#include "framework/DStyleObject.h"
#include "framework/KList.h"

class DObject;
class DViewerObject;
class VCModel;
class VCSceneManager;

class VCModelManager {
public:
    explicit VCModelManager(VCSceneManager* sceneManager);
    virtual ~VCModelManager();
    VCModelManager(const VCModelManager&) = delete;
    VCModelManager& operator=(const VCModelManager&) = delete;

    // The fill and subdivision styles (not the receive-shadows style), then
    // the models.
    virtual void SubmitWithStyles(DViewerObject& viewer);
    // A new model around the wrapper's object under the next object id,
    // appended to the list; null when the scene has run out of ids.
    virtual VCModel* NewModelFromGroup(const DObject& group);
    virtual VCModel* NewModel(const DObject& content);
    // Deletes every model, last first.
    virtual void DeleteAllModels();
    // Takes the model out of the list and deletes it; nothing for a model
    // the manager does not hold.
    virtual void DeleteModel(VCModel* model);
    // Every model's display group, last model first.
    virtual void SubmitModels(DViewerObject& viewer);

    // The first model whose id is id & 0xFFFFFF; it records id as its picked
    // id. Null when none.
    VCModel* FindModelById(std::uint32_t id) const;
    // The same model, its picked id left as it is.
    VCModel* ModelWithId(std::uint32_t id) const;
    std::uint32_t GetModelCount() const { return fModels.GetCount(); }
    // Model 1 to GetModelCount (null outside).
    VCModel* GetModel(std::uint32_t index) const;

    void SetFillStyle(TQ3FillStyle style) { fFill.Set(style); }
    TQ3FillStyle GetFillStyle() const;
    void SetSubdivision(const TQ3SubdivisionStyleData& data) { fSubdivision.SetData(data); }
    TQ3SubdivisionStyleData GetSubdivision() const;
    DReceiveShadowsStyle& GetReceiveShadowsStyle() { return fReceiveShadows; }

protected:
    // Appends a model a subclass made (under an id from NextObjectId).
    VCModel* AppendModel(VCModel* model);

private:
    DFillStyle fFill;
    DSubdivisionStyle fSubdivision;
    DReceiveShadowsStyle fReceiveShadows;
    KList fModels;
    VCSceneManager* fSceneManager;
};
