/*
 * Builds and tears down the objects behind the main window and carries out actions on them. The
 * constructor makes the view before the renderer chooser, which is handed that view, and the
 * destructor lets go of the chooser first. Drawing from here goes through Redraw, which one flag
 * can suspend, while RenderPass borrows the scene's visibility switches for a single pass and then
 * puts them back. The ranges of the path parameters come from a table addressed with numbers that
 * start at 1.
 */
#include "app/window/VKestrelDocument.h"

#include "app/persist/VKestrelWorkspace.h"
#include "app/scene/VKestrelSceneManager.h"
#include "app/scene/VKestrelView.h"
#include "framework/K3DSelection.h"
#include "framework/QRenderer.h"
#include "framework/WList.h"
#include "model/fonts/FontList.h"

namespace {

struct ParameterRange {
    float minimum[2];
    float maximum[2];
};

// Path kinds 1 to 8 in the order of the path menu: Line, Ellipse, Wave,
// Decaying Wave, Bump, Helix, Spherical Helix, Vortex. The Bump's second
// parameter falls as its field rises.
constexpr ParameterRange kPathRanges[8] = {
    {{0.0f, 0.0f}, {0.0f, 0.0f}},   {{0.0f, 0.0f}, {10.0f, 10.0f}}, {{0.0f, 0.0f}, {10.0f, 10.0f}},
    {{0.0f, 1.0f}, {4.0f, 10.0f}},  {{0.0f, 0.2f}, {10.0f, 0.01f}}, {{0.0f, 0.0f}, {5.0f, 10.0f}},
    {{1.0f, 1.0f}, {10.0f, 10.0f}}, {{0.1f, 0.02f}, {0.5f, 0.2f}},
};

} // namespace

VKestrelDocument::VKestrelDocument(HWND window) {
    // Members made so far are released by their owners if a later step
    // throws; the listener part goes with the object.
    fWorkspace = std::make_unique<VKestrelWorkspace>(true);
    fView = std::make_unique<VKestrelView>(window);
    fRenderer = std::make_unique<QRenderer>(fView.get());
    fRendererNames = std::make_unique<WList>(static_cast<std::uint32_t>(sizeof(char*)));
    try {
        fRenderer->FillRendererMenu(fRendererNames.get());
        fRedrawSuspended = 0;
        fLightIconSize = 3.0f;
        fShowToolTips = 1;
        if (VKestrelSceneManager* scene = fView->GetKestrelScene())
            scene->ScaleScene(fLightIconSize);
        fView->AddListener(this);
        std::uint32_t defaultFont = 0;
        BuildFontList(&defaultFont);
        fDefaultFontIndex = static_cast<std::int32_t>(defaultFont);
        fCurrentTool = 12;
        fView->SelectTool(static_cast<std::int16_t>(fCurrentTool));
        fRenderer->SetRendererForQuality(nullptr, QRenderer::kInteractiveQuality);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, and the list holds
        // bare char pointers, so the names have to be freed here.
        FreeRendererNames();
        throw;
    }
}

VKestrelDocument::~VKestrelDocument() {
    FreeFontList();
    FreeRendererNames();
    fWorkspace.reset();
    fRendererNames.reset();
    fRenderer.reset();
    fView.reset();
}

void VKestrelDocument::FreeRendererNames() {
    if (!fRendererNames) return;
    for (std::uint32_t i = 1; i <= fRendererNames->GetCount(); ++i) {
        char* name = nullptr;
        if (fRendererNames->GetItem(i, &name)) delete[] name;
    }
    fRendererNames->RemoveItems(fRendererNames->GetCount(), 1);
}

void VKestrelDocument::HidePreview(bool redraw) {
    // With no preview showing this returns without drawing, even if redraw is true. Callers that
    // need a redraw in either case pass false and call Redraw themselves.
    if (!fView || !fView->IsPreviewShown()) return;
    fView->SetPreviewShown(false);
    if (redraw) Redraw();
}

void VKestrelDocument::Redraw() {
    if (fRedrawSuspended || !fView) return;
    fView->Refresh(false);
}

void VKestrelDocument::DeleteSelection() {
    fView->DeleteSelection();
}

void VKestrelDocument::DeleteLights() {
    // The drag and the selection are let go first, so that neither still refers to a light when
    // the lights are deleted.
    fView->EndDrag();
    if (K3DSelection* selection = fView->GetSelection()) selection->Clear();
    if (VCSceneManager* scene = fView->GetVCSceneManager()) scene->DeleteAllLights();
}

void VKestrelDocument::RenderPass(bool preview) {
    VKestrelSceneManager* scene = fView->GetKestrelScene();
    const bool lights = scene->GetSubmitLights();
    const bool floor = scene->GetShowFloor();
    const bool models = scene->GetSubmitModels();
    scene->SetSubmitLights(false);
    scene->SetShowFloor(false);
    scene->SetSubmitModels(true);
    scene->ShowWidgets(false);
    // Cleared before the pass, so that one that throws does not leave the answer of an earlier
    // pass behind.
    fRenderInterrupted = false;
    try {
        fRenderer->ApplyToView(preview);
        fRenderInterrupted = fView->WasLastDrawCancelled();
    } catch (...) {
        scene->ShowWidgets(true);
        scene->SetSubmitLights(lights);
        scene->SetShowFloor(floor);
        scene->SetSubmitModels(models);
        throw;
    }
    // The widgets have no saved state, unlike the three switches below: they are shown after the
    // pass whatever they were before. The catch block repeats these four calls, so a switch added
    // to one place belongs in both.
    scene->ShowWidgets(true);
    scene->SetSubmitLights(lights);
    scene->SetShowFloor(floor);
    scene->SetSubmitModels(models);
}

void VKestrelDocument::GetPathParameterRange(int kind, int which, float& minimum, float& maximum) {
    if (kind < 1 || kind > 8 || which < 1 || which > 2) return;
    minimum = kPathRanges[kind - 1].minimum[which - 1];
    maximum = kPathRanges[kind - 1].maximum[which - 1];
}

float VKestrelDocument::PercentToRange(float value, float minimum, float maximum) {
    // A falling range works as well: 50 in the range 0.2 to 0.01 gives 0.5 * -0.19 + 0.2 = 0.105.
    // Nothing is clamped, so 200 in the range 0 to 10 gives 20.
    return value / 100.0f * (maximum - minimum) + minimum;
}
