// VKestrelView: the application's one 3D view. It holds the text, its glyph
// outlines in the current font, the placement of the text on its path and
// the built 3D characters, and turns every change of text, font, setting,
// opacity or colour into new geometry: the outlines are rebuilt when the text
// or the font changes, the characters on every change (RebuildText).
//
// The text and path models belong to the scene; the view keeps the path
// curve (unless a curve model owns it), the placement, the outlines, the
// built text group and the path drawing.
//
// Drawing (VKestrelViewDrawing.cpp): behind the text the view shows the
// host's own image, and it shows the result through the host's display
// service, so the host's colour machinery draws the picture. The same path
// makes the final render: the back buffer composited over the host's input
// pixels into its output pixels. The camera views (six standard ones and
// four custom slots) are in VKestrelViewCameras.cpp, the custom paths in
// VKestrelViewCustomPaths.cpp, the tool table in VKestrelViewTools.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/scene/TextSettings.h"
#include "framework/DDisplayGroup.h"
#include "framework/FailureCodes.h"
#include "framework/KList.h"
#include "framework/KMatrix4x4.h"
#include "framework/VC3DView.h"
#include "model/text/VSolidChar.h"

struct GlyphOutline;
class VAlignedText;
class VCurveData;
class VKestrelModel;
class VKestrelSceneManager;
class VCurve;
class VCustomPathData;
class DTextureStorage;

// The standard camera views, in the order of the view menu; kCustomView
// takes a custom view slot.
enum class StandardView : std::int16_t {
    kHome = 1,
    kFront = 2,
    kTop = 3,
    kBottom = 4,
    kLeftSide = 5,
    kRightSide = 6,
    kCustomView = 7,
};

class VKestrelView : public VC3DView {
public:
    static constexpr int kCustomViewCount = 4;
    // The tool the window selects after creating the view and on 'rstV'.
    static constexpr std::int16_t kSelectionTool = 12;
    static constexpr std::size_t kMaxTextLength = 254;
    static constexpr std::uint32_t kMessageFieldOfView = FourCharCode("CFov");
    // Told when a path the person shaped with the path tools made the camera
    // theirs (KeepPlacedCamera).
    static constexpr std::uint32_t kMessageCameraKept = FourCharCode("CKpt");

    explicit VKestrelView(HWND window);
    ~VKestrelView() override;

    VCSceneManager* NewSceneManager() override;
    void ResetView() override;
    // The application's tool table (VKestrelViewTools.cpp).
    void CreateTools() override;
    // Camera at (0, 0, 10) looking at the origin, y up; the field of view
    // spans 5 either side at that distance, widened by an aspect ratio above 1.
    // Runs when the viewer is set up.
    virtual void InitCamera();
    void FinishSetUp() override { InitCamera(); }

    // --- Drawing, preview and final render ---------------------------------
    // The host image the view draws over and renders into: input pixels and
    // output pixels of planes bytes a pixel (the output of 3 when the
    // transparency is protected), the transparency at alphaPlane (-1: none).
    void SetImage(const void* inPixels, std::int32_t inRowBytes, void* outPixels,
                  std::int32_t outRowBytes, std::int16_t columns, std::int16_t rows,
                  std::int16_t planes, std::int16_t alphaPlane, bool protectedAlpha);
    void GetImageBuffers(std::uint8_t*& outPixels, std::int32_t& outRowBytes) const;
    // The window's draw request: while a rendered preview is shown over the
    // background it is shown again, not rendered again; else DrawScene.
    void Draw() override;
    // The full draw: over the background the host's image is laid in, the
    // scene drawn into the back buffer and shown (ShowBackBuffer); else the
    // scene straight into the window.
    void DrawScene();
    // Copies the host's input pixels into the back buffer.
    void DrawBackground() override;
    // Shows the back buffer: straight into the window when neither a
    // transparency nor a clear colour is involved, else composited into the
    // host's output pixels and shown through the host's display service.
    virtual void ShowBackBuffer();
    // Writes the back buffer into the host's output pixels: copied when the
    // render was drawn over the background, else composited over the input
    // (the transparency left alone when protected).
    void ExportToHost(bool protectedAlpha);
    // With the installed renderer, the path hidden and the text shown: a
    // preview redraws the view (kept as the shown picture); the final render
    // draws into the back buffer and writes the host's output pixels.
    virtual void RenderToHost(bool preview, bool keep);
    void Render(bool preview, bool keep) override { RenderToHost(preview, keep); }
    void SetPreviewShown(bool shown);
    bool IsPreviewShown() const { return fPreviewShown; }
    // Ends a shown preview and redraws interactively.
    virtual void EndPreview();
    // Redraws a shown preview unless the picture is to be kept once.
    virtual void RefreshPreview();
    void SetKeepPicture(bool keep) { fKeepPicture = keep; }
    // The background mode; while a preview is shown it waits for its end.
    void SetShowBackground(bool show);
    void ResizeView(std::int16_t width, std::int16_t height, std::int16_t referenceWidth,
                    std::int16_t referenceHeight, bool centre);

    // --- Standard and custom views ----------------------------------------
    // Kinds 1 to 6 reset the zoom and set the orbit (and pan) of the kind,
    // redrawing when asked; kind 7 restores the custom slot (0 to 3) without
    // redrawing. Other kinds and slots change nothing.
    void SetStandardView(StandardView kind, std::int16_t slot, bool redraw);
    // While the camera is as the filter placed it (a standard view, not
    // moved since), the text is framed in it: a text that runs off the
    // camera's field has its middle brought to the point the camera looks
    // at, made smaller by the view's scale until the field's share holds it
    // (never larger than the standard view shows it). A new text or font, a
    // path chosen, converted or read back, or its parameters changed frame
    // it again (RebuildText frames whenever the path's revision changed
    // while no tool is at work), and so does the window after it sets a
    // standard view and lays the view out; no tool does, nor does the final
    // render, so that the view, the preview and the render show one picture.
    // Once the view's transforms or field of view differ from those the
    // filter gave, the person moved the camera: it stays as it is. A path
    // drawn or edited with the path tools is placed by the person in the
    // view as it stands: every point lies under the press that made it, and
    // the camera is theirs from then on (KeepPlacedCamera), so that the path
    // stays where it was drawn on the photo and the workspace keeps the
    // camera with it.
    void FrameText();
    // The camera as it stands is the person's, as if they had moved it: no
    // framing moves it any more, and the window is told (kMessageCameraKept).
    void KeepPlacedCamera();
    // While held, nothing frames the text (the window restoring a stored
    // workspace keeps the camera as it was stored).
    void HoldFraming(bool held) { fFramingHeld = held; }
    // The transforms and field of view now in place are the filter's own
    // framing of the standard view last set (a stored camera restored).
    void AdoptFraming();
    // Whether the camera is still the filter's, and whether the framing is
    // changing the view's transforms at this moment.
    bool FramesText() const { return fFramesText; }
    bool IsFramingText() const { return fFraming; }
    // The adorner's scale, orbit and pan into slot 0 to 3.
    void StoreCustomView(std::int16_t slot);
    // The slots after it move down one; slot 3 becomes identity.
    void RemoveCustomView(std::int16_t slot);
    // Scale, orbit and pan of the slot; null outside 0 to 3.
    const KMatrix4x4* GetCustomView(std::int16_t slot) const;
    void EnterPathEditing();
    void LeavePathEditing(bool makeCurrent);

    // --- Custom paths (numbered from 1) ------------------------------------
    static constexpr std::size_t kCustomPathNameSize = 256;
    std::uint32_t GetCustomPathCount() const;
    // Null for 0 or an index above the count.
    VCustomPathData* GetCustomPath(std::uint32_t index) const;
    // Appends a copy of the record (a record of the custom paths file);
    // false, nothing added, when the record's arrays cannot be copied.
    bool AddCustomPath(const VCustomPathData& source);
    // Copies the record at the index into the given one; false when there is
    // none or its arrays cannot be copied.
    bool CopyCustomPath(std::uint32_t index, VCustomPathData& record) const;
    // The record's name against the given one, over at most 256 characters.
    bool CustomPathNameMatches(std::uint32_t index, const char* name) const;
    // False for 0 or an index above the count; else deletes the record.
    bool DeleteCustomPath(std::uint32_t index);
    // The name (kCustomPathNameSize bytes, in and out) becomes the first of
    // "name 1", "name 2", ... that no record holds; answers its number.
    std::int32_t MakeCustomPathName(char* name) const;

    // Text and geometry.
    void CreateText(const char* text);
    // Longer texts are cut between characters to kMaxTextLength bytes.
    void SetText(const char* text);
    const char* GetText() const { return fText; }
    void RebuildOutlines();
    void SelectFontAndRebuild(std::uint32_t fontPosition);
    void CreateTextModel();
    void CreatePathModel();
    void UpdatePathModel();
    void RefreshPath();
    void RebuildText();
    void SetHollow(bool hollow);
    bool GetHollow() const { return fHollow; }
    // Replaces every model of the scene by one model of the group, centred,
    // scaled to a unit sphere and standing on y = 0. The path goes with the
    // other models: the view holds no path afterwards.
    void ReplaceTextModel(DDisplayGroup& group);

    // Surface.
    void SetFaceColor(std::uint16_t red, std::uint16_t green, std::uint16_t blue);
    void SetSideColor(std::uint16_t red, std::uint16_t green, std::uint16_t blue);
    void SetColors(const VColour16& face, const VColour16& side);
    bool LoadTextureResource(std::uint16_t id);
    bool LoadTextureFile(std::uint16_t id, char* path);
    void SetOpacity(float percent);
    float GetOpacity() const { return fOpacity; }
    VColour16 GetFaceColor() const { return fFaceColor; }
    VColour16 GetSideColor() const { return fSideColor; }
    bool HasTexture() const { return fTexture != nullptr; }

    // Visibility and selection of the scene's models.
    void SetShowPath(bool show);
    bool GetShowPath() const { return fShowPath; }
    void SetShowText(bool show);
    bool GetShowText() const { return fShowText; }
    void SetPathSelectable(bool selectable);
    // Sets the camera's field of view (absolute: degrees; relative: a drag
    // in pixels), held to 25 to 175; broadcasts 'CFov' when asked.
    void SetFieldOfView(float value, bool absolute, bool broadcast);

    // The eight text settings: store into the placement, broadcast the
    // shown value, rebuild when asked.
    void SetSlide(float value, bool rebuild, bool absolute) {
        SetSetting(TextSetting::kSlide, value, rebuild, absolute);
    }
    void SetSpacing(float value, bool rebuild, bool absolute) {
        SetSetting(TextSetting::kSpacing, value, rebuild, absolute);
    }
    void SetRotate(float value, bool rebuild, bool absolute) {
        SetSetting(TextSetting::kRotate, value, rebuild, absolute);
    }
    void SetRevolve(float value, bool rebuild, bool absolute) {
        SetSetting(TextSetting::kRevolve, value, rebuild, absolute);
    }
    void SetTilt(float value, bool rebuild, bool absolute) {
        SetSetting(TextSetting::kTilt, value, rebuild, absolute);
    }
    void SetWidth(float value, bool rebuild, bool absolute) {
        SetSetting(TextSetting::kWidth, value, rebuild, absolute);
    }
    void SetHeight(float value, bool rebuild, bool absolute) {
        SetSetting(TextSetting::kHeight, value, rebuild, absolute);
    }
    void SetDepth(float value, bool rebuild, bool absolute) {
        SetSetting(TextSetting::kDepth, value, rebuild, absolute);
    }
    float GetSlide() const { return GetSetting(TextSetting::kSlide); }
    float GetSpacing() const { return GetSetting(TextSetting::kSpacing); }
    float GetRotate() const { return GetSetting(TextSetting::kRotate); }
    float GetRevolve() const { return GetSetting(TextSetting::kRevolve); }
    float GetTilt() const { return GetSetting(TextSetting::kTilt); }
    float GetWidth() const { return GetSetting(TextSetting::kWidth); }
    float GetHeight() const { return GetSetting(TextSetting::kHeight); }
    float GetDepth() const { return GetSetting(TextSetting::kDepth); }
    // The same by the setting's kind.
    void SetSetting(TextSetting setting, float value, bool rebuild, bool absolute);
    float GetSetting(TextSetting setting) const;

    const GlyphOutline* GetOutlines() const { return fOutlines; }
    // Whether the text draws anything: a text of blanks and line breaks,
    // like an empty one, has no contour to draw; a text whose width or
    // height is at its floor has no size; and a text laid on a path draws
    // nothing when it places no letter there.
    bool HasLetters() const;
    VCurveData* GetPlacement() const { return fPlacement; }
    VAlignedText* GetAlignedText() const { return fAlignedText; }
    VKestrelModel* GetPathModel() const { return fPathModel; }
    VKestrelModel* GetTextModel() const { return fTextModel; }
    VKestrelSceneManager* GetKestrelScene() const;
    // --- Paths (VKestrelViewPaths.cpp, except ClearPath and HasCurvePath) ---
    // Drops the placement's curve (a curve model owns its own curve; the view
    // deletes any other) and takes the path model out of the scene.
    void ClearPath();
    // The path model is a NURBS or a Bezier curve model (which owns its curve).
    bool HasCurvePath() const { return IsCurveModel(fPathModel); }
    bool HasNoPlacement() const { return fPlacement == nullptr; }
    void SetAnalyticPath(std::int32_t preset);
    VCurve* GetPathCurve() const;
    void SetDrawnPath(VKestrelModel* model, VCurve* curve);
    void SetPath(VKestrelModel* model, VCurve* curve, const KVector3D& startTangent,
                 const KVector3D& startNormal);
    bool ConvertAnalyticPath();
    bool IsAnalyticPathModel() const;
    void SaveCustomPath(std::uint32_t index, const char* name, const VCustomPathData* source);
    bool LoadCustomPath(std::uint32_t index, char* name);

private:
    static bool IsCurveModel(const VKestrelModel* model);
    static bool CopyRecord(const VCustomPathData& from, VCustomPathData& to);
    float& StoredSetting(TextSetting setting) const;
    void DiscardTexture();
    // fText = text, cut between characters to kMaxTextLength bytes.
    void CopyText(const char* text);
    void BuildOutlines();

    // The transforms just set are a standard view: the camera is the
    // filter's, and the framing starts from them.
    void TakeStandardView();
    void CompositeBounds(std::int32_t& rows, std::int32_t& columns) const;
    void ShowThroughHost();

    KMatrix4x4 fCustomViews[kCustomViewCount][3];
    // The framing: the standard view it starts from (scale, orbit, pan), and
    // the transforms and field of view it last left.
    KMatrix4x4 fStandardView[3];
    KMatrix4x4 fFramedView[3];
    float fFramedFieldOfView = 0.0f;
    bool fFramesText = false;
    // The revision (VCurve::GetRevision) of the path the text was last
    // framed along.
    std::uint64_t fFramedPathRevision = 0;
    bool fFraming = false;
    bool fFramingHeld = false;
    GlyphOutline* fOutlines = nullptr;
    VCurveData* fPlacement = nullptr;
    VAlignedText* fAlignedText = nullptr;
    VColour16 fFaceColor{};
    VColour16 fSideColor{};
    VKestrelModel* fPathModel = nullptr;
    DAttributeDisplayGroup* fPathDrawing = nullptr;
    KList fCustomPaths;
    float fOpacity = 100.0f;
    char fText[kMaxTextLength + 1] = {};
    bool fHollow = false;
    std::int32_t fSmoothness = 1;
    bool fShowPath = true;
    bool fShowText = true;
    VKestrelModel* fTextModel = nullptr;
    DTextureStorage* fTexture = nullptr;

    // The host image.
    const std::uint8_t* fInPixels = nullptr;
    std::int32_t fInRowBytes = 0;
    std::int16_t fInPlanes = 0;
    std::uint8_t* fOutPixels = nullptr;
    std::int32_t fOutRowBytes = 0;
    std::int16_t fOutPlanes = 0;
    std::int16_t fColumns = 0;
    std::int16_t fRows = 0;
    std::int16_t fAlphaPlane = -1;
    bool fProtectedAlpha = false;
    bool fPreviewShown = false;
    bool fBackgroundWanted = false;
    bool fKeepPicture = false;
};
