// DSubmitLoop: the one implementation of the 3D system's pass protocol in the
// filter. Every redraw, pick, bounding computation and capture of the view
// matrices runs through Run: the viewer's BeginDraw, then passes (start, pass
// hook, submission, end) repeated while the end asks for a retraversal, then
// the viewer's EndDraw. The kinds of loop replace the four pass steps.
//
// Any exception inside the passes cancels the pass, ends it once more (its
// status ignored, so the view is free again), lets the viewer finish with
// EndDraw and goes on to the caller unchanged. An error or cancellation
// reported by the end of a pass is no exception: Run answers the last view
// status, so a caller can tell a finished picture from one that failed.
#pragma once

#include "framework/DExtViewer.h"
#include "qd3d.h"

class DSubmitLoop {
public:
    DSubmitLoop() = default;
    virtual ~DSubmitLoop() = default;
    DSubmitLoop(const DSubmitLoop&) = delete;
    DSubmitLoop& operator=(const DSubmitLoop&) = delete;

    virtual void SetViewer(DExtViewer* fViewer);
    // The viewer's pass hook.
    virtual void PassHook();
    // Starts a drawing pass on the viewer's view ('q3Fl' when refused).
    virtual void StartPass();
    virtual TQ3ViewStatus EndPass();
    // The viewer's styles, then its scene.
    virtual void SubmitPass();

    // Runs the loop with the viewer last set ('nilP' without one); answers the
    // status of the last pass.
    TQ3ViewStatus Run();

    DExtViewer* GetExtViewer() const { return fViewer; }

protected:
    // The 3D system view of the viewer's viewer object.
    TQ3ViewObject View() const;

    DExtViewer* fViewer = nullptr;
};

// The drawing loop: a 3D view keeps one and draws through it.
class DSubmitDraw : public DSubmitLoop {
public:
    TQ3ViewStatus Draw(DExtViewer* fViewer);
};
