// VKestrelView: the application's one 3D view. It holds the text, its glyph
// outlines in the current font, the placement of the text on its path and
// the built 3D characters, and turns every change of text, font, setting,
// opacity or colour into new geometry: the outlines are rebuilt when the text
// or the font changes, the characters on every change (RebuildText).
//
// The text and path models belong to the scene; the view keeps the path
// curve (unless a curve model owns it), the placement, the outlines, the
// built text group and the path drawing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/scene/TextSettings.h"
#include "framework/DDisplayGroup.h"
#include "framework/FailureCodes.h"
#include "framework/KMatrix4x4.h"
#include "framework/VC3DView.h"
#include "model/text/VSolidChar.h"

struct GlyphOutline;
class VAlignedText;
class VCurveData;
class VKestrelModel;
class VKestrelSceneManager;
class DTextureStorage;

class VKestrelView : public VC3DView {
public:
    static constexpr int kCustomViewCount = 4;
    static constexpr std::size_t kMaxTextLength = 254;
    static constexpr std::uint32_t kMessageFieldOfView = FourCharCode("CFov");

    explicit VKestrelView(HWND window);
    ~VKestrelView() override;

    VCSceneManager* NewSceneManager() override;
    void ResetView() override;
    // Camera at (0, 0, 10) looking at the origin, y up; the field of view
    // spans 5 either side at that distance, widened by an aspect ratio above 1.
    void InitCamera();

    // Text and geometry.
    void CreateText(const char* text);
    // Longer texts are cut at kMaxTextLength characters.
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

    const GlyphOutline* GetOutlines() const { return fOutlines; }
    VCurveData* GetPlacement() const { return fPlacement; }
    VAlignedText* GetAlignedText() const { return fAlignedText; }
    VKestrelModel* GetPathModel() const { return fPathModel; }
    VKestrelModel* GetTextModel() const { return fTextModel; }
    VKestrelSceneManager* GetKestrelScene() const;

private:
    void SetSetting(TextSetting setting, float value, bool rebuild, bool absolute);
    float GetSetting(TextSetting setting) const;
    float& StoredSetting(TextSetting setting) const;
    void DiscardTexture();
    void BuildOutlines();
    // Drops the path model and the placement's curve (a curve model owns
    // its own curve; the view deletes any other).
    void ClearPath();

    KMatrix4x4 fCustomViews[kCustomViewCount][3];
    GlyphOutline* fOutlines = nullptr;
    VCurveData* fPlacement = nullptr;
    VAlignedText* fAlignedText = nullptr;
    VColour16 fFaceColor{};
    VColour16 fSideColor{};
    VKestrelModel* fPathModel = nullptr;
    DAttributeDisplayGroup* fPathDrawing = nullptr;
    float fOpacity = 100.0f;
    char fText[kMaxTextLength + 1] = {};
    bool fHollow = false;
    std::int32_t fSmoothness = 1;
    bool fShowPath = false;
    bool fShowText = false;
    VKestrelModel* fTextModel = nullptr;
    DTextureStorage* fTexture = nullptr;
};
