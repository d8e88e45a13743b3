/*
 * Passes window mouse calls on to the active tool, gated by two flags: the tool's answer to
 * Activate and whether a drag is open. SetTool and MouseDown go through EndDrag first, which
 * replays the last stored point as a MouseUp, so a tool sees its drag closed before another
 * begins.
 */
#include "framework/KToolHandler.h"

#include "framework/WView.h"

KToolHandler::KToolHandler(WView* view) : WAttachment(kAnyMessage, true), fView(view) {
    if (fView != nullptr) fView->AddAttachment(this, false);
}

KToolHandler::~KToolHandler() {
    if (fView != nullptr) fView->RemoveAttachment(this);
}

bool KToolHandler::SetTool(KTool* tool) {
    if (tool == fTool) return true;
    // Must come before Deactivate and the change of fTool, so that the closing button up reaches
    // the tool that took the button down.
    EndDrag();
    bool result = true;
    if (fTool != nullptr) result = fTool->Deactivate(fView);
    if (result) {
        fTool = tool;
        if (fTool != nullptr) fAccepted = fTool->Activate(fView);
    }
    return result;
}

void KToolHandler::SetModifier(std::uint16_t bits, std::int16_t keyState) {
    // A state of -32768 is 0x8000 and sets the bits; 1 is 0x0001, with an empty high byte, and
    // clears them.
    if ((static_cast<std::uint16_t>(keyState) & 0xFF00u) != 0) {
        fModifiers = static_cast<std::uint16_t>(fModifiers | bits);
    } else {
        fModifiers = static_cast<std::uint16_t>(fModifiers & ~bits);
    }
}

void KToolHandler::MakeEvent(KToolEvent& event, std::int16_t x, std::int16_t y) const {
    event.localPoint = WPoint{y, x};
    event.point = event.localPoint;
    event.modifiers = fModifiers;
}

void KToolHandler::MouseDown(std::int16_t x, std::int16_t y) {
    EndDrag();
    if (!fAccepted && fTool != nullptr) fAccepted = fTool->Activate(fView);
    if (!fAccepted || fTool == nullptr) return;
    KToolEvent event;
    MakeEvent(event, x, y);
    fDragging = true;
    fLastX = x;
    fLastY = y;
    const ToolAction action(*this);
    fTool->MouseDown(event, fView);
}

void KToolHandler::MouseDrag(std::int16_t x, std::int16_t y) {
    if (!fDragging || !fAccepted || fTool == nullptr) return;
    KToolEvent event;
    MakeEvent(event, x, y);
    fLastX = x;
    fLastY = y;
    const ToolAction action(*this);
    fTool->MouseDrag(event, fView);
}

void KToolHandler::MouseUp(std::int16_t x, std::int16_t y) {
    if (!fDragging) return;
    // Cleared before the tool is called, so an EndDrag made from within the tool's MouseUp finds
    // no drag and sends no second button up.
    fDragging = false;
    if (!fAccepted || fTool == nullptr) return;
    KToolEvent event;
    MakeEvent(event, x, y);
    const ToolAction action(*this);
    fTool->MouseUp(event, fView);
}

void KToolHandler::EndDrag() {
    if (fDragging) MouseUp(fLastX, fLastY);
}
