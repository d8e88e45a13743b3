// K3DView: a window view that is a 3D view. It owns the 3D system view
// (through its viewer object), the perspective camera, the light group, the
// draw context over the window's device context and the per-pass styles, and
// it is the viewer its drawing loop drives: each pass runs message 2000 with
// the viewer through the view's attachments (the adorners submit their
// transforms, then the tool handler), then the styles, then the content.
//
// A view is constructed on its window and set up once, after the 3D system.
// It keeps the window's device context for its life (the window class keeps
// its own DC). Drawing is refused while a draw runs (a redraw asked from a
// progress callback) and for good after a draw failed: the failure goes on
// to the caller and the view stays blank.
//
// The current view is the one manipulators work in; a view that goes away
// while current leaves no current view behind.
#pragma once

#include <cstdint>

#include "framework/DExtViewer.h"
#include "framework/DGroupObject.h"
#include "framework/DSubmitLoop.h"
#include "framework/DViewerStyle.h"
#include "framework/KMatrix4x4.h"
#include "framework/WView.h"

class DAngleAspectCamera;
class DArea;
class DDCDrawContext;
class DViewerObject;
class K3DSceneManager;

// The message a 3D view runs through its attachments once per drawing pass,
// with its viewer object as parameter.
inline constexpr std::uint32_t kMessageViewPass = 2000;

class K3DView : public DExtViewer, public KView {
public:
    explicit K3DView(HWND window);
    ~K3DView() override;

    // Camera on the window's bounds, viewer with the interactive renderer,
    // default lights, the window draw context, then FinishSetUp.
    void SetUp();

    // DExtViewer
    DViewerObject* GetViewer() override { return fViewer; }
    void BeginDraw() override {}
    void EndDraw() override {}
    void SubmitStyles() override;
    void SubmitScene() override { SubmitContent(); }
    void PassHook() override;
    std::int32_t GetCameraKind() override;
    WPoint* MapPoint(WPoint* out, const WPoint* in) override;

    virtual K3DSceneManager* GetSceneManager() = 0;
    // The transform laid over the scene: identity here.
    virtual void GetViewTransform(KMatrix4x4& out);
    // One drawing loop, unless drawing or disabled; failures disable the view
    // and go on. The window view's Draw, so Refresh draws the view.
    void Draw() override;
    virtual void FinishSetUp() {}
    virtual void SubmitContent() {}
    // The draw context over the window's DC (bounds unused).
    virtual DDCDrawContext* CreateDrawContext(const DArea& bounds);

    // The window's rectangle in screen coordinates.
    void GetBounds(DArea& out) const;
    // Degrees.
    float GetFieldOfView() const;

    DAngleAspectCamera* GetCamera() const { return fCamera; }
    DLightGroup& GetLightGroup() { return fLightGroup; }
    DViewerStyle& GetViewerStyle() { return fViewerStyle; }
    DDCDrawContext* GetWindowDrawContext() const { return fWindowContext; }
    bool IsReady() const { return fReady; }
    bool IsDrawing() const { return fDrawing; }
    // True when the last drawing loop ended cancelled (the renderer stopped
    // before the picture was complete); false after a loop that ran to its
    // end or did not run.
    bool WasLastDrawCancelled() const { return fLastDrawCancelled; }

    static void SetCurrent(K3DView* view) { sCurrent = view; }
    static K3DView* GetCurrent() { return sCurrent; }

protected:
    DViewerObject* fViewer = nullptr;
    DLightGroup fLightGroup;
    DAngleAspectCamera* fCamera = nullptr;
    DDCDrawContext* fWindowContext = nullptr;
    DViewerStyle fViewerStyle;
    bool fReady = true;
    bool fDrawing = false;
    bool fLastDrawCancelled = false;
    DSubmitDraw fDrawLoop;

private:
    static inline K3DView* sCurrent = nullptr;
};
