/*
 * Builds the tools and the scene on the first ResetView, then submits the scene to the view's
 * viewer and passes tool choices to the tool handler. CreateTools fills the table through
 * SetToolAt, so its ownership rules hold there too. The scene manager stays null until Initialise
 * runs, and until then drawing submits nothing.
 */
#include "framework/VC3DView.h"

#include "framework/DViewerObject.h"
#include "framework/K3DObjectManipulators.h"
#include "framework/K3DPicker.h"
#include "framework/K3DSystem.h"
#include "framework/K3DViewMatrix.h"
#include "framework/K3DTranslateManipulator.h"
#include "framework/KViewManipulators.h"
#include "framework/VCSceneManager.h"

VC3DView::VC3DView(HWND window)
    : K3DBackView(window), K3DViewAdorner(this), KToolHandler(this), VCHasSelection(this) {}

VC3DView::~VC3DView() {
    // The system's loops forget this view, so nothing reaches it afterwards.
    if (K3DSystem* system = K3DSystem::GetInstance()) {
        // The qualified name calls the DSubmitLoop version of SetViewer directly, past any
        // override in a derived class.
        if (system->GetViewMatrix()->GetExtViewer() == this)
            system->GetViewMatrix()->DSubmitLoop::SetViewer(nullptr);
        if (system->GetPicker()->GetExtViewer() == this) system->GetPicker()->SetViewer(nullptr);
    }
    delete fSceneManager;
    fSceneManager = nullptr;
    for (KTool*& tool : fTools) {
        delete tool;
        tool = nullptr;
    }
}

K3DSceneManager* VC3DView::GetSceneManager() {
    return fSceneManager;
}

void VC3DView::SubmitContent() {
    if (fSceneManager != nullptr && GetViewer() != nullptr) fSceneManager->Submit(*GetViewer());
}

VCSceneManager* VC3DView::NewSceneManager() {
    return new VCSceneManager();
}

void VC3DView::CreateTools() {
    SetToolAt(0, new KTool(new KOrbitViewManipulator(), nullptr));
    SetToolAt(1, new KTool(new KPanViewManipulator(), nullptr));
    SetToolAt(4, new KTool(new K3DScaleManipulator(), nullptr));
    SetToolAt(2, new KTool(new KRollViewManipulator(), nullptr));
    SetToolAt(3, new KTool(new KTruckViewManipulator(), nullptr));
    SetToolAt(5, new KTool(new K3DRotateManipulator(), nullptr));
    SetToolAt(6, new KTool(new K3DTruckManipulator(), nullptr));
    SetToolAt(7, new KTool(new K3DLightManipulator(), nullptr));
    SetToolAt(8, new KTool(new K3DTranslateOnlyConstrainManipulator(), nullptr));
    SetToolAt(9, new KTool(new K3DScaleOnlyManipulator(), nullptr));
    SetToolAt(11, new KTool(new K3DRotateOnlyManipulator(), nullptr));
}

void VC3DView::Initialise() {
    // NewSceneManager is virtual: a derived view's override is reached only once that view's
    // constructor has begun, so this cannot move into the VC3DView constructor.
    fSceneManager = NewSceneManager();
    SetUp();
    fSceneManager->AttachSelectionToView(this);
    if (UsesSceneLights()) fSceneManager->AttachToView(this);
}

void VC3DView::ResetView() {
    // The scene, the 3D set-up and the tools are made once: the scene's
    // models and lights live as long as the view, and its owner holds them.
    if (fSceneManager != nullptr) return;
    CreateTools();
    Initialise();
    // Tool 0 can be chosen only after CreateTools has filled the table.
    SetTool(fTools[0]);
    ApplyTransform(kScale, kConcatenate, KVector3D(kInitialScale, kInitialScale, kInitialScale),
                   true);
}

bool VC3DView::SelectTool(std::int16_t index) {
    if (index < 0 || index >= kToolCount) return false;
    // An empty slot counts as a valid index. Slot 10 is empty in the framework's set, so
    // SelectTool(10) hands the handler null, the same call SetToolAt uses to clear the active
    // tool.
    return SetTool(fTools[index]);
}

void VC3DView::SetToolAt(std::int16_t index, KTool* tool) {
    if (index < 0 || index >= kToolCount) {
        delete tool;
        return;
    }
    // Storing a tool in its own slot must stop here, or the delete below would free the tool about
    // to be kept.
    if (fTools[index] == tool) return;
    // The handler has to let go of the old tool before it is deleted, or it would keep a dangling
    // pointer. The null test covers an empty slot with no active tool, where both pointers are
    // null and compare equal.
    if (GetTool() == fTools[index] && fTools[index] != nullptr && !SetTool(nullptr)) {
        delete tool; // the active tool refused to go: it stays
        return;
    }
    delete fTools[index];
    fTools[index] = tool;
}

KTool* VC3DView::GetToolAt(std::int16_t index) const {
    return index >= 0 && index < kToolCount ? fTools[index] : nullptr;
}

void VC3DView::DeleteSelection() {
    // The drag ends while the selected objects still exist.
    EndDrag();
    if (fSceneManager != nullptr) fSceneManager->DeleteSelection();
}

TQ3ViewObject VC3DView::GetQ3View() const {
    return fViewer != nullptr ? fViewer->GetQ3Object() : nullptr;
}
