/*
 * Owns the models in a list indexed from 1 and gives the scene access to them. Creation takes an
 * id from the scene manager, wraps the content in a model and appends it. Drawing submits the
 * styles and then the models, and picking leads from an id back to its model.
 */
#include "framework/VCModelManager.h"

#include "framework/VCModel.h"
#include "framework/VCSceneManager.h"

VCModelManager::VCModelManager(VCSceneManager* sceneManager) : fSceneManager(sceneManager) {
    fSubdivision.SetData({kQ3SubdivisionMethodWorldSpace, 0.1f, 0.0f});
}

VCModelManager::~VCModelManager() = default;

void VCModelManager::SubmitWithStyles(DViewerObject& viewer) {
    // Styles affect what is submitted after them, so they must come before the models.
    fFill.Submit(&viewer);
    fSubdivision.Submit(&viewer);
    SubmitModels(viewer);
}

VCModel* VCModelManager::NewModelFromGroup(const DObject& group) {
    const std::uint32_t id = fSceneManager->NextObjectId();
    // Id 0 means none are left, and no model is made.
    return id == 0 ? nullptr : AppendModel(new VCModel(group, id));
}

VCModel* VCModelManager::NewModel(const DObject& content) {
    const std::uint32_t id = fSceneManager->NextObjectId();
    return id == 0 ? nullptr : AppendModel(new VCModel(content, id));
}

VCModel* VCModelManager::AppendModel(VCModel* model) {
    fModels.Append(model);
    return model;
}

void VCModelManager::DeleteAllModels() {
    fModels.DeleteAll();
}

void VCModelManager::DeleteModel(VCModel* model) {
    KListEntry* entry = model;
    if (entry == nullptr || fModels.IndexOf(&entry) == 0) return;
    // The entry leaves the list before the delete, so the list does not point at freed memory.
    fModels.Remove(entry);
    delete model;
}

void VCModelManager::SubmitModels(DViewerObject& viewer) {
    for (std::uint32_t i = fModels.GetCount(); i >= 1; --i) GetModel(i)->SubmitToViewer(viewer);
}

VCModel* VCModelManager::GetModel(std::uint32_t index) const {
    return static_cast<VCModel*>(fModels.GetAt(index));
}

VCModel* VCModelManager::ModelWithId(std::uint32_t id) const {
    // The mask drops the high byte before comparing: pick id 0x02000005 looks for object id 5.
    const std::uint32_t objectId = id & VC3DObject::kMaxObjectId;
    for (std::uint32_t i = 1; i <= fModels.GetCount(); ++i) {
        VCModel* model = GetModel(i);
        if (model->GetObjectId() == objectId) return model;
    }
    return nullptr;
}

VCModel* VCModelManager::FindModelById(std::uint32_t id) const {
    VCModel* model = ModelWithId(id);
    // The unmasked id is recorded, so the high byte is still there for later use. Callers that
    // must not disturb it use ModelWithId.
    if (model != nullptr) model->SetPickedId(id);
    return model;
}

TQ3FillStyle VCModelManager::GetFillStyle() const {
    // Filled is the answer if the style object writes nothing.
    TQ3FillStyle style = kQ3FillStyleFilled;
    fFill.Get(style);
    return style;
}

TQ3SubdivisionStyleData VCModelManager::GetSubdivision() const {
    TQ3SubdivisionStyleData data{};
    fSubdivision.GetData(data);
    return data;
}
