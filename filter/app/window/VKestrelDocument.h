// VKestrelDocument: what one opening of the main window works on. It owns
// the main view, the renderer chooser with the nicknames of the renderers,
// the workspace loaded from the preferences file and the font list, and the
// small settings the window's controls edit. It listens to the view's change
// broadcasts (and ignores them; the window object refreshes its controls).
#pragma once

#include "framework/WBroadcaster.h"
#include "win32/win_base.h"

#include <array>
#include <cstdint>
#include <memory>

class QRenderer;
class VKestrelView;
class VKestrelWorkspace;
class WList;

class VKestrelDocument : public WListener {
public:
    static constexpr std::int32_t kMaxTextLength = 126;
    static constexpr int kPathKinds = 9;
    static constexpr int kTextFields = 8;

    // Loads the workspace, makes the view on the window, the renderer
    // chooser and its names, the font list, and selects the light tool.
    explicit VKestrelDocument(HWND window);
    ~VKestrelDocument() override;

    void ListenToMessage(std::uint32_t, void*) override {}

    VKestrelView* GetView() const { return fView.get(); }
    QRenderer* GetRenderer() const { return fRenderer.get(); }
    VKestrelWorkspace* GetWorkspace() const { return fWorkspace.get(); }
    // The renderers' nicknames (char pointers owned by the document).
    WList* GetRendererNames() const { return fRendererNames.get(); }

    // Drops a preview the view shows; redraws when asked.
    void HidePreview(bool redraw);
    // Draws the view unless redrawing is suspended.
    void Redraw();
    void DeleteSelection();
    void DeleteLights();
    // One pass with the chosen renderer, lights, floor and widgets left out:
    // into the view (preview) or for the host image.
    void RenderPass(bool preview);
    // True when the last pass through the kernel renderer was interrupted
    // (cancelled before its picture was complete).
    bool WasRenderInterrupted() const { return fRenderInterrupted; }

    // The range of an analytic path's first or second parameter (kinds 1 to
    // 8 in the order of the path menu); other kinds leave the outputs alone.
    static void GetPathParameterRange(int kind, int which, float& minimum, float& maximum);
    // A field value 0 to 100 mapped into the range.
    static float PercentToRange(float value, float minimum, float maximum);

    bool IsRedrawSuspended() const { return fRedrawSuspended != 0; }
    void SetRedrawSuspended(bool suspended) { fRedrawSuspended = suspended ? 1 : 0; }
    float GetLightIconSize() const { return fLightIconSize; }
    bool GetShowToolTips() const { return fShowToolTips != 0; }
    std::int32_t GetDefaultFontIndex() const { return fDefaultFontIndex; }
    std::int32_t GetCurrentTool() const { return fCurrentTool; }

protected:
    std::uint8_t fRedrawSuspended = 0;
    std::unique_ptr<VKestrelView> fView;
    std::unique_ptr<QRenderer> fRenderer;
    std::unique_ptr<WList> fRendererNames;
    std::unique_ptr<VKestrelWorkspace> fWorkspace;
    std::int32_t fMaxTextLength = kMaxTextLength;
    std::int32_t fDefaultFontIndex = 0;
    float fLightIconSize = 3.0f;
    std::uint8_t fShowToolTips = 1;
    std::int32_t fCurrentTool = 12;
    // First and second parameter (0 to 100) per path kind, by path combo index.
    std::array<std::array<std::int32_t, 2>, kPathKinds> fPathParameters{};
    // Field id (1109 to 1116) and value, kept for Reset All.
    std::array<std::array<std::int32_t, 2>, kTextFields> fKeptTextValues{};

    // A render the person stopped before it began counts as interrupted.
    void MarkRenderInterrupted() { fRenderInterrupted = true; }

private:
    void FreeRendererNames();
    bool fRenderInterrupted = false;
};
