/*
 * Turns the text, its path and its surface settings into the two models the scene shows. A text is
 * copied into fText, traced into glyph outlines and built into solid characters along the
 * placement's curve, while the curve itself is drawn into a second group. CreateText comes first,
 * since it makes the placement, the path model and the text model. Later changes store their value
 * and go through RebuildText, which does nothing while the path model, the placement or the built
 * text is absent. RebuildText also settles the camera when the path has a new revision.
 */
#include "app/scene/VKestrelView.h"

#include <cmath>
#include <cstring>

#include "app/scene/VKestrelSceneManager.h"
#include "framework/DAngleAspectCamera.h"
#include "framework/DBoundingCalc.h"
#include "framework/DTransformObject.h"
#include "framework/DTextureStorage.h"
#include "model/fonts/FontList.h"
#include "model/fonts/GlyphOutlines.h"
#include "win32/win_strings.h"
#include "model/fonts/TextOutlines.h"
#include "model/paths/AnalyticPaths.h"
#include "model/pathedit/VCBezierCurveModel.h"
#include "model/pathedit/VCNURBSCurveModel.h"
#include "model/text/VAlignedText.h"
#include "model/text/VCurveData.h"

namespace {

constexpr float kPathStart = -24.0f;
constexpr float kPathEnd = 24.0f;
constexpr float kPathStep = 24.0f;

} // namespace

// A null model answers false, because dynamic_cast of null is null. Callers then treat the curve
// as the view's own to delete.
bool VKestrelView::IsCurveModel(const VKestrelModel* model) {
    return dynamic_cast<const VCNURBSCurveModel*>(model) != nullptr ||
           dynamic_cast<const VCBezierCurveModel*>(model) != nullptr;
}

VKestrelView::VKestrelView(HWND window) : VC3DView(window) {
    ResetView();
}

VKestrelView::~VKestrelView() {
    if (fPlacement != nullptr) {
        // The path model must still exist here, since its type decides who owns the curve: a curve
        // model owns its own, and deleting that here as well would free it twice. That is why the
        // models leave the scene only further down.
        if (!IsCurveModel(fPathModel)) delete fPlacement->path;
        delete fPlacement;
    }
    FreeGlyphOutlines(fOutlines);
    VKestrelSceneManager* scene = GetKestrelScene();
    if (scene != nullptr) {
        if (fPathModel != nullptr) scene->RemoveModel(fPathModel);
        if (fTextModel != nullptr) scene->RemoveModel(fTextModel);
    }
    delete fAlignedText;
    delete fPathDrawing;
    fCustomPaths.DeleteAll();
    delete fTexture;
}

VCSceneManager* VKestrelView::NewSceneManager() {
    return new VKestrelSceneManager();
}

VKestrelSceneManager* VKestrelView::GetKestrelScene() const {
    // The unchecked cast relies on NewSceneManager, which makes a VKestrelSceneManager.
    return static_cast<VKestrelSceneManager*>(fSceneManager);
}

void VKestrelView::ResetView() {
    // Only the number is stored; characters take the opacity when RebuildText next builds them.
    fOpacity = 100.0f;
    VC3DView::ResetView();
    SetClearWithColor(true);
    SetBackgroundColor(0.0f, 0.0f, 0.0f);
}

void VKestrelView::InitCamera() {
    DAngleAspectCamera* camera = GetCamera();
    if (camera == nullptr) return;
    const KVector3D location(0.0f, 0.0f, 10.0f);
    const KVector3D interest(0.0f, 0.0f, 0.0f);
    camera->SetLocation(location);
    camera->SetPointOfInterest(interest);
    camera->SetUpVector(KVector3D(0.0f, 1.0f, 0.0f));
    const float distance = 10.0f;
    // 2 * atan(5 / 10) is about 53.13 degrees. An aspect ratio of 1.5 multiplies the angle itself,
    // giving about 79.7; a ratio of 1 or less leaves 53.13.
    float fieldOfView = 2.0f * std::atan(5.0f / distance) * 180.0f / 3.14159265358979f;
    if (camera->GetAspectRatio() > 1.0f) fieldOfView *= camera->GetAspectRatio();
    camera->SetFieldOfView(fieldOfView);
    camera->SetRange(0.1f, 100.0f);
}

// --- Text and geometry -------------------------------------------------------

void VKestrelView::BuildOutlines() {
    GlyphOutline* outlines = nullptr;
    if (!BuildTextOutlines(fText, fSmoothness, 0, 0, 1.0f, kAlignLeft, &outlines))
        outlines = nullptr;
    // The old list goes even when the new one could not be built, so the view never keeps outlines
    // of an earlier text; HasLetters then answers false.
    FreeGlyphOutlines(fOutlines);
    fOutlines = outlines;
}

bool VKestrelView::HasLetters() const {
    bool contours = false;
    for (const GlyphOutline* g = fOutlines; g != nullptr && !contours; g = g->next)
        contours = g->outlines != nullptr;
    if (!contours) return false;
    // A width or height at its floor (0 typed, or dragged down to it) is no
    // size at all; laid on a path, the text draws the letters it placed.
    for (const TextSetting size : {TextSetting::kWidth, TextSetting::kHeight})
        if (fPlacement != nullptr && StoredSetting(size) <= RuleOf(size).minimum) return false;
    // The count of placed characters matters only once there are both a path model and a built
    // text. Before that, contours and size alone decide.
    return fPathModel == nullptr || fAlignedText == nullptr || fAlignedText->PlacedCharacters() > 0;
}

void VKestrelView::CopyText(const char* text) {
    const char* from = text != nullptr ? text : "";
    const std::size_t n = W32WholeCharacterBytes(from, kMaxTextLength);
    std::memcpy(fText, from, n);
    // With the full 254 bytes copied, the terminator lands at index 254, the last of the 255 bytes
    // of fText. A null text becomes the empty string.
    fText[n] = '\0';
}

void VKestrelView::CreateText(const char* text) {
    CopyText(text);
    BuildOutlines();
    if (fPlacement == nullptr)
        fPlacement = new VCurveData(new VCurveAxis(kPathStart, kPathEnd, kPathStep));
    // The path model has to come before the text model: RebuildText returns at once without a path
    // model, and the text model would then be made from a group with no characters built into it.
    CreatePathModel();
    CreateTextModel();
}

void VKestrelView::SetText(const char* text) {
    CopyText(text);
    RebuildOutlines();
}

void VKestrelView::RebuildOutlines() {
    BuildOutlines();
    RebuildText();
    // Framing is asked for explicitly because RebuildText frames only for a new path revision, and
    // a new text or font leaves the revision as it was.
    FrameText();
}

void VKestrelView::SelectFontAndRebuild(std::uint32_t fontPosition) {
    SelectFont(fontPosition);
    RebuildOutlines();
}

void VKestrelView::CreateTextModel() {
    if (fAlignedText == nullptr) fAlignedText = new VAlignedText();
    RebuildText();
    if (fTexture != nullptr && fTexture->IsLoaded())
        fTexture->ApplyToGroup(static_cast<TQ3GroupObject>(fAlignedText->GetQ3Object()));
    fTextModel = GetKestrelScene()->NewModelFromGroup(*fAlignedText);
    if (fTextModel != nullptr) fTextModel->selectable = false;
}

void VKestrelView::CreatePathModel() {
    if (fPlacement == nullptr || fPlacement->path == nullptr) return;
    if (fPathDrawing == nullptr) fPathDrawing = new DAttributeDisplayGroup();
    fPathDrawing->Empty();
    fPlacement->path->BuildDisplay(*fPathDrawing);
    fPathModel = GetKestrelScene()->NewModelFromGroup(*fPathDrawing);
    if (fPathModel != nullptr) fPathModel->selectable = false;
}

// Redraws the curve into the same group and keeps an existing path model; a model is made only
// when there is none, for instance after ClearPath. CreatePathModel, by contrast, adds a model at
// each call.
void VKestrelView::UpdatePathModel() {
    if (fPlacement == nullptr || fPlacement->path == nullptr) return;
    if (fPathDrawing == nullptr) fPathDrawing = new DAttributeDisplayGroup();
    fPathDrawing->Empty();
    fPlacement->path->BuildDisplay(*fPathDrawing);
    if (fPathModel == nullptr) fPathModel = GetKestrelScene()->NewModelFromGroup(*fPathDrawing);
}

void VKestrelView::RefreshPath() {
    UpdatePathModel();
    RebuildText();
    FrameText();
}

void VKestrelView::RebuildText() {
    if (fPathModel == nullptr || fAlignedText == nullptr || fPlacement == nullptr) return;
    const bool textured = fTexture != nullptr;
    // Opacity is held in percent and built as a fraction, so 40 becomes 0.4. A null side colour
    // tells the build that a texture takes its place.
    fAlignedText->Build(fOutlines, *fPlacement, fHollow, fOpacity / 100.0f,
                        textured ? nullptr : &fSideColor);
    if (!fHollow && textured && fTexture->IsLoaded())
        fTexture->ApplyToGroup(static_cast<TQ3GroupObject>(fAlignedText->GetQ3Object()));
    // Every path made, edited, converted or read back reaches the text here.
    // A path the window set (chosen, converted, read back) frames the text
    // along it; a path a tool drew or edited is where the person put it, in
    // the camera they drew it in, which stays theirs.
    const std::uint64_t revision =
        fPlacement->path != nullptr ? fPlacement->path->GetRevision() : 0;
    // Dragging a setting such as the slide leaves the revision unchanged, so the camera stays
    // still. While CreateTextModel runs its own rebuild the text model is still null; the revision
    // then stays unrecorded, and a later rebuild can still settle the camera.
    if (fTextModel != nullptr && revision != fFramedPathRevision) {
        // Recorded before the camera is settled, so that a rebuild reached from there would find
        // nothing new to frame.
        fFramedPathRevision = revision;
        if (IsHandlingTool())
            KeepPlacedCamera();
        else
            FrameText();
    }
}

void VKestrelView::SetHollow(bool hollow) {
    fHollow = hollow;
    RebuildText();
    Refresh(true);
}

void VKestrelView::ClearPath() {
    if (fPlacement != nullptr) {
        // Decided before RemoveModel deletes the model whose type is asked, as in the destructor.
        if (!IsCurveModel(fPathModel)) delete fPlacement->path;
        fPlacement->path = nullptr;
    }
    if (fPathModel != nullptr) GetKestrelScene()->RemoveModel(fPathModel);
    fPathModel = nullptr;
}

void VKestrelView::ReplaceTextModel(DDisplayGroup& group) {
    // The scene deletes the path model with every other model: let go of it
    // and of the curve first so that nothing points into deleted models.
    ClearPath();
    fTextModel = nullptr;
    GetKestrelScene()->DeleteAllModels();

    TQ3BoundingSphere sphere{};
    DBoundingSphereCalc(&sphere, kQ3ComputeBoundsExact).CalcGroup(&group, this);
    // An empty or zero-radius sphere leaves the group unscaled, which avoids dividing by zero
    // below.
    if (!sphere.isEmpty && sphere.radius > 0.0f) {
        // Submitted first, the scale acts last: (p - centre) / radius.
        const DTranslateTransform toCentre(-sphere.origin.x, -sphere.origin.y, -sphere.origin.z);
        const float unit = 1.0f / sphere.radius;
        const DScaleTransform toUnit(unit, unit, unit);
        // The transforms are added to the caller's group. With centre (3, 0, 0) and radius 2, the
        // point (5, 0, 0) moves to (2, 0, 0) and scales to (1, 0, 0). Added the other way round it
        // would scale to 2.5 and end at -0.5, off the unit sphere.
        group.AddFirst(toCentre);
        group.AddFirst(toUnit);
    }
    fTextModel = GetKestrelScene()->NewModelFromGroup(group);
    if (fTextModel == nullptr) return;
    fTextModel->selectable = false;
    // The bounds are brought up to date before the box is read. A lowest y of -0.8 then lifts the
    // model by 0.8, so that it stands on y = 0.
    fTextModel->UpdateBounds(this);
    TQ3BoundingBox box{};
    fTextModel->GetBoundingBox(box);
    if (!box.isEmpty) fTextModel->SetTranslation(KVector3D(0.0f, -box.min.y, 0.0f));
}

// --- Surface -----------------------------------------------------------------

void VKestrelView::DiscardTexture() {
    delete fTexture;
    // The pointer must become null, since its mere presence makes RebuildText and HasTexture count
    // the text as textured.
    fTexture = nullptr;
}

void VKestrelView::SetFaceColor(std::uint16_t red, std::uint16_t green, std::uint16_t blue) {
    // A plain colour and a texture exclude each other: setting either colour drops the texture.
    DiscardTexture();
    fFaceColor = VColour16{red, green, blue};
    if (fAlignedText == nullptr) return;
    fAlignedText->SetDiffuseColor(red / 65535.0f, green / 65535.0f, blue / 65535.0f);
    RebuildText();
}

void VKestrelView::SetSideColor(std::uint16_t red, std::uint16_t green, std::uint16_t blue) {
    DiscardTexture();
    fSideColor = VColour16{red, green, blue};
    if (fAlignedText != nullptr) RebuildText();
}

void VKestrelView::SetColors(const VColour16& face, const VColour16& side) {
    SetSideColor(side.red, side.green, side.blue);
    SetFaceColor(face.red, face.green, face.blue);
}

bool VKestrelView::LoadTextureResource(std::uint16_t id) {
    if (fTexture == nullptr) fTexture = new DTextureStorage();
    const bool loaded = fTexture->LoadBitmapResource(id);
    if (!loaded) {
        // An empty holder would count as a texture: the text would be built
        // without its side colour and with no picture either.
        DiscardTexture();
        return false;
    }
    if (fAlignedText != nullptr) RebuildText();
    return true;
}

bool VKestrelView::LoadTextureFile(std::uint16_t, char* path) {
    if (fTexture == nullptr) fTexture = new DTextureStorage();
    const bool loaded = fTexture->LoadBitmapFile(path);
    // A failed load also loses the picture held before, because the holder is reused. The rebuild
    // below runs in that case too, so the text returns to its side colour.
    if (!loaded) DiscardTexture();
    if (fAlignedText != nullptr) RebuildText();
    return loaded;
}

void VKestrelView::SetOpacity(float percent) {
    fOpacity = percent;
    RebuildText();
}

// --- Visibility ----------------------------------------------------------------

void VKestrelView::SetShowPath(bool show) {
    fShowPath = show;
    if (fPathModel != nullptr) fPathModel->SetVisible(show);
}

void VKestrelView::SetShowText(bool show) {
    fShowText = show;
    if (fAlignedText != nullptr) fAlignedText->SetVisible(show);
}

void VKestrelView::SetPathSelectable(bool selectable) {
    if (fPathModel != nullptr) fPathModel->selectable = selectable;
}

void VKestrelView::SetFieldOfView(float value, bool absolute, bool broadcast) {
    DAngleAspectCamera* camera = GetCamera();
    if (camera == nullptr) return;
    float v = NewFieldOfView(camera->GetFieldOfView(), camera->GetAspectRatio(), value, absolute);
    camera->SetFieldOfView(v);
    // Listeners get the address of a local float, valid only during the call; it holds the new
    // angle, not the value passed in.
    if (broadcast) BroadcastMessage(kMessageFieldOfView, &v);
}

// --- Text settings -------------------------------------------------------------

float& VKestrelView::StoredSetting(TextSetting setting) const {
    // Needs a placement, which callers check first. The reference points into it, so writing
    // through it changes the placement even from this const method.
    VCurveData& p = *fPlacement;
    switch (setting) {
    case TextSetting::kSlide:
        return p.position;
    case TextSetting::kSpacing:
        return p.spacing;
    // The rotation numbers do not follow the order of the settings: rotate is rotation2, revolve
    // rotation1 and tilt rotation3.
    case TextSetting::kRotate:
        return p.rotation2;
    case TextSetting::kRevolve:
        return p.rotation1;
    case TextSetting::kTilt:
        return p.rotation3;
    case TextSetting::kWidth:
        return p.widthScale;
    case TextSetting::kHeight:
        return p.heightScale;
    case TextSetting::kDepth:
        break;
    }
    return p.depth;
}

void VKestrelView::SetSetting(TextSetting setting, float value, bool rebuild, bool absolute) {
    if (fPlacement == nullptr) return;
    float& stored = StoredSetting(setting);
    // The new value is worked out from the old one, which a relative change needs. Listeners are
    // told before the rebuild; without a rebuild the placement already holds the value while the
    // characters keep their former shape.
    stored = NewTextSetting(setting, stored, value, absolute);
    std::int32_t shown = BroadcastTextSetting(setting, stored);
    BroadcastMessage(static_cast<std::uint32_t>(RuleOf(setting).code), &shown);
    if (rebuild) RebuildText();
}

float VKestrelView::GetSetting(TextSetting setting) const {
    // Before CreateText every setting reads 0, which cannot be told from a real zero;
    // HasNoPlacement tells the two apart.
    if (fPlacement == nullptr) return 0.0f;
    return ShownTextSetting(setting, StoredSetting(setting));
}
