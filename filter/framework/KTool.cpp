/*
 * Carries a mouse drag from a tool to its manipulator and redraws the view when a change is
 * reported. Button down binds the view, drag steps track against it, and button up ends the track
 * before unbinding. Without a bound view, drag and button-up report no change.
 */
#include "framework/KTool.h"

#include "framework/WView.h"

bool KManipulator::MouseUp(const KToolEvent& event) {
    // Starts false because the default Track never writes to it.
    bool changed = false;
    if (fView != nullptr) EndTrack(event, &changed);
    return changed;
}

void KManipulator::BeginTrack(const KToolEvent& event, WView* view) {
    // Bound first, so MouseDown can already use fView.
    fView = view;
    MouseDown(event);
}

bool KManipulator::ContinueTrack(const KToolEvent& event) {
    bool changed = false;
    if (fView != nullptr) Track(event, &changed);
    return changed;
}

KTool::KTool(KManipulator* manipulator, KToolOption* option)
    : fManipulator(manipulator), fOption(option) {
    if (fOption != nullptr) fOption->SetManipulator(fManipulator);
}

KTool::~KTool() {
    // The manipulator goes first, so an option's destructor must not use it.
    delete fManipulator;
    delete fOption;
}

bool KTool::Activate(WView* context) {
    return fManipulator == nullptr || fManipulator->Activate(context);
}

bool KTool::Deactivate(WView* context) {
    return fManipulator == nullptr || fManipulator->Deactivate(context);
}

void KTool::MouseDown(const KToolEvent& event, WView* view) {
    if (fManipulator == nullptr) return;
    fManipulator->SetView(view);
    fManipulator->BeginTrack(event, view);
}

void KTool::MouseDrag(const KToolEvent& event, WView* view) {
    if (fManipulator == nullptr || !fManipulator->IsEnabled()) return;
    // ContinueTrack stands first so that tracking runs even without a view to redraw.
    if (fManipulator->ContinueTrack(event) && view != nullptr) view->Refresh(false);
}

void KTool::MouseUp(const KToolEvent& event, WView* view) {
    if (fManipulator == nullptr) return;
    // A disabled manipulator skips its button-up but is still unbound below.
    const bool changed = fManipulator->IsEnabled() && fManipulator->MouseUp(event);
    fManipulator->FinishTrack();
    if (changed && view != nullptr) view->Refresh(false);
}
