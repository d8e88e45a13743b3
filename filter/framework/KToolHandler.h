// KToolHandler: the view's keeper of the active tool and the modifier keys.
// It turns each window mouse call into a tool event for the active tool,
// but only once that tool has agreed to take input; a tool that refused is
// asked again at the next button down.
//
// A drag runs from a button down to its button up, and moves and the
// button up reach the tool only within one. A drag belongs to the tool that
// took its button down: choosing another tool, a second button down, or
// EndDrag (before the scene loses what a drag may hold) ends it first, as a
// button up at the drag's last point. It attaches itself to the view (not
// owned), does nothing for the view's messages, and takes itself out of the
// view when it goes, so it must go before the view.
#pragma once

#include <cstdint>

#include "framework/KTool.h"
#include "framework/WAttachment.h"

class KToolHandler : public WAttachment {
public:
    explicit KToolHandler(WView* view);
    ~KToolHandler() override;

    void Perform(std::uint32_t, void*) override {}

    // Ends a drag under way; false, and the old tool kept, when the old tool
    // refuses to go.
    bool SetTool(KTool* tool);
    KTool* GetTool() const { return fTool; }
    bool HasAccepted() const { return fAccepted; }

    // Window coordinates.
    void MouseDown(std::int16_t x, std::int16_t y);
    void MouseDrag(std::int16_t x, std::int16_t y);
    void MouseUp(std::int16_t x, std::int16_t y);
    // A drag under way ends with a button up at its last point.
    void EndDrag();
    bool IsDragging() const { return fDragging; }
    // Whether a tool is at work now: taking a button down, a move or a
    // button up, or an action of its own by another way (ToolAction).
    bool IsHandlingTool() const { return fToolActions > 0; }

    // A tool at work for as long as it lives.
    class ToolAction {
    public:
        explicit ToolAction(KToolHandler& handler) : fHandler(handler) { ++fHandler.fToolActions; }
        ~ToolAction() { --fHandler.fToolActions; }
        ToolAction(const ToolAction&) = delete;
        ToolAction& operator=(const ToolAction&) = delete;

    private:
        KToolHandler& fHandler;
    };

    // Sets the bits when the key state's key-down byte (the high byte) has
    // any bit set, else clears them.
    void SetModifier(std::uint16_t bits, std::int16_t keyState);
    void ClearModifiers() { fModifiers = 0; }
    std::uint16_t GetModifiers() const { return fModifiers; }

    // point = local point = (v y, h x); the modifiers as last set.
    void MakeEvent(KToolEvent& event, std::int16_t x, std::int16_t y) const;

private:
    KTool* fTool = nullptr;
    WView* fView;
    bool fAccepted = false;
    std::uint16_t fModifiers = 0;
    bool fDragging = false;
    std::int16_t fLastX = 0;
    std::int16_t fLastY = 0;
    int fToolActions = 0;
};
