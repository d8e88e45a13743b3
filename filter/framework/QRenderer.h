// QRenderer: which renderer the scene view uses. It keeps two choices: the
// view type, the renderer installed while the user works (the interactive
// renderer, or another picked from the menu), and the render type, the one a
// render asks for (normally the kernel renderer). It fills the renderer menu,
// switches renderers by nickname or quality level, renders with the render
// type and puts the view type back, runs a renderer's configuration dialog,
// and reads and changes the kernel renderer's settings through its
// configuration data (QRendererConfig).
//
// Failures inside the operations are swallowed: switching answers false,
// a render answers false, configuration is left as it was. A render that
// cannot have its memory marks the 3D system low on memory and is skipped.
#pragma once

#include <cstdint>

#include "framework/QRendererList.h"
#include "qd3d.h"

class VC3DView;
class WList;

class QRenderer {
public:
    // Quality levels at or below this select the interactive renderer.
    static constexpr std::int32_t kInteractiveQuality = 1;
    static constexpr std::size_t kRenderMemory = 1024000;
    static constexpr std::size_t kInteractiveMemory = 102400;
    static constexpr std::size_t kMenuItemSize = 1024;
    static constexpr TQ3ObjectType kGenericType = kQ3RendererTypeGeneric;
    static constexpr TQ3ObjectType kWireFrameType = kQ3RendererTypeWireFrame;

    explicit QRenderer(VC3DView* owner);
    virtual ~QRenderer() = default;
    QRenderer(const QRenderer&) = delete;
    QRenderer& operator=(const QRenderer&) = delete;

    // Appends a new kMenuItemSize-byte copy of the nickname of every
    // selectable renderer (not the generic one, not a class without a
    // renderer) to a list of char pointers, in the renderer list's order;
    // the buffers belong to the caller ('nilP' for a null list). Answers 0.
    std::int16_t FillRendererMenu(WList* list);
    // The render type becomes that of the first renderer of the nickname
    // (unchanged when none has it); false only on a failure.
    bool SelectByName(const char* nickname);
    // Level <= 1: the interactive renderer (installed when it is not the
    // view type yet), else the fill style of the models (1 filled, 2
    // edges). Above: the renderer of the nickname, or the previous view
    // type's again. Always false.
    bool SetRendererForQuality(const char* nickname, std::int32_t level);
    // Renders with the render type (when the memory can be had), then
    // installs the view type again; false only on a failure.
    bool ApplyToView(bool flag);
    // Installs the wireframe renderer (use default) or the view type's;
    // whether one was installed.
    bool UseDefaultRenderer(bool useDefault);

    bool CurrentHasConfigure() const { return fList.HasModalConfigure(fRenderType); }
    bool ViewHasConfigure() const { return fList.HasModalConfigure(fViewType); }
    void ConfigureCurrent(TQ3DialogAnchor anchor) { Configure(fRenderType, anchor); }
    void ConfigureViewRenderer(TQ3DialogAnchor anchor) { Configure(fViewType, anchor); }

    // The render type's settings.
    bool GetShadows() const;
    bool GetAntiAliasing() const;
    bool GetTransparency() const;
    void SetShadows(bool on);
    void SetAntiAliasing(bool on);
    void SetTransparency(bool on);

    TQ3ObjectType GetRenderType() const { return fRenderType; }
    TQ3ObjectType GetViewType() const { return fViewType; }
    void SetRenderType(TQ3ObjectType type) { fRenderType = type; }
    void SetViewType(TQ3ObjectType type) { fViewType = type; }
    TQ3ObjectType GetDefaultType() const { return fDefaultType; }
    QRendererList& GetList() { return fList; }

private:
    // Installs the type's renderer into the owner's viewer; false when the
    // list has none.
    bool Install(TQ3ObjectType type);
    void Configure(TQ3ObjectType type, TQ3DialogAnchor anchor);
    void SetModelFill(TQ3FillStyle fill);
    bool GetModelFill(TQ3FillStyle& out) const;

    VC3DView* fOwner;
    QRendererList fList;
    TQ3ObjectType fRenderType = 0;
    TQ3ObjectType fViewType = 0;
    TQ3ObjectType fDefaultType = kWireFrameType;
};
