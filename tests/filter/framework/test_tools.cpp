// Tools and the tool handler: modifiers, activation, events and redraws.
#include <gtest/gtest.h>

#include <vector>

#include "framework/KToolHandler.h"
#include "framework/WView.h"

namespace {

struct CountingView : WView {
    // Counts instead of drawing, so a test can tell how many redraws the handler asked for.
    void Draw() override { ++draws; }
    int draws = 0;
};

// A manipulator that records what it is given and answers as told.
struct ScriptedManipulator : KManipulator {
    bool Activate(WView*) override {
        ++activations;
        return acceptActivation;
    }
    bool Deactivate(WView*) override { return acceptDeactivation; }
    void MouseDown(const KToolEvent& event) override { events.push_back(event); }
    // Shares the events list with MouseDown, so the size of that list counts both, while tracks
    // counts these calls alone.
    void Track(const KToolEvent& event, bool* changed) override {
        events.push_back(event);
        ++tracks;
        *changed = trackChanges;
    }

    bool acceptActivation = true;
    bool acceptDeactivation = true;
    bool trackChanges = false;
    int activations = 0;
    int tracks = 0;
    std::vector<KToolEvent> events;
};

// A manipulator that overrides neither Track nor EndTrack.
struct PlainManipulator : KManipulator {
    void MouseDown(const KToolEvent&) override { ++downs; }
    int downs = 0;
};

// The order of the members matters: they are initialised as declared, so the view stands before
// the handler that takes its address, and the manipulator before the tool that takes its pointer.
// The tool owns the manipulator; the pointer here is for looking at it and must not be deleted.
struct ToolRig {
    CountingView view;
    KToolHandler handler{&view};
    ScriptedManipulator* manipulator = new ScriptedManipulator();
    KTool tool{manipulator, nullptr};
};

TEST(ToolHandler, TheKeyDownByteOfAKeyStateSetsAModifierAndTheToggleBitDoesNot) {
    CountingView view;
    KToolHandler handler(&view);
    // Values as the Windows key state call returns them: the top bit says that the key is down,
    // the lowest that it is toggled. A bit anywhere in the upper byte counts as down, hence
    // 0x0100. The casts are needed because 0x8000 is 32768, too large for a 16-bit signed value,
    // and braces reject the narrowing.
    const struct {
        std::int16_t state;
        bool set;
    } cases[] = {{0x0001, false},
                 {static_cast<std::int16_t>(0x8000), true},
                 {static_cast<std::int16_t>(0xFF80), true},
                 {0x0100, true},
                 {0, false}};
    for (const auto& c : cases) {
        // First puts the modifier into the opposite state, so each case has to change it. For
        // 0x0001 shift is switched on here and must be off after the next line.
        handler.SetModifier(kModifierShift, c.set ? 0 : static_cast<std::int16_t>(0x8000));
        handler.SetModifier(kModifierShift, c.state);
        EXPECT_EQ((handler.GetModifiers() & kModifierShift) != 0, c.set) << std::hex << c.state;
    }
    handler.SetModifier(kModifierControl, static_cast<std::int16_t>(0x8000));
    handler.SetModifier(kModifierAlt, static_cast<std::int16_t>(0x8000));
    // An exact match also shows that shift, released by the last case, has not stayed behind.
    EXPECT_EQ(handler.GetModifiers(), kModifierControl | kModifierAlt);
    handler.ClearModifiers();
    EXPECT_EQ(handler.GetModifiers(), 0);
    EXPECT_EQ(view.GetAttachmentEntry(0), &handler) << "attached to its view";
}

TEST(ToolHandler, EventsCarryTheWindowPointTwiceAndTheModifiers) {
    ToolRig rig;
    ASSERT_TRUE(rig.handler.SetTool(&rig.tool));
    rig.handler.SetModifier(kModifierShift, static_cast<std::int16_t>(0x8000));
    rig.handler.MouseDown(12, 34);
    // Selecting the tool activates it but sends it no event, so the button down is the sole entry.
    ASSERT_EQ(rig.manipulator->events.size(), 1u);
    const KToolEvent& e = rig.manipulator->events[0];
    EXPECT_EQ(e.point.h, 12);
    EXPECT_EQ(e.point.v, 34);
    EXPECT_EQ(e.localPoint.h, 12);
    EXPECT_EQ(e.localPoint.v, 34);
    EXPECT_EQ(e.modifiers, kModifierShift);
    EXPECT_EQ(rig.manipulator->GetTrackedView(), &rig.view);
}

TEST(ToolHandler, ADragRedrawsOnlyWhenTheManipulatorReportsAChange) {
    ToolRig rig;
    rig.handler.SetTool(&rig.tool);
    rig.handler.MouseDown(1, 1);
    rig.handler.MouseDrag(2, 2);
    // The manipulator was tracked but reported no change, so the view is left as it is.
    EXPECT_EQ(rig.view.draws, 0);
    rig.manipulator->trackChanges = true;
    rig.handler.MouseDrag(3, 3);
    EXPECT_EQ(rig.view.draws, 1);
    rig.handler.MouseUp(4, 4);
    EXPECT_EQ(rig.view.draws, 2) << "EndTrack tracks the last step";
    // Two drags and the release, which goes through Track as well.
    EXPECT_EQ(rig.manipulator->tracks, 3);
}

TEST(ToolHandler, AToolThatRefusesActivationGetsNoDragOrUpUntilADownIsAccepted) {
    ToolRig rig;
    rig.manipulator->acceptActivation = false;
    EXPECT_TRUE(rig.handler.SetTool(&rig.tool)) << "the switch itself succeeds";
    EXPECT_FALSE(rig.handler.HasAccepted());
    rig.handler.MouseDown(1, 1);
    rig.handler.MouseDrag(2, 2);
    rig.handler.MouseUp(3, 3);
    EXPECT_TRUE(rig.manipulator->events.empty());
    // Once from SetTool and once from MouseDown. The drag and the release do not ask again; they
    // are dropped while the tool has not accepted.
    EXPECT_EQ(rig.manipulator->activations, 2) << "asked again at the button down";

    rig.manipulator->acceptActivation = true;
    rig.handler.MouseDown(5, 6);
    rig.handler.MouseDrag(7, 8);
    // The accepted down and the drag after it. Nothing from the refused round is delivered late.
    EXPECT_EQ(rig.manipulator->events.size(), 2u);
}

TEST(ToolHandler, SettingTheActiveToolAgainChangesNothingAndARefusingToolStays) {
    ToolRig rig;
    rig.handler.SetTool(&rig.tool);
    EXPECT_TRUE(rig.handler.SetTool(&rig.tool));
    // Still the one activation from the first SetTool: choosing the active tool again succeeds
    // without asking it anything.
    EXPECT_EQ(rig.manipulator->activations, 1);
    rig.manipulator->acceptDeactivation = false;
    KTool other(new PlainManipulator(), nullptr);
    // The active tool is asked to deactivate before the switch. Its refusal makes SetTool answer
    // false and keeps it in place, and the same call goes through once it agrees.
    EXPECT_FALSE(rig.handler.SetTool(&other));
    EXPECT_EQ(rig.handler.GetTool(), &rig.tool);
    rig.manipulator->acceptDeactivation = true;
    EXPECT_TRUE(rig.handler.SetTool(&other));
    EXPECT_EQ(rig.handler.GetTool(), &other);
}

TEST(ToolHandler, AManipulatorWithoutTrackingReportsNoChange) {
    CountingView view;
    KToolHandler handler(&view);
    auto* plain = new PlainManipulator();
    KTool tool(plain, nullptr);
    handler.SetTool(&tool);
    handler.MouseDown(1, 1);
    handler.MouseDrag(2, 2);
    handler.MouseUp(3, 3);
    EXPECT_EQ(plain->downs, 1);
    EXPECT_EQ(view.draws, 0);
    KToolEvent event;
    // This manipulator is a fresh temporary that has had no button down through a handler, so it
    // has no view to track in.
    EXPECT_FALSE(PlainManipulator().MouseUp(event)) << "no view bound: no change";
}

struct RecordingOption : KToolOption {
    // Keeps the pointer that the tool passes on; the option does not own it.
    void SetManipulator(KManipulator* m) override { given = m; }
    KManipulator* given = nullptr;
};

TEST(Tool, AnOptionLearnsItsManipulatorAndBothGoWithTheTool) {
    // The tool takes over the option and the manipulator and deletes both, so the test must not
    // delete them.
    auto* option = new RecordingOption();
    auto* manipulator = new PlainManipulator();
    KTool tool(manipulator, option);
    EXPECT_EQ(option->given, manipulator);
    EXPECT_TRUE(KSystem::StillDown());
}

} // namespace
