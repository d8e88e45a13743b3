// VC3DView: the framework's complete scene view. A back view that owns a
// scene manager, is its own view adorner (the orbit, pan and scale the user
// lays over the scene), routes mouse input to the active tool through its
// tool handler, and answers the selection of its scene. Every drawing pass
// submits the scene's lights, then its models.
//
// The view owns a table of 21 tools (the application's full set); the
// framework's own set fills 0 to 9 and 11:
//
//   0 orbit   1 pan     2 roll         3 truck view    4 scale     5 rotate
//   6 truck   7 light   8 move (Ctrl/Shift constraints)  9 scale only
//   11 rotate only
//
// The owner constructs the view and runs ResetView once: tools, scene
// manager, 3D system view and scene set-up, tool 0, and the initial scale
// (3, 3, 3); a later ResetView changes nothing. The 3D system must exist
// before (the manipulators take its picker and view-matrix loop). The view
// deletes its tools and its scene manager.
#pragma once

#include <cstdint>

#include "framework/K3DBackView.h"
#include "framework/K3DHasSelection.h"
#include "framework/K3DViewAdorner.h"
#include "framework/KToolHandler.h"

class VCSceneManager;

class VC3DView : public K3DBackView,
                 public K3DViewAdorner,
                 public KToolHandler,
                 public VCHasSelection {
public:
    static constexpr std::int16_t kToolCount = 21;
    static constexpr float kInitialScale = 3.0f;

    explicit VC3DView(HWND window);
    ~VC3DView() override;

    K3DSceneManager* GetSceneManager() override;
    // The adorners' combined transform.
    void GetViewTransform(KMatrix4x4& out) override { K3DViewAdorner::GetViewTransform(out); }
    // The scene manager's lights, then its models.
    void SubmitContent() override;

    virtual VCSceneManager* NewSceneManager();
    virtual void ResetView();
    // The final render with the installed renderer: nothing here (the
    // application's view renders into the host).
    virtual void Render(bool, bool) {}
    virtual bool UsesSceneLights() { return true; }
    // The framework's tool set (see above).
    virtual void CreateTools();
    // Scene manager, 3D view set-up, the selection and (with scene lights)
    // the light manager joined to the view.
    virtual void Initialise();

    // The tool at the index becomes the handler's tool; false for an index
    // outside the table or when the handler refuses.
    bool SelectTool(std::int16_t index);
    // Takes ownership; replaces (and deletes) the tool at the index. An
    // active tool that refuses to go stays, and the new one is deleted.
    void SetToolAt(std::int16_t index, KTool* tool);
    KTool* GetToolAt(std::int16_t index) const;
    // Ends a drag under way first, then the scene deletes what the
    // selection holds and may lose.
    void DeleteSelection();
    TQ3ViewObject GetQ3View() const;
    VCSceneManager* GetVCSceneManager() const { return fSceneManager; }

protected:
    KTool* fTools[kToolCount] = {};
    VCSceneManager* fSceneManager = nullptr;
};
