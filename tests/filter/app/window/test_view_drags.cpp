// Drags, double clicks and deletes in the main view, played through the
// view's window procedure and the window's tool handlers as a user makes
// them: a drag keeps all its motion whatever keys are held, a double click
// leaves the view as a click does, and a deletion at any moment of a drag
// leaves nothing behind that the drag could reach.
#include "main_window_fixture.h"

#include "app/resources/ResourceIds.h"
#include "app/scene/KestrelTools.h"
#include "app/scene/VKestrelSceneManager.h"
#include "app/scene/VKestrelView.h"
#include "app/scene/VTextManipulators.h"
#include "app/window/FilterProc.h"
#include "app/window/MainWindow.h"
#include "app/window/VKestrelWindow_Win.h"
#include "framework/K3DObjectManipulators.h"
#include "framework/K3DPicker.h"
#include "framework/K3DSelectedObject.h"
#include "framework/K3DSelection.h"
#include "framework/K3DSystem.h"
#include "framework/K3DViewMatrix.h"
#include "framework/VCLight.h"
#include "win32/win_headless.h"

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace headless = w32::headless;

constexpr std::int16_t kWidth = 160;
constexpr std::int16_t kHeight = 120;
// Where the light is made and every drag starts.
constexpr POINT kStart{80, 60};

POINT Plus(POINT p, POINT d) {
    return POINT{p.x + d.x, p.y + d.y};
}

POINT Half(POINT d) {
    return POINT{d.x / 2, d.y / 2};
}

LPARAM At(POINT p) {
    return MAKELPARAM(p.x, p.y);
}

HWND ViewWindow() {
    return gMainView->GetWindow();
}

void Down(POINT p) {
    SendMessageA(ViewWindow(), WM_LBUTTONDOWN, MK_LBUTTON, At(p));
}

void Move(POINT p) {
    SendMessageA(ViewWindow(), WM_MOUSEMOVE, MK_LBUTTON, At(p));
}

void Up(POINT p) {
    SendMessageA(ViewWindow(), WM_LBUTTONUP, 0, At(p));
}

// What the system sends for a double click: a click, then the double click
// and its button up.
void DoubleClick(POINT p) {
    Down(p);
    Up(p);
    SendMessageA(ViewWindow(), WM_LBUTTONDBLCLK, MK_LBUTTON, At(p));
    Up(p);
}

// Ctrl and Shift as held by the user.
void Hold(int modifiers) {
    headless::SetKeyDown(VK_CONTROL, (modifiers & kModifierControl) != 0);
    headless::SetKeyDown(VK_SHIFT, (modifiers & kModifierShift) != 0);
}

void Choose(int tool) {
    ASSERT_TRUE(gWindowObject->ChooseTool(tool)) << "tool " << tool;
}

VKestrelSceneManager& Scene() {
    return *gMainView->GetKestrelScene();
}

// Drawing is not tested here: the view draws no floor, text or path, and so
// every step of a drag draws quickly.
void HideScenery() {
    Scene().SetShowFloor(false);
    gMainView->SetShowText(false);
    gMainView->SetShowPath(false);
}

// A light made by a click of the light tool, which then hands back to the
// selection tool.
void AddLightAt(POINT p) {
    Choose(kToolLight);
    Down(p);
    Up(p);
}

// Everything a drag can change that a user sees: the text settings, the
// camera, the lights, whether letters are built hollow, and whether the
// truck is still zooming.
struct ViewState {
    std::vector<float> values;
    bool hollow = false;
    bool zooming = false;

    static ViewState Of(VKestrelView& view) {
        ViewState s;
        s.values = {view.GetSlide(),   view.GetSpacing(), view.GetRotate(),
                    view.GetRevolve(), view.GetTilt(),    view.GetWidth(),
                    view.GetHeight(),  view.GetDepth(),   view.GetFieldOfView()};
        KMatrix4x4 m;
        view.GetViewTransform(m);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) s.values.push_back(m.Get(r, c));
        const VKestrelSceneManager& scene = *view.GetKestrelScene();
        for (std::uint32_t i = 1; i <= scene.GetLightCount(); ++i) {
            KVector3D t;
            scene.GetLight(i)->GetTranslation(t);
            s.values.insert(s.values.end(), {t.x, t.y, t.z});
        }
        s.hollow = view.GetHollow();
        auto* truck =
            dynamic_cast<VTruckManipulator*>(view.GetToolAt(kToolTruck)->GetManipulator());
        s.zooming = truck != nullptr && truck->IsZooming();
        return s;
    }

    // What a step changed: the values as differences from before it.
    ViewState Minus(const ViewState& before) const {
        ViewState d = *this;
        for (std::size_t i = 0; i < d.values.size() && i < before.values.size(); ++i)
            d.values[i] -= before.values[i];
        return d;
    }

    // Empty when both agree to a small tolerance, else what differs.
    std::string DifferenceFrom(const ViewState& other) const {
        std::ostringstream out;
        if (values.size() != other.values.size()) out << "a different number of lights; ";
        for (std::size_t i = 0; i < values.size() && i < other.values.size(); ++i)
            if (std::fabs(values[i] - other.values[i]) >
                2e-3f * std::max(1.0f, std::fabs(values[i])))
                out << "value " << i << ": " << values[i] << " vs " << other.values[i] << "; ";
        if (hollow != other.hollow) out << "hollow " << hollow << " vs " << other.hollow << "; ";
        if (zooming != other.zooming)
            out << "zooming " << zooming << " vs " << other.zooming << "; ";
        return out.str();
    }
};

// The keys held through a drag and its two parts. The second part of a
// split drag starts where the light then is under the selection tool: under
// the cursor without keys, on the press's row with Shift (the motion is
// mostly horizontal), at the press with Ctrl (the light moves along the
// press's ray). The other tools read only the motion.
struct KeyCase {
    const char* name;
    POINT a, b, secondStart;
};
const KeyCase kNoKey{"no key", {12, 6}, {18, 8}, {12, 6}};
const KeyCase kShift{"Shift", {14, 2}, {16, 3}, {14, 0}};
const KeyCase kCtrl{"Ctrl", {2, 10}, {4, 14}, {0, 0}};

const KeyCase& KeysFor(int modifiers) {
    return modifiers == kModifierShift ? kShift : modifiers == kModifierControl ? kCtrl : kNoKey;
}

// Each tool a drag moves something with, with the keys that change what it
// does. The selection tool drags a light of its own each time (made at its
// start); the camera tools come last, since they move what the others press.
struct DragCase {
    int tool;
    int modifiers;
    const char* name;
};
constexpr DragCase kDragCases[] = {
    {kToolSelect, 0, "V"},
    {kToolSelect, kModifierShift, "V"},
    {kToolSelect, kModifierControl, "V"},
    {kToolSlideText, 0, "W"},
    {kToolSlideText, kModifierControl, "W"},
    {kToolScaleText, 0, "S"},
    {kToolScaleText, kModifierShift, "S"},
    {kToolDepthText, 0, "D"},
    {kToolRotateText, 0, "R"},
    {kToolRotateText, kModifierControl, "R"},
    {kToolTruck, 0, "T"},
    {kToolTruck, kModifierControl, "T"},
    {kToolOrbit, 0, "O"},
    {kToolPan, 0, "M"},
    {kToolRoll, 0, "C"},
};

std::string NameOf(const DragCase& c) {
    return std::string(c.name) + " with " + KeysFor(c.modifiers).name;
}

// One part of a drag: the press, moves, the release.
void DragPart(POINT from, POINT by, bool releaseWithMotion) {
    Down(from);
    Move(Plus(from, Half(by)));
    if (!releaseWithMotion) Move(Plus(from, by));
    Up(Plus(from, by)); // with motion: past the last move
}

class ViewDragTest : public MainWindowTest {
protected:
    // Each case of kDragCases in turn: the whole motion as one drag, moving
    // through every point and released at the last, or as two drags, the
    // first released past its last move and the second at it. What each
    // case changed in the view.
    std::vector<ViewState> RunDrags(bool split) {
        std::vector<ViewState> states;
        std::vector<bool> moved;
        RunStart(kWidth, kHeight, {[&] {
                     // Drawing is not what is tested here: the floor, the
                     // text and its path would take most of the time.
                     HideScenery();
                     int lights = 0;
                     for (const DragCase& c : kDragCases) {
                         const KeyCase& keys = KeysFor(c.modifiers);
                         POINT start = kStart;
                         if (c.tool == kToolSelect) {
                             start = POINT{30 + 45 * lights++, 40};
                             AddLightAt(start);
                         }
                         Choose(c.tool);
                         const ViewState before = ViewState::Of(*gMainView);
                         Hold(c.modifiers);
                         if (split) {
                             DragPart(start, keys.a, true);
                             DragPart(Plus(start, keys.secondStart), keys.b, false);
                         } else {
                             const POINT end = Plus(start, keys.a);
                             Down(start);
                             Move(Plus(start, Half(keys.a)));
                             Move(end);
                             Move(Plus(end, Half(keys.b)));
                             Move(Plus(end, keys.b));
                             Up(Plus(end, keys.b));
                         }
                         Hold(0);
                         const ViewState after = ViewState::Of(*gMainView);
                         moved.push_back(!after.DifferenceFrom(before).empty());
                         states.push_back(after.Minus(before));
                         // The light goes with its case: fewer to draw.
                         if (c.tool == kToolSelect) Scene().DeleteAllLights();
                     }
                     Click(ctl::kCancel);
                 }});
        for (std::size_t i = 0; i < moved.size(); ++i)
            EXPECT_TRUE(moved[i]) << NameOf(kDragCases[i]) << ": the drag changed nothing";
        return states;
    }
};

} // namespace

// For every tool and key, one drag ends where the same motion made as two
// drags does: nothing of the press's first step, of a key held from the
// press, of a release past the last move or of one at it is lost or added.
TEST_F(ViewDragTest, OneDragEndsWhereItsTwoPartsDoForEveryToolAndKey) {
    const auto whole = RunDrags(false);
    const auto parts = RunDrags(true);
    ASSERT_EQ(whole.size(), std::size(kDragCases));
    ASSERT_EQ(parts.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const std::string difference = whole[i].DifferenceFrom(parts[i]);
        EXPECT_TRUE(difference.empty()) << NameOf(kDragCases[i]) << ": " << difference;
    }
}

namespace {

// The first point beside `centre` (along its row, then its diagonal) where
// a press lands on the widget of a selected object.
POINT FindWidget(POINT centre) {
    K3DPicker* picker = K3DSystem::GetInstance()->GetPicker();
    picker->SetViewer(dynamic_cast<DExtViewer*>(static_cast<WView*>(gMainView)));
    for (int d = 1; d < 60; ++d)
        for (POINT step : {POINT{1, 0}, POINT{-1, 0}, POINT{1, 1}, POINT{-1, -1}}) {
            const POINT p{centre.x + d * step.x, centre.y + d * step.y};
            const WPoint points[2] = {
                WPoint{static_cast<std::int16_t>(p.y), static_cast<std::int16_t>(p.x)},
                WPoint{static_cast<std::int16_t>(p.y), static_cast<std::int16_t>(p.x)}};
            picker->Pick(points);
            if (picker->GetPickedSelection() != nullptr) return p;
        }
    ADD_FAILURE() << "no widget beside (" << centre.x << ", " << centre.y << ")";
    return centre;
}

bool InScene(VCModel* model) {
    VKestrelSceneManager& scene = Scene();
    for (std::uint32_t i = 1; i <= scene.GetModelCount(); ++i)
        if (scene.GetModel(i) == model) return true;
    return false;
}

} // namespace

// The moment of a drag at which the user presses Delete.
enum class DeleteAt { Press, Move, Release };

// A drag on a selected light with the selection tool, or on the widget of
// the menu's rotate and scale tools, with Delete pressed at each moment of
// it: the light goes, the drag ends there, and its later moves and release
// reach nothing (ASan sees every read of a deleted entry).
TEST_F(ViewDragTest, DeleteAtEachMomentOfADragEndsItAndDeletesTheLight) {
    struct Case {
        int tool;
        bool onWidget;
    };
    const Case cases[] = {
        {kToolSelect, false}, {kToolObjectRotate, true}, {kToolObjectScale, true}};
    const DeleteAt moments[] = {DeleteAt::Press, DeleteAt::Move, DeleteAt::Release};
    for (const Case& c : cases) {
        std::vector<std::function<void()>> steps;
        std::vector<std::string> seen;
        int lights = 0;
        for (DeleteAt moment : moments) {
            // Each moment on a light of its own, placed along the view's middle row.
            const POINT at{30 + 45 * static_cast<int>(moment), 60};
            auto press = std::make_shared<POINT>(at);
            steps.push_back([=, &lights] {
                HideScenery();
                AddLightAt(at);
                lights = static_cast<int>(Scene().GetLightCount());
                Choose(c.tool);
                Down(at); // selects the light alone
                Up(at);
                if (c.onWidget) *press = FindWidget(at);
                Down(*press);
                if (moment != DeleteAt::Press) Move(Plus(*press, POINT{6, 4}));
                if (moment == DeleteAt::Release) Up(Plus(*press, POINT{6, 4}));
            });
            steps.push_back([] { headless::PostKey(VK_DELETE); });
            steps.push_back([=, &lights, &seen] {
                Move(Plus(*press, POINT{12, 9}));
                Up(Plus(*press, POINT{14, 10}));
                std::ostringstream out;
                if (static_cast<int>(Scene().GetLightCount()) != lights - 1)
                    out << "lights " << Scene().GetLightCount() << " of " << lights << "; ";
                if (gMainView->IsDragging()) out << "still dragging; ";
                if (gViewCapturing != 0) out << "still capturing; ";
                if (gMainView->GetHollow()) out << "hollow letters; ";
                seen.push_back(out.str());
            });
        }
        steps.push_back([] { Click(ctl::kCancel); });
        RunStart(kWidth, kHeight, steps);
        ASSERT_EQ(seen.size(), std::size(moments)) << "tool " << c.tool;
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_EQ(seen[i], "") << "tool " << c.tool << ", Delete at moment " << i;
    }
}

namespace {

// Where the light's middle is drawn in the view.
POINT LightOnWindow(std::uint32_t index) {
    K3DViewMatrix* matrix = K3DSystem::GetInstance()->GetViewMatrix();
    matrix->SetViewer(dynamic_cast<DExtViewer*>(static_cast<WView*>(gMainView)));
    KVector3D p;
    Scene().GetLight(index)->GetTranslation(p);
    KMatrix4x4 view;
    gMainView->GetViewTransform(view);
    p.Transform(view);
    matrix->WorldToWindow(p);
    return POINT{static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))};
}

} // namespace

// A light selected shows its widget on it, nearer than the light where they
// meet: a drag of the selection tool pressed there moves that light with
// the cursor, and slides no text.
TEST_F(ViewDragTest, ADragPressedOnASelectedLightsWidgetMovesTheLight) {
    const POINT places[] = {{30, 40}, {120, 30}, {60, 90}};
    const POINT by{14, 9};
    struct Seen {
        POINT press, from, to;
        float slide;
    };
    std::vector<Seen> seen;
    RunStart(kWidth, kHeight, {[&] {
                 HideScenery();
                 for (const POINT at : places) {
                     AddLightAt(at);
                     Choose(kToolSelect);
                     Down(at); // selects the light alone
                     Up(at);
                     const std::uint32_t light = Scene().GetLightCount();
                     Seen s{FindWidget(at), LightOnWindow(light), {}, gMainView->GetSlide()};
                     Down(s.press);
                     Move(Plus(s.press, Half(by)));
                     Up(Plus(s.press, by));
                     s.to = LightOnWindow(light);
                     s.slide = gMainView->GetSlide() - s.slide;
                     seen.push_back(s);
                 }
                 Click(ctl::kCancel);
             }});
    ASSERT_EQ(seen.size(), std::size(places));
    for (const Seen& s : seen) {
        SCOPED_TRACE(testing::Message() << "pressed at (" << s.press.x << ", " << s.press.y << ")");
        EXPECT_NEAR(s.to.x - s.from.x, by.x, 1);
        EXPECT_NEAR(s.to.y - s.from.y, by.y, 1);
        EXPECT_EQ(s.slide, 0.0f);
    }
}

// Delete and Backspace with each kind of object selected: the light goes,
// the text and its path stay (the view keeps using them), and the render
// after it reads them.
TEST_F(ViewDragTest, DeleteTakesLightsButNeverTheTextOrItsPath) {
    enum Kind { kText, kPath, kLight };
    struct Case {
        Kind kind;
        int key;
        const char* name;
    };
    const Case cases[] = {
        {kText, VK_DELETE, "text, Delete"},
        {kPath, VK_BACK, "path, Backspace"},
        {kLight, VK_DELETE, "light, Delete"},
    };
    for (const Case& c : cases) {
        bool selected = false, textKept = false, pathKept = false;
        std::uint32_t lightsBefore = 0, lightsAfter = 0;
        const std::int16_t result =
            RunStart(kWidth, kHeight,
                     {
                         [&] {
                             AddLightAt(POINT{30, 30});
                             lightsBefore = Scene().GetLightCount();
                             // The menu's translate-and-scale tool selects what
                             // it is pressed on, models too.
                             PostMessageA(gMainDialog, WM_COMMAND, MAKEWPARAM(40016, 0), 0);
                         },
                         [&] {
                             K3DObject* object = Scene().GetLight(1);
                             if (c.kind == kText) object = gMainView->GetTextModel();
                             if (c.kind == kPath) object = gMainView->GetPathModel();
                             K3DSelection& selection = *gMainView->GetSelection();
                             // A press on the view's middle selects the path
                             // that runs through it; the others are selected
                             // as a press on them would.
                             if (c.kind == kPath) {
                                 Down(kStart);
                                 Up(kStart);
                             } else {
                                 selection.Select(object, 1, false);
                             }
                             selected = selection.GetCount() == 1 &&
                                        selection.GetEntry(1)->GetObject() == object;
                             headless::PostKey(c.key);
                         },
                         [&] {
                             textKept = gMainView->GetTextModel() != nullptr &&
                                        InScene(gMainView->GetTextModel());
                             pathKept = gMainView->GetPathModel() != nullptr &&
                                        InScene(gMainView->GetPathModel());
                             lightsAfter = Scene().GetLightCount();
                             SetDlgItemTextA(gMainDialog, ctl::kTextEdit, "Hi");
                             Click(ctl::kOk);
                         },
                     });
        EXPECT_TRUE(selected) << c.name;
        EXPECT_TRUE(textKept) << c.name;
        EXPECT_TRUE(pathKept) << c.name;
        EXPECT_EQ(lightsAfter, lightsBefore - (c.kind == kLight ? 1 : 0)) << c.name;
        EXPECT_EQ(result, 0) << c.name << ": the render after it";
    }
}

// A double click with each tool, the keys that start its modes held, leaves
// the view as the click before it did: no hollow letters, no zoom, no drag
// or capture left on, the dialog enabled.
TEST_F(ViewDragTest, ADoubleClickLeavesTheViewAsAClickDoes) {
    struct Case {
        int tool;
        int modifiers;
        const char* name;
    };
    const Case cases[] = {
        {kToolSlideText, 0, "W"},
        {kToolScaleText, 0, "S"},
        {kToolDepthText, 0, "D"},
        {kToolRotateText, kModifierControl, "R"},
        {kToolSelect, kModifierShift, "V"},
        {kToolTruck, kModifierControl, "T"},
        {kToolOrbit, 0, "O"},
    };
    std::vector<std::string> seen;
    RunStart(kWidth, kHeight, {[&] {
                 HideScenery();
                 for (const Case& c : cases) {
                     Choose(c.tool);
                     Hold(c.modifiers);
                     Down(kStart);
                     Up(kStart);
                     const ViewState click = ViewState::Of(*gMainView);
                     DoubleClick(kStart);
                     Hold(0);
                     std::string difference = ViewState::Of(*gMainView).DifferenceFrom(click);
                     if (gMainView->IsDragging()) difference += "still dragging; ";
                     if (gViewCapturing != 0) difference += "still capturing; ";
                     if (!IsWindowEnabled(gMainDialog)) difference += "dialog disabled; ";
                     seen.push_back(difference);
                 }
                 Click(ctl::kCancel);
             }});
    ASSERT_EQ(seen.size(), std::size(cases));
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], "") << cases[i].name;
}

// By hand: the rotate tool turns the text 1.25 degrees a pixel of
// horizontal motion, the release's own motion included: 8 pixels moved,
// then 16 more to the release, turn it 30 degrees.
TEST_F(ViewDragTest, TheReleaseOfARotateDragTurnsTheTextByItsOwnMotionToo) {
    float turned = 0.0f;
    bool hollowAfter = true;
    RunStart(kWidth, kHeight, {[&] {
                 HideScenery();
                 Choose(kToolRotateText);
                 const float before = gMainView->GetRotate();
                 Down(kStart);
                 Move(Plus(kStart, POINT{8, 0}));
                 Up(Plus(kStart, POINT{24, 0}));
                 turned = gMainView->GetRotate() - before;
                 hollowAfter = gMainView->GetHollow();
                 Click(ctl::kCancel);
             }});
    EXPECT_NEAR(turned, 30.0f, 1e-3f);
    EXPECT_FALSE(hollowAfter);
}
