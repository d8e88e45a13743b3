// The workspace records and the live window: ApplyWorkspace pushes every
// record into the view, the scene, the window's fields and the dialog's
// controls; StoreWorkspace reads them back into a fresh workspace and saves
// it. Redrawing is suspended while a workspace is applied.
//
// The view combo, the intensity and transparency fields and the path combo
// are applied through their own handlers, as if the user had chosen them.
// Custom textures and custom paths travel with the workspace: restored
// paths join the path combo and the view's list, and every path of the view
// goes back into the workspace when it is stored.
#include "app/window/VKestrelWindow_Win.h"

#include "app/persist/VKestrelWorkspace.h"
#include "app/resources/ResourceIds.h"
#include "app/scene/VKestrelModel.h"
#include "app/scene/VKestrelSceneManager.h"
#include "app/scene/VKestrelView.h"
#include "app/window/ControlSetup.h"
#include "app/window/CustomPathsAlerts.h"
#include "app/window/DialogControls.h"
#include "framework/DAngleAspectCamera.h"
#include "framework/KList.h"
#include "framework/VCLight.h"
#include "model/fonts/FontList.h"
#include "model/pathedit/VCustomPathData.h"

#include <memory>

#include <cstring>
#include <string>

namespace {

constexpr int kHomeEntry = 0;
constexpr int kCustomViewEntry = 6;
constexpr int kStoredViewLimit = 7;
constexpr int kLastStandardSurface = 6;
constexpr int kStoredTextureSurface = 8;
constexpr int kAnalyticPathKinds = 8;
constexpr int kFirstCustomPathEntry = 9;
constexpr const char* kSeparatorLine = "------------------------------";
constexpr float kSmallestIconSize = 2.0f;
constexpr float kLargestIconSize = 4.0f;

// Stores each light it is given into the workspace: colour, then position.
class save_light_functoid : public KListFunctoid {
public:
    void operator()(KListEntry* entry, KListArgument argument) override {
        auto& workspace = *reinterpret_cast<VKestrelWorkspace*>(argument);
        const auto& light = *static_cast<VCLight*>(entry);
        workspace.SetLightColor(light);
        workspace.AddLightPosition(light);
    }
};

VColour16 Colour(const std::array<std::uint16_t, 3>& c) {
    return {c[0], c[1], c[2]};
}

std::array<std::uint16_t, 3> Channels(const VColour16& c) {
    return {c.red, c.green, c.blue};
}

std::uint32_t FontCount() {
    KList* fonts = GetFontList();
    return fonts != nullptr ? fonts->GetCount() : 0;
}

} // namespace

void VKestrelWindow_Win::ApplyWorkspace() {
    HWND dialog = GetDialog();
    VKestrelWorkspace& ws = *fWorkspace;
    VKestrelView& view = *fView;
    VKestrelSceneManager& scene = *view.GetKestrelScene();

    view.LeavePathEditing(true);
    fRedrawSuspended = 1;
    // What this run restores is shown as it was stored, not framed anew.
    view.HoldFraming(true);
    fFrameAtLayout = 0;
    fShowToolTips = ws.fApp.toolTips;

    const float iconSize = ws.fApp.lightIconSize;
    if (iconSize >= kSmallestIconSize && iconSize <= kLargestIconSize) {
        scene.ScaleScene(iconSize / fLightIconSize);
        fLightIconSize = iconSize;
    }

    const WorkspaceCamera& camera = ws.fCamera;
    const auto restoreLens = [&view, &camera] {
        if (DAngleAspectCamera* lens = view.GetCamera()) {
            if (camera.aspectRatio > 0.0f) lens->SetAspectRatio(camera.aspectRatio);
            if (camera.fieldOfView > 0.0f) lens->SetFieldOfView(camera.fieldOfView);
        }
    };
    if (camera.viewIndex == WorkspaceCamera::kNoView) {
        SetComboSelection(dialog, ctl::kViewCombo, kHomeEntry);
        OnViewChanged(dialog, ctl::kViewCombo);
        fFrameAtLayout = 1;
    } else if (camera.viewIndex >= 1 && camera.viewIndex <= kCustomViewEntry) {
        // A standard view nobody moved comes back as it was stored, framing
        // included, and stays the filter's: a new text or path frames it.
        SetComboSelection(dialog, ctl::kViewCombo, camera.viewIndex - 1);
        OnViewChanged(dialog, ctl::kViewCombo);
        fApplyingStandardView = 1;
        view.SetTransforms(&camera.scaleTransform, &camera.orbitTransform, &camera.panTransform);
        restoreLens();
        fApplyingStandardView = 0;
        view.AdoptFraming();
    } else {
        view.SetTransforms(&camera.scaleTransform, &camera.orbitTransform, &camera.panTransform);
        restoreLens();
        fViewSelection = kCustomViewEntry;
        SetComboSelection(dialog, ctl::kViewCombo, kCustomViewEntry);
    }

    // Fonts can disappear between runs: a stored index beyond the list
    // gives the default font.
    std::int32_t font = ws.fFont.index;
    if (font < 1 || static_cast<std::uint32_t>(font) > FontCount()) font = fDefaultFontIndex;
    SetComboSelection(dialog, ctl::kFontCombo, font - 1);
    if (font >= 1) view.SelectFontAndRebuild(static_cast<std::uint32_t>(font));

    if (ws.fRendering.renderer != -1)
        SetComboSelection(dialog, ctl::kRendererCombo, ws.fRendering.renderer - 1);
    OnRendererChanged(dialog, ctl::kRendererCombo);

    const WorkspaceLighting& lighting = ws.fLighting;
    SetItemInt(dialog, ctl::kIntensity, lighting.ambientIntensity);
    OnValueEdit(dialog, ctl::kIntensity, true);
    PaintColorSwatch(dialog, ctl::kAmbienceColor, Colour(lighting.ambientColor));
    scene.SetAmbientColor(lighting.ambientColor[0], lighting.ambientColor[1],
                          lighting.ambientColor[2]);

    scene.DeleteAllLights();
    for (int i = 0; i < lighting.count && i < WorkspaceLighting::kMaxLights; ++i) {
        // A scene that already holds its five lights adds none: skip.
        VCLight* light = scene.AddLight(&view);
        if (light == nullptr) continue;
        light->Translate(ws.GetLightPosition(i));
        const std::array<float, 3> colour = ws.GetLightColor(i);
        light->SetColor(colour[0], colour[1], colour[2]);
    }

    const WorkspaceText& text = ws.fText;
    PaintColorSwatch(dialog, ctl::kFacesColor, Colour(text.faceColor));
    view.SetFaceColor(text.faceColor[0], text.faceColor[1], text.faceColor[2]);
    PaintColorSwatch(dialog, ctl::kSidesColor, Colour(text.sideColor));
    view.SetSideColor(text.sideColor[0], text.sideColor[1], text.sideColor[2]);
    fKeptSideColour = Colour(text.sideColor);

    SetItemInt(dialog, ctl::kTransparency, text.transparency);
    OnValueEdit(dialog, ctl::kTransparency, true);

    const std::string shown(ws.GetText(),
                            strnlen(ws.GetText(), static_cast<std::size_t>(fMaxTextLength)));
    SetDlgItemTextA(dialog, ctl::kTextEdit, shown.c_str());

    SetButtonCheck(dialog, ctl::kLinkColors, ws.fApp.linkFlag ? BST_CHECKED : BST_UNCHECKED);
    OnLinkColors(dialog);

    for (std::int32_t i = 1; i <= ws.CustomTextureCount(); ++i) {
        std::uint16_t identifier = 0;
        char path[MAX_PATH + 1] = {};
        if (!ws.GetCustomTexture(i, identifier, path) || path[0] == '\0') continue;
        AddCustomTexture(dialog, ctl::kSurfaceCombo, path);
        LoadTexture(path);
    }

    SetComboSelection(dialog, ctl::kSurfaceCombo, text.surface - 1);
    OnSurfaceChanged(dialog, ctl::kSurfaceCombo);

    const WorkspaceTextAlignment& a = ws.fTextAlignment;
    view.SetSlide(a.slide, false, true);
    view.SetRevolve(a.revolve, false, true);
    view.SetRotate(a.rotate, false, true);
    view.SetTilt(a.tilt, false, true);
    view.SetWidth(a.width, false, true);
    view.SetHeight(a.height, false, true);
    view.SetSpacing(a.spacing, false, true);
    view.SetDepth(a.depth, true, true);

    // The stored custom paths join the path combo and the view's list.
    for (std::int32_t i = 1; i <= ws.CustomPathCount(); ++i) {
        const VCustomPathData* stored = ws.GetCustomPath(i);
        if (stored == nullptr) continue;
        const int n = static_cast<int>(view.GetCustomPathCount());
        if (n == 0)
            SendDlgItemMessageA(dialog, ctl::kPathCombo, CB_INSERTSTRING, kFirstCustomPathEntry,
                                reinterpret_cast<LPARAM>(kSeparatorLine));
        SendDlgItemMessageA(dialog, ctl::kPathCombo, CB_INSERTSTRING,
                            static_cast<WPARAM>(n + kFirstCustomPathEntry),
                            reinterpret_cast<LPARAM>(stored->name));
        fCustomPathNumber = n + 1;
        view.SaveCustomPath(static_cast<std::uint32_t>(fCustomPathNumber), nullptr, stored);
    }
    fPathParameters = ws.fAnalyticPrefs.parameters;
    // A stored choice that names no analytic kind or restored path is Line.
    const std::int32_t paths = ws.fPaths.index;
    const bool known =
        (paths >= 1 && paths <= kAnalyticPathKinds) ||
        (paths > kFirstCustomPathEntry &&
         paths <= kFirstCustomPathEntry + static_cast<std::int32_t>(view.GetCustomPathCount()));
    SetComboSelection(dialog, ctl::kPathCombo, known ? paths - 1 : 0);
    OnPathChanged(dialog, ctl::kPathCombo);
    ws.ClearCustomPaths();
    KeepTextValues();

    const WorkspaceSwitches& switches = ws.fSwitches;
    view.SetShowBackground(switches.backgroundImage != 0);
    view.SetShowText(switches.text != 0);
    view.SetShowPath(switches.path != 0);
    scene.SetSubmitLights(switches.lights != 0);
    scene.SetShowFloor(switches.grid != 0);
    fRedrawSuspended = 0;
    view.HoldFraming(false);
    AlertDamagedCustomPathsLoad(dialog, ws);
}

void VKestrelWindow_Win::StoreWorkspace() {
    if (!fView || fView->GetTextModel() == nullptr) return;
    HWND dialog = GetDialog();
    VKestrelView& view = *fView;
    VKestrelSceneManager& scene = *view.GetKestrelScene();
    // The new workspace's save merges from the custom paths file as the
    // loaded one read it.
    std::unique_ptr<VKestrelWorkspace> loaded = std::move(fWorkspace);
    fWorkspace = std::make_unique<VKestrelWorkspace>(false);
    VKestrelWorkspace& ws = *fWorkspace;
    if (loaded) ws.KeepCustomPathsBase(*loaded);

    ws.fApp.storedFlag = 1;
    ws.fApp.lightIconSize = fLightIconSize;
    ws.fApp.linkFlag = IsButtonChecked(dialog, ctl::kLinkColors) ? 1 : 0;
    ws.fApp.toolTips = fShowToolTips;

    const VKestrelModel& model = *view.GetTextModel();
    KVector3D translation, scale;
    KMatrix4x4 matrix;
    model.GetTranslation(translation);
    model.GetTranslationMatrix(matrix);
    model.GetScale(scale);
    ws.SetModelTranslation(translation);
    ws.SetModelMatrix(matrix);
    ws.SetModelScale(scale);

    WorkspaceCamera& camera = ws.fCamera;
    if (DAngleAspectCamera* lens = view.GetCamera()) {
        camera.aspectRatio = lens->GetAspectRatio();
        camera.fieldOfView = lens->GetFieldOfView();
        if (camera.aspectRatio > 1.0f) camera.fieldOfView *= camera.aspectRatio;
    }
    view.GetTransforms(camera.scaleTransform, camera.orbitTransform, camera.panTransform);
    const std::int32_t viewIndex = fViewSelection + 1;
    camera.viewIndex =
        viewIndex >= 1 && viewIndex <= kStoredViewLimit ? viewIndex : kStoredViewLimit;

    ws.ClearLights();
    save_light_functoid saveLight;
    scene.ForEachLightBackward(saveLight, reinterpret_cast<KListArgument>(&ws));
    ws.fLighting.ambientIntensity =
        static_cast<std::int16_t>(scene.GetAmbientBrightness() * 100.0f);
    VColour16 ambient{};
    scene.GetAmbientColor(ambient.red, ambient.green, ambient.blue);
    ws.fLighting.ambientColor = Channels(ambient);

    ws.fRendering.renderer =
        static_cast<std::int16_t>(GetComboSelection(dialog, ctl::kRendererCombo) + 1);

    WorkspaceText& text = ws.fText;
    text.faceColor = Channels(view.GetFaceColor());
    text.sideColor = Channels(fKeptSideColour);
    text.transparency = static_cast<std::int32_t>(100.0f - view.GetOpacity());
    std::string typed(static_cast<std::size_t>(fMaxTextLength) + 1, '\0');
    GetItemText(dialog, ctl::kTextEdit, typed.data(), fMaxTextLength + 1);
    ws.SetText(typed.c_str());

    ws.fPaths.index = GetComboSelection(dialog, ctl::kPathCombo) + 1;
    ws.fFont.index = GetComboSelection(dialog, ctl::kFontCombo) + 1;

    // The view answers the values as the dialog shows them (width and height
    // five times, spacing fifty times what the placement holds).
    WorkspaceTextAlignment& a = ws.fTextAlignment;
    a.slide = view.GetSlide();
    a.revolve = view.GetRevolve();
    a.rotate = view.GetRotate();
    a.tilt = view.GetTilt();
    a.width = view.GetWidth();
    a.height = view.GetHeight();
    a.spacing = view.GetSpacing();
    a.depth = view.GetDepth();

    WorkspaceSwitches& switches = ws.fSwitches;
    switches.backgroundImage = view.IsShowingBackground() ? 1 : 0;
    switches.text = view.GetShowText() ? 1 : 0;
    switches.path = view.GetShowPath() ? 1 : 0;
    switches.lights = scene.GetSubmitLights() ? 1 : 0;
    switches.grid = scene.GetShowFloor() ? 1 : 0;

    // The path being edited is stored under its name first, then every
    // custom path of the view goes into the workspace.
    StoreCurrentCustomPath(dialog, ctl::kPathCombo, fCustomPathNumber);
    for (std::uint32_t i = 1; i <= view.GetCustomPathCount(); ++i) {
        auto copy = std::make_unique<VCustomPathData>();
        if (view.CopyCustomPath(i, *copy)) ws.AddCustomPath(copy.release());
    }

    // A texture file chosen in this run is stored as the one custom
    // texture, its entry as surface 8.
    const std::int32_t selection = GetComboSelection(dialog, ctl::kSurfaceCombo);
    text.surface = selection + 1;
    if (selection > kLastStandardSurface) {
        const std::size_t file = static_cast<std::size_t>(selection - kLastStandardSurface - 1);
        if (file < fTextureFiles.size()) {
            ws.AddCustomTexture(0, fTextureFiles[file].c_str());
            text.surface = kStoredTextureSurface;
        } else {
            text.surface = 1;
        }
    } else if (text.surface < 1) {
        text.surface = 1;
    }

    ws.fAnalyticPrefs.parameters = fPathParameters;
    const bool saved = ws.Save();
    // A damaged custom paths file: where it was kept, or that the failure
    // to keep it stopped the save.
    if (ws.CustomPathsSaved())
        AlertDamagedCustomPathsSave(dialog, ws, true);
    else if (!saved && ws.SaveFailure().first == ws.CustomPathsFilePath())
        AlertDamagedCustomPathsSave(dialog, ws, false);
    if (!saved) AlertSettingsNotSaved(dialog, ws);
}

void VKestrelWindow_Win::SyncShowChecks(HWND dialog) {
    const std::uint8_t suspended = fRedrawSuspended;
    fRedrawSuspended = 1;
    VKestrelView& view = *fView;
    VKestrelSceneManager& scene = *view.GetKestrelScene();
    SetCheckBox(dialog, ctl::kShowPath, view.GetShowPath());
    SetCheckBox(dialog, ctl::kShowText, view.GetShowText());
    SetCheckBox(dialog, ctl::kShowImage, view.IsShowingBackground());
    SetCheckBox(dialog, ctl::kShowLights, scene.GetSubmitLights());
    SetCheckBox(dialog, ctl::kShowGrid, scene.GetShowFloor());
    OnTabChanged(dialog, ctl::kMainTabs);
    fRedrawSuspended = suspended;
}

void VKestrelWindow_Win::ResetToDefaults() {
    fWorkspace->SetDefaults();
    ApplyWorkspace();
    fView->FrameText();
    SyncShowChecks(GetDialog());
    HidePreview(false);
    Redraw();
}
