// K3DBackView: a 3D view that can draw its scene over a background picture.
// While the background is shown it renders into an offscreen 32-bit buffer
// through a pixmap draw context (cleared to transparent black), lays that
// premultiplied picture over a second buffer holding the background, and
// copies the result into the window. While it is hidden it draws like a
// plain 3D view into the window. The viewer's draw context is always the
// pixmap context while the background is shown and the window context
// otherwise.
//
// With clear-with-colour off the render lands on whatever the render buffer
// holds (the background is painted into it first) and the render buffer is
// copied to the window unchanged.
//
// When the application's external-background switch is set it owns the
// background: the view makes no background buffer, does not present, and
// leaves painting to its DrawBackground override.
//
// Buffers are made on first show or on the first resize and remade on every
// resize; a failure to make them leaves the view without buffers, drawing
// into its window, and goes on.
#pragma once

#include <cstdint>

#include "framework/K3DView.h"
#include "host/filter_record.h"

class DPixmapDrawContext;
class KGWorld;

class K3DBackView : public K3DView {
public:
    K3DBackView();
    explicit K3DBackView(HWND window);
    ~K3DBackView() override;

    void BeginDraw() override {}
    void EndDraw() override {}
    // The local point (in[1]) while the background is shown, else in[0].
    WPoint* MapPoint(WPoint* out, const WPoint* in) override;
    // Hidden: the plain draw. Shown: prepare the background, draw into the
    // render buffer, present.
    void Draw() override;

    // Paints the background (the application's override); nothing here.
    virtual void DrawBackground() {}
    virtual void PrepareBackground();
    virtual void Present();
    virtual bool IsExternallyDrawn() { return false; }

    void CreateBuffers();
    // Resizes the window to width x height (moved by half the difference to
    // the reference size when centring), remakes the buffers for the new
    // size and fits the pane and the camera to it.
    void ResizeBuffers(std::int16_t width, std::int16_t height, std::int16_t referenceWidth,
                       std::int16_t referenceHeight, bool centre);

    void SetShowBackground(bool show);
    bool IsShowingBackground() const { return fShowBackground; }
    void SetClearWithColor(bool on);
    bool IsClearingWithColor() const { return fClearWithColor; }
    // The window context's clear colour (alpha 1); installs it again while
    // the background is hidden. Nothing before set-up.
    void SetBackgroundColor(float r, float g, float b);

    KGWorld* GetBackgroundBuffer() const { return fBackground; }
    KGWorld* GetRenderBuffer() const { return fRender; }
    DPixmapDrawContext* GetPixmapDrawContext() const { return fPixmapContext; }
    // The widest image the view's buffers hold (their rows' bytes are a
    // 16-bit field): an image wider cannot be rendered at full size.
    static std::int32_t WidestImage();

private:
    static constexpr std::int16_t kBufferDepth = 32;
    static bool ExternalBackground();
    // Deletes the buffers and the pixmap context (the background buffer only
    // when the view owns it).
    void DeleteBuffers();
    // The frame for buffers of that size, top, left, bottom, right.
    static PIRect FrameOf(std::int32_t width, std::int32_t height);
    void MakeBuffers(const PIRect& frame);
    bool PixmapClearsWithColor() const;
    void InstallDrawContext();

    KGWorld* fBackground = nullptr;
    KGWorld* fRender = nullptr;
    bool fShowBackground = false;
    bool fClearWithColor = true;
    DPixmapDrawContext* fPixmapContext = nullptr;
};
