// The editable scene in a 3D view of the stand-in: ids, selection entries and
// their widgets, the selection, the scene manager's lookups and commands,
// lights in the view, and the scene picker on real picks.
#include <cmath>
#include <numbers>

#include "BoxContent.h"
#include "ColorPickerDouble.h"
#include "GroupContents.h"
#include "SceneViewRig.h"
#include "framework/DDisplayGroup.h"
#include "framework/DRotateWidget.h"
#include "framework/DScaleWidget.h"
#include "framework/DStyleObject.h"
#include "framework/DWidgetFactory.h"
#include "framework/K3DHasSelection.h"
#include "framework/K3DViewMatrix.h"
#include "framework/VC3DSystem.h"
#include "framework/VCLight.h"
#include "framework/VCModel.h"
#include "framework/VCPickedPointTarget.h"
#include "framework/VCPicker.h"
#include "framework/VCSelectedObject.h"

namespace {

void ExpectPoint(const tuple_3d& p, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}

// A group of a box under a pick id of its own: put into a model, it makes
// hits carry any id a test wants.
class TaggedBox : public DDisplayGroup {
public:
    // The pick id is added before the box because a style in a group applies to what is submitted
    // after it.
    TaggedBox(std::uint32_t pickId, TQ3Point3D corner, float size) {
        Add(DPickIDStyle(pickId));
        Add(BoxContent(corner, size));
    }
};

// Fixture around a SceneViewRig, which holds the scene manager, the view and the camera. The
// helpers add objects the way the tests need them, with bounds already computed, and PickWorld
// turns a scene position into a real pick.
class Scene : public Q3FrameworkTest {
protected:
    void SetUp() override {
        Q3FrameworkTest::SetUp();
        // The double keeps its state in static members, so the counts and answers of an earlier
        // test have to be cleared.
        ColorPickerDouble::Reset();
        rig_ = std::make_unique<SceneViewRig>();
    }
    void TearDown() override {
        // The rig owns 3D objects and must go before the base class tears down.
        rig_.reset();
        Q3FrameworkTest::TearDown();
    }

    VCSceneManager& scene() { return rig_->scene(); }
    TestSceneView& view() { return rig_->view(); }
    VCSelection& selection() { return scene().GetSceneSelection(); }

    // A model of a box of the size centred at the point, with its bounds.
    VCModel* AddModel(TQ3Point3D centre, float size) {
        // BoxContent takes a corner, so half the size is subtracted from the centre: size 2 at (0,
        // 0, 4) starts at (-1, -1, 3).
        const float h = size / 2;
        VCModel* model =
            scene().NewModel(BoxContent({centre.x - h, centre.y - h, centre.z - h}, size));
        // Scale and rotate widgets take their size from the model's bounds, so these have to be
        // there before a widget is built.
        model->UpdateBounds(&view());
        return model;
    }
    VCModel* AddModelOf(const DObject& content) {
        // The result is used unchecked, so the scene manager must still have ids to give.
        VCModel* model = scene().NewModel(content);
        model->UpdateBounds(&view());
        return model;
    }
    // Adds the light by command, as a caller outside the scene would: the record carries the view
    // in and the new light out. Translate then moves the light from where the command put it.
    VCLight* AddLightAt(const KVector3D& position) {
        VCAddLightRecord record{&view(), nullptr};
        EXPECT_TRUE(scene().HandleCommand(VCSceneManager::kCommandAddLight, &record));
        // A failed EXPECT does not stop the helper, so a missing light is checked before use.
        if (record.light != nullptr) record.light->Translate(position);
        return record.light;
    }
    // Answers null when the object is not selected, as the cast passes a null pointer through.
    VCSelectedObject* EntryOf(K3DObject* object) {
        return static_cast<VCSelectedObject*>(selection().Find(object));
    }

    // Picks at the window point of a world point with the scene's picker.
    void PickWorld(VCPicker& picker, float x, float y, float z) {
        K3DViewMatrix matrices;
        matrices.SetViewer(&view());
        KVector3D p(x, y, z);
        // Replaces the scene position in p by the window position, which the next line rounds to
        // whole pixels.
        matrices.WorldToWindow(p);
        // WPoint takes the vertical coordinate first, so y comes before x.
        const WPoint points[2] = {WPoint{static_cast<std::int16_t>(std::lround(p.y)),
                                         static_cast<std::int16_t>(std::lround(p.x))},
                                  WPoint{}};
        picker.SetViewer(&view());
        picker.Pick(points);
    }

    // Some tests replace it to work with a scene manager class of their own.
    std::unique_ptr<SceneViewRig> rig_;
};

// Models and lights draw on one counter, so no two objects in a scene share an id and a pick id
// needs no mark for the kind of object.
TEST_F(Scene, IdsRunAcrossModelsAndLights) {
    EXPECT_EQ(AddModel({0, 0, 0}, 1)->GetObjectId(), 1u);
    EXPECT_EQ(AddLightAt(KVector3D(0, 0, 0))->GetObjectId(), 2u);
    EXPECT_EQ(AddModel({0, 0, 0}, 1)->GetObjectId(), 3u);
    EXPECT_EQ(scene().GetModelCount(), 2u);
    EXPECT_EQ(scene().GetLightCount(), 1u);
}

// An object id fills at most the low 24 bits, up to 0xFFFFFF, because handle ids use the bits
// above. When they are used up, NextObjectId answers 0 each time, and NewModel then answers null
// and adds nothing.
TEST(SceneIds, StopBeforeTheHandleBits) {
    // There is no fixture here, so the test opens and closes the 3D system itself. The inner block
    // makes sure the scene manager is destroyed before Q3Exit.
    ASSERT_EQ(Q3Initialize(), kQ3Success);
    {
        VCSceneManager scene;
        std::uint32_t last = 0;
        for (std::uint32_t i = 0; i < VC3DObject::kMaxObjectId; ++i) last = scene.NextObjectId();
        EXPECT_EQ(last, 0xFFFFFFu);
        EXPECT_EQ(scene.NextObjectId(), 0u);
        EXPECT_EQ(scene.NextObjectId(), 0u) << "the counter stays";
        EXPECT_EQ(scene.NewModel(BoxContent({0, 0, 0}, 1)), nullptr);
        EXPECT_EQ(scene.GetModelCount(), 0u);
    }
    EXPECT_EQ(Q3Exit(), kQ3Success);
}

TEST_F(Scene, AnEntryBuildsOneWidgetOfTheKindAndHangsItIntoTheObject) {
    VCModel* model = AddModel({0, 0, 0}, 2);
    // The group's size without a widget, against which each later count is measured.
    const std::size_t bare = GroupMembers(*model).size();
    selection().Select(model, DWidget::kScale, false);
    VCSelectedObject* entry = EntryOf(model);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetWidget(), nullptr) << "a model's entry waits for the selection's kind";
    // The handle id is the object id with the top bit set: 1 becomes 0x80000001.
    EXPECT_EQ(entry->GetHandleId(), 0x80000001u);

    selection().SetWidgetKind(DWidget::kScale);
    DWidget* scale = entry->GetWidget();
    ASSERT_NE(scale, nullptr);
    selection().SetWidgetKind(DWidget::kScale);
    EXPECT_EQ(entry->GetWidget(), scale) << "the same kind keeps the widget";
    {
        GroupMembers members(*model);
        ASSERT_EQ(members.size(), bare + 1);
        EXPECT_EQ(members[bare], scale->GetQ3Object()) << "at the end of the group";
    }

    // Changing the kind takes the old widget out of the model before the new one goes in, so the
    // group still has one member more than bare. Unlike the scale widget, the rotate widget is not
    // put at the end but behind the matrix at index 3.
    selection().SetWidgetKind(DWidget::kRotate);
    ASSERT_NE(entry->GetWidget(), nullptr);
    EXPECT_EQ(entry->GetWidget()->GetKind(), DWidget::kRotate);
    {
        GroupMembers members(*model);
        ASSERT_EQ(members.size(), bare + 1) << "the scale widget is gone";
        EXPECT_EQ(members.TypeAt(3), kQ3TransformTypeMatrix);
        EXPECT_EQ(members[4], entry->GetWidget()->GetQ3Object()) << "right after the rotation";
    }

    // Neither kind has a widget for an entry. A rotate widget is set first each time so that there
    // is one to remove.
    for (std::uint32_t kind : {4u, 0u}) {
        selection().SetWidgetKind(DWidget::kRotate);
        selection().SetWidgetKind(kind);
        EXPECT_EQ(entry->GetWidget(), nullptr) << "kind " << kind;
        EXPECT_EQ(GroupMembers(*model).size(), bare);
    }
}

TEST_F(Scene, AnEntryGoesQuietlyWhenItsWidgetIsNoLongerInTheObject) {
    VCModel* model = AddModel({0, 0, 0}, 2);
    selection().Select(model, DWidget::kNone, false);
    selection().SetWidgetKind(DWidget::kScale);
    // Takes the widget out past the entry, which still believes it is in the model's group when
    // the selection is cleared.
    model->RemoveFromGroup(*selection().GetSingle()->GetWidget());
    // ThrownCode answers 0 when nothing was thrown.
    EXPECT_EQ(ThrownCode([&] { selection().Clear(); }), 0);
    EXPECT_EQ(selection().GetCount(), 0u);
}

// The picked id is read relative to the entry's handle id. Bits 24 to 27 give the handle and the
// bits from 28 up the part, so adding 0x20000000 means part 2 and handle 0, while adding 5 << 24
// means handle 5 and no part.
TEST_F(Scene, EntriesDecodeTheIdsOfTheirWidgetsParts) {
    VCModel* model = AddModel({0, 0, 0}, 2);
    selection().Select(model, DWidget::kNone, false);
    VCSelectedObject* entry = EntryOf(model);
    // The start value 99 shows whether a call that answers false writes its output.
    std::uint16_t part = 99;
    std::uint16_t handle = 99;
    EXPECT_FALSE(entry->GetPickedPart(&part));
    EXPECT_FALSE(entry->GetPickedHandle(&handle));
    EXPECT_EQ(part, 99);

    const std::uint32_t h = entry->GetHandleId();
    entry->SetPickedId(h + 0x20000000);
    EXPECT_TRUE(entry->GetPickedPart(&part));
    EXPECT_EQ(part, 2);
    EXPECT_TRUE(entry->GetPickedHandle(&handle));
    EXPECT_EQ(handle, 0);

    entry->SetPickedId(h + (5u << 24));
    part = 99;
    EXPECT_FALSE(entry->GetPickedPart(&part));
    EXPECT_EQ(part, 99);
    EXPECT_TRUE(entry->GetPickedHandle(&handle));
    EXPECT_EQ(handle, 5);
    // A null output is allowed when the caller only wants to know whether a handle was picked.
    EXPECT_TRUE(entry->GetPickedHandle(nullptr));
}

// The factor falls as the camera moves away, and the handles' size in scene units is divided by
// it. At distance 40 the factor is 0.5 and the handle reaches 1 unit past the corner; at 20 the
// factor is 1 and it reaches 0.5.
TEST_F(Scene, HandlesKeepTheirSizeOnScreen) {
    VCModel* model = AddModel({0, 0, 0}, 2);
    selection().Select(model, DWidget::kNone, false);
    VCSelectedObject* entry = EntryOf(model);
    rig_->camera().SetLocation(KVector3D(0, 0, 40));
    EXPECT_FLOAT_EQ(entry->GetViewScaleFactor(), 0.5f);
    selection().SetWidgetKind(DWidget::kScale);
    GroupMembers widget(*entry->GetWidget());
    // Member 1 of the widget is corner 0, and member 3 of that is the geometry whose first point
    // is checked.
    GroupMembers corner0(widget[1]);
    // Half extent 1.
    ExpectPoint(PointsOf(corner0[3])[0], 1 + 1, 1, 1);

    // The view's scale adorner doubles the scene: the camera is 20 scene
    // units away.
    view().ApplyTransform(K3DViewAdorner::kScale, K3DViewAdorner::kConcatenate, KVector3D(2, 2, 2),
                          false);
    // The camera still stands at 40, but at scale 2 that is 20 scene units, so the factor is 20 /
    // 20 = 1.
    EXPECT_FLOAT_EQ(entry->GetViewScaleFactor(), 1.0f);
    // The members are fetched again because the earlier ones describe the widget before it was
    // rebuilt.
    GroupMembers rebuilt(*entry->GetWidget());
    // Message 20003 rebuilt the widget.
    ExpectPoint(PointsOf(GroupMembers(rebuilt[1])[3])[0], 1 + 0.5f, 1, 1);

    // The distance is zero here, and a plain division by it would give infinity.
    rig_->camera().SetLocation(KVector3D(0, 0, 0));
    EXPECT_TRUE(std::isfinite(entry->GetViewScaleFactor())) << "a camera at the centre";
    K3DView::SetCurrent(nullptr);
    EXPECT_EQ(entry->GetViewScaleFactor(), 1.0f) << "no current view";
}

TEST_F(Scene, SelectingReplacesExtendsAndToggles) {
    VCModel* a = AddModel({0, 0, 0}, 1);
    VCModel* b = AddModel({0, 0, 0}, 1);
    VCModel* c = AddModel({0, 0, 0}, 1);
    selection().Select(a, DWidget::kNone, false);
    selection().Select(b, DWidget::kNone, true);
    ASSERT_EQ(selection().GetCount(), 2u);
    // GetSingle answers an entry only when exactly one object is selected.
    EXPECT_EQ(selection().GetSingle(), nullptr);
    selection().Select(c, DWidget::kNone, false);
    ASSERT_EQ(selection().GetCount(), 1u);
    EXPECT_EQ(selection().GetSingle()->GetObject(), c);

    selection().Select(a, DWidget::kNone, true);
    selection().Select(b, DWidget::kNone, true);
    ASSERT_EQ(selection().GetCount(), 3u);
    // Entries count from 1 and stand in the order of selection, so c, selected first, stays in
    // front although it is the newest model.
    EXPECT_EQ(selection().GetEntry(1)->GetObject(), c);
    EXPECT_EQ(selection().GetEntry(2)->GetObject(), a);
    EXPECT_EQ(selection().GetEntry(3)->GetObject(), b);

    selection().Select(a, DWidget::kNone, false);
    // Clicking an object that is already selected must not drop the others.
    EXPECT_EQ(selection().GetCount(), 3u) << "selected again without extend: nothing changes";
    selection().Select(a, DWidget::kNone, true);
    EXPECT_EQ(selection().GetCount(), 2u) << "with extend: toggled off";
    // Selecting nothing without extend clears the selection.
    selection().Select(nullptr, DWidget::kNone, false);
    EXPECT_EQ(selection().GetCount(), 0u);
}

// The lookup needs the top bit and then compares the low 24 bits. 0x82000005 therefore finds the
// entry of object 5, while the plain 5 does not.
TEST_F(Scene, HandleIdsFindEntriesByTheirLowBits) {
    for (int i = 0; i < 5; ++i) AddModel({0, 0, 0}, 1);
    VCModel* five = scene().GetModel(5);
    selection().Select(five, DWidget::kNone, false);
    EXPECT_EQ(selection().FindByHandleId(0xFFFFFF), nullptr);
    EXPECT_EQ(selection().FindByHandleId(5), nullptr) << "an object id is no handle id";
    VCSelectedObject* entry = selection().FindByHandleId(0x82000005);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetObject(), five);
    // A successful lookup stores the whole id in the entry, where GetPickedPart and
    // GetPickedHandle later decode it.
    EXPECT_EQ(entry->GetPickedId(), 0x82000005u);

    // Models are matched by the low 24 bits as well, so 0xB0000005 finds model 5 and is kept as
    // its picked id.
    VCModel* found = scene().FindModelById(0xB0000005);
    EXPECT_EQ(found, five);
    EXPECT_EQ(found->GetPickedId(), 0xB0000005u);
    EXPECT_EQ(scene().FindModelById(7), nullptr);

    EXPECT_EQ(scene().FindSelectionEntry(five), entry);
    // This lookup sets the picked id back to the entry's plain handle id. Code that still needs
    // the id from a pick has to read it before calling FindSelectionEntry.
    EXPECT_EQ(entry->GetPickedId(), 0x80000005u);
    EXPECT_EQ(scene().FindSelectionEntry(scene().GetModel(1)), nullptr);

    VCHasSelection hasSelection(&view());
    EXPECT_EQ(hasSelection.GetSelection(), &selection());
}

// One id, 0x83000003, resolves differently depending on the selection. Unselected, its low bits
// lead to model 3; selected, the entry of that model takes it first and no object is reported. The
// three real objects stand at x = 100, away from the picked point.
TEST_F(Scene, PickIdsResolveToEntriesModelsAndLightsInTurn) {
    AddModel({100, 0, 0}, 1);
    VCLight* light = AddLightAt(KVector3D(100, 0, 0));
    VCModel* three = AddModel({100, 0, 0}, 1);
    ASSERT_EQ(light->GetObjectId(), 2u);
    ASSERT_EQ(three->GetObjectId(), 3u);
    // The only thing under the window centre: a box whose hits carry 0x83000003.
    TaggedBox decoy(0x83000003, {-1, -1, -1}, 2);
    AddModelOf(decoy);

    VCPicker picker;
    PickWorld(picker, 0, 0, 0);
    EXPECT_EQ(picker.GetPickedObject(), three) << "not selected: model 3 by the low bits";
    EXPECT_EQ(picker.GetPickedSelection(), nullptr);
    EXPECT_EQ(three->GetPickedId(), 0x83000003u);

    selection().Select(three, DWidget::kNone, false);
    PickWorld(picker, 0, 0, 0);
    EXPECT_EQ(picker.GetPickedObject(), nullptr);
    ASSERT_EQ(picker.GetPickedSelection(), EntryOf(three));
    EXPECT_EQ(EntryOf(three)->GetPickedId(), 0x83000003u);
    EXPECT_EQ(picker.FindSelectedObject(three), EntryOf(three));
}

// The low bits of 0x83000002 are those of light 2, but unlike a model a light does not match on
// them, so the pick yields nothing.
TEST_F(Scene, ALightAnswersOnlyItsWholeId) {
    AddModel({100, 0, 0}, 1);
    VCLight* light = AddLightAt(KVector3D(100, 0, 0));
    TaggedBox decoy(0x83000002, {-1, -1, -1}, 2);
    AddModelOf(decoy);
    VCPicker picker;
    PickWorld(picker, 0, 0, 0);
    EXPECT_EQ(picker.GetPickedObject(), nullptr);
    EXPECT_EQ(picker.GetPickedSelection(), nullptr);

    // Translate adds to the position, so the light moves from (100, 0, 0) to (0, 0, 5), in front
    // of the decoy, which ends at z = 1. Its hit carries the plain id 2 and is found.
    light->Translate(KVector3D(-100, 0, 5));
    PickWorld(picker, 0, 0, 5);
    EXPECT_EQ(picker.GetPickedObject(), light);
}

// The front box spans -1 to 1 in x and y, so a pick at 1.25 misses it and can only meet the handle
// or the back box, which spans -4 to 4.
TEST_F(Scene, AGrabbedHandleWinsOverTheModelBehindIt) {
    VCModel* front = AddModel({0, 0, 4}, 2);
    AddModel({0, 0, -4}, 8);
    selection().Select(front, DWidget::kNone, false);
    selection().SetWidgetKind(DWidget::kScale);
    // Beside corner 0 of the front box, (1, 1, 5), away from the three edges
    // that meet there; the back box lies behind it.
    VCPicker picker;
    PickWorld(picker, 1.25f, 1.25f, 5.0f);
    ASSERT_EQ(picker.GetPickedSelection(), EntryOf(front));
    EXPECT_EQ(picker.GetPickedObject(), nullptr);
    // Handle 0 adds no bits of its own, so the picked id is the object id with the top bit alone.
    EXPECT_EQ(EntryOf(front)->GetPickedId(), front->GetObjectId() | 0x80000000u);
    std::uint16_t handle = 99;
    EXPECT_TRUE(EntryOf(front)->GetPickedHandle(&handle));
    EXPECT_EQ(handle, 0);

    PickWorld(picker, 0.0f, 0.0f, 5.0f);
    EXPECT_EQ(picker.GetPickedObject(), front) << "the model's face, no handle";
}

// A curve model as the curve editors make it: its geometry, and a control
// point in front of it drawn under a handle id of its own.
class CurveModelDouble : public VCModel, public VCPickedPointTarget {
public:
    CurveModelDouble(const DObject& content, std::uint32_t id) : VCModel(content, id) {}
    // The picker calls this through VCPickedPointTarget when a hit on the model carries a point
    // id; the double only stores the id.
    void SetPickedPointId(std::uint32_t id) override { pickedPoint = id; }
    std::uint32_t pickedPoint = 0;
};

class CurveSceneManager : public VCSceneManager {
public:
    // Keeps the rules of the base method: the id comes from the scene's counter, and when none is
    // left the answer is null and nothing is added. AppendModel receives the new model and answers
    // it.
    VCModel* NewModel(const DObject& content) override {
        const std::uint32_t id = NextObjectId();
        return id == 0 ? nullptr : AppendModel(new CurveModelDouble(content, id));
    }
};

TEST_F(Scene, ACurveModelBehindItsControlPointHearsThePointsId) {
    // The old rig is released first; assigning alone would build the second rig while the first
    // still exists.
    rig_.reset();
    rig_ = std::make_unique<SceneViewRig>(std::make_unique<CurveSceneManager>());
    DDisplayGroup curve;
    curve.Add(BoxContent({-2, -2, -2}, 4));
    // The low 24 bits are the model's id, 1, and the point's number stands above them without the
    // top bit, so this is no widget handle. The style follows the first box, which therefore keeps
    // the model's own id.
    curve.Add(DPickIDStyle(0x03000001));
    curve.Add(BoxContent({-0.5f, -0.5f, 3}, 1));
    auto* model = dynamic_cast<CurveModelDouble*>(AddModelOf(curve));
    ASSERT_NE(model, nullptr);
    VCPicker picker;
    // The control point's box ends at z = 4, in front of the curve's box, which ends at z = 2.
    PickWorld(picker, 0, 0, 4);
    EXPECT_EQ(picker.GetPickedObject(), model);
    EXPECT_EQ(model->pickedPoint, 0x03000001u);
}

TEST_F(Scene, DeletingTheSelectionAsksTheSceneManager) {
    class Refusing : public VCSceneManager {
    public:
        // DeleteSelection asks this for the selected objects; a refused one stays in the scene and
        // stays selected.
        bool CanDelete(K3DObject* object) override { return object != refused; }
        K3DObject* refused = nullptr;
    };
    rig_.reset();
    auto refusing = std::make_unique<Refusing>();
    // The reference is taken before the pointer moves into the rig, as the manager is needed again
    // once the third model exists.
    Refusing& manager = *refusing;
    rig_ = std::make_unique<SceneViewRig>(std::move(refusing));
    VCModel* a = AddModel({0, 0, 0}, 1);
    VCLight* light = AddLightAt(KVector3D(3, 0, 0));
    VCModel* c = AddModel({0, 0, 0}, 1);
    manager.refused = c;
    selection().Select(a, DWidget::kNone, true);
    selection().Select(light, DWidget::kScale, true);
    selection().Select(c, DWidget::kNone, true);
    selection().SetWidgetKind(DWidget::kScale);
    scene().DeleteSelection();
    EXPECT_EQ(selection().GetCount(), 1u);
    EXPECT_EQ(selection().GetSingle()->GetObject(), c);
    EXPECT_EQ(scene().GetModelCount(), 1u);
    EXPECT_EQ(scene().GetLightCount(), 0u);
    // Deleting a light also takes it out of the view's light group, or it would go on lighting the
    // view.
    EXPECT_EQ(GroupMembers(view().GetLightGroup()).size(), 1u) << "the ambient light alone";
}

TEST_F(Scene, DeletingAllModelsEmptiesTheSelection) {
    AddModel({0, 0, 0}, 1);
    VCLight* light = AddLightAt(KVector3D(0, 0, 0));
    selection().Select(light, DWidget::kScale, false);
    // Clears the whole selection and not just the entries of models, while the light itself stays
    // in the scene.
    scene().DeleteAllModels();
    EXPECT_EQ(selection().GetCount(), 0u) << "even with only a light selected";
    EXPECT_EQ(scene().GetModelCount(), 0u);
    EXPECT_EQ(scene().GetLightCount(), 1u);
}

TEST_F(Scene, DeletedObjectsLeaveNoEntryBehind) {
    VCModel* model = AddModel({0, 0, 0}, 1);
    VCLight* light = AddLightAt(KVector3D(2, 0, 0));
    AddLightAt(KVector3D(4, 0, 0));
    selection().Select(model, DWidget::kNone, true);
    selection().Select(light, DWidget::kScale, true);
    // Removes the entries of the lights it deletes, so only the model is still selected.
    // DeleteModel then does the same for its own. An entry left behind would point to an object
    // that is gone.
    scene().DeleteAllLights();
    ASSERT_EQ(selection().GetCount(), 1u);
    scene().DeleteModel(model);
    EXPECT_EQ(selection().GetCount(), 0u);
    // A view change rebuilds the widgets of what is left: nothing.
    view().ApplyTransform(K3DViewAdorner::kScale, K3DViewAdorner::kConcatenate, KVector3D(2, 2, 2),
                          false);
    EXPECT_EQ(scene().GetLightCount(), 0u);
    EXPECT_EQ(scene().GetModelCount(), 0u);
}

TEST_F(Scene, AddingALightTakesTheViewTransformAndFollowsIt) {
    KMatrix4x4 turn;
    turn.SetAxisRotation(1, std::numbers::pi_v<float> / 2);
    // Only the rotation is given; the null arguments stand for the other two transforms.
    view().SetTransforms(nullptr, &turn, nullptr);
    VCLight* light = AddLightAt(KVector3D(1, 0, 0));
    ASSERT_NE(light, nullptr);
    TQ3Point3D location{};
    Q3PointLight_GetLocation(light->GetLight()->GetQ3Object(), &location);
    ExpectPoint(KVector3D(location), 0, 0, -1, 1e-6f);
    // The ambient light and the new one.
    EXPECT_EQ(GroupMembers(view().GetLightGroup()).size(), 2u);

    // Lights already in the scene are told of the changed view transform, so this one moves back
    // to its own position without further calls.
    view().ResetAll();
    Q3PointLight_GetLocation(light->GetLight()->GetQ3Object(), &location);
    ExpectPoint(KVector3D(location), 1, 0, 0, 0.0f);

    TQ3BoundingBox box{};
    light->GetBoundingBox(box);
    ExpectPoint(KVector3D(box.min), -0.5f, -0.5f, -0.5f, 1e-3f);
    ExpectPoint(KVector3D(box.max), 0.5f, 0.5f, 0.5f, 1e-3f);
    // From (1, 0, 4) to the light at (1, 0, 0) is 4.
    EXPECT_NEAR(scene().MaxLightDistance(KVector3D(1, 0, 4)), 4.0f, 1e-6f);
}

TEST_F(Scene, TheAmbientLightAndItsStoredColour) {
    // The ambient light has no position and does not count, so a scene without other lights gives
    // 0.
    EXPECT_EQ(scene().MaxLightDistance(KVector3D(1, 2, 3)), 0.0f);
    scene().SetAmbientColorF(1.0f, 0.5f, 0.0f);
    std::uint16_t r = 0, g = 0, b = 0;
    scene().GetAmbientColor(r, g, b);
    EXPECT_EQ(r, 65535);
    // 0.5 times 65535 is 32767.5, and the fraction is cut off.
    EXPECT_EQ(g, 32767);
    EXPECT_EQ(b, 0);
    scene().SetAmbientColor(0, 65535, 0);
    EXPECT_EQ(scene().GetAmbientLight().GetLightData().color.g, 1.0f);
    scene().SetAmbientBrightness(0.7f);
    EXPECT_EQ(scene().GetAmbientBrightness(), 0.7f);
    GroupMembers lights(view().GetLightGroup());
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0], scene().GetAmbientLight().GetQ3Object());
}

TEST_F(Scene, ALightMissingFromTheViewsGroupIsStillDeleted) {
    VCLight* kept = AddLightAt(KVector3D(1, 0, 0));
    VCLight* gone = AddLightAt(KVector3D(2, 0, 0));
    // The light is removed from the view's group past the scene manager, so deleting it later
    // finds nothing there to remove.
    view().GetLightGroup().Remove(*gone->GetLight());
    selection().Select(kept, DWidget::kNone, true);
    selection().Select(gone, DWidget::kNone, true);
    EXPECT_EQ(ThrownCode([&] { scene().DeleteSelection(); }), 0);
    EXPECT_EQ(scene().GetLightCount(), 0u);
    EXPECT_EQ(selection().GetCount(), 0u);

    VCLight* third = AddLightAt(KVector3D(3, 0, 0));
    // Without a current view there is no light group to take the light from, but the scene must
    // still give it up.
    K3DView::SetCurrent(nullptr);
    scene().DeleteObject(third);
    EXPECT_EQ(scene().GetLightCount(), 0u) << "no current view: deleted all the same";
}

TEST_F(Scene, CommandsAndSubmitFlags) {
    VCAddLightRecord record{&view(), nullptr};
    EXPECT_TRUE(scene().HandleCommand(VCSceneManager::kCommandAddLight, &record));
    ASSERT_NE(record.light, nullptr);
    // Moved aside so that the picks below cannot hit the light.
    record.light->Translate(KVector3D(100, 0, 0));
    EXPECT_FALSE(scene().HandleCommand(4242, nullptr)) << "up the chain, and nobody there";

    AddModel({0, 0, 0}, 4);
    VCPicker picker;
    PickWorld(picker, 0, 0, 2);
    EXPECT_NE(picker.GetPickedObject(), nullptr);
    // A pick runs on what the scene submits, so models that are not submitted cannot be picked
    // either.
    scene().SetSubmitModels(false);
    EXPECT_FALSE(scene().GetSubmitModels());
    PickWorld(picker, 0, 0, 2);
    EXPECT_EQ(picker.GetPickedObject(), nullptr) << "models not submitted";
}

// A cancelled picker must leave the light's colour alone, and an accepted one must set it. The
// picker works with 16-bit components: 0.5 is shown as 32767, and an answer of 65535 comes back as
// 1.0.
TEST_F(Scene, EditingALightsColourGoesThroughTheColourPicker) {
    VCLight* light = AddLightAt(KVector3D(0, 0, 0));
    VCModel* model = AddModel({0, 0, 0}, 1);
    selection().Select(model, DWidget::kNone, false);
    selection().GetSingle()->EditColor();
    EXPECT_EQ(ColorPickerDouble::requests, 0) << "a model has no colour to edit";

    light->SetColor(1.0f, 0.5f, 0.0f);
    selection().Select(light, DWidget::kNone, false);
    ColorPickerDouble::picks = false;
    selection().GetSingle()->EditColor();
    EXPECT_EQ(ColorPickerDouble::requests, 1);
    EXPECT_EQ(ColorPickerDouble::prompt, " Select light color:");
    EXPECT_EQ(ColorPickerDouble::shown.green, 32767);
    float r = 0, g = 0, b = 0;
    light->GetColor(r, g, b);
    EXPECT_EQ(g, 0.5f) << "cancelled: unchanged";

    ColorPickerDouble::picks = true;
    ColorPickerDouble::answer = {0, 65535, 0};
    selection().GetSingle()->EditColor();
    light->GetColor(r, g, b);
    EXPECT_EQ(r, 0.0f);
    EXPECT_EQ(g, 1.0f);
}

TEST_F(Scene, RingsAndGuidesReachOnlyTheirWidgetKinds) {
    VCModel* model = AddModel({0, 0, 0}, 2);
    selection().Select(model, DWidget::kNone, false);
    selection().SetWidgetKind(DWidget::kScale);
    K3DSelectedObject* entry = selection().GetSingle();
    // The entry has a scale widget now, so highlighting a ring has nothing to act on and must do
    // no harm.
    entry->HighlightRing(1, true);
    entry->ShowScaleGuides(KVector3D(1, 0, 0), true);
    // The cast relies on the widget kind set above; the entry itself only knows a DWidget.
    EXPECT_TRUE(static_cast<DScaleWidget*>(entry->GetWidget())->GuideLinesShown());
    selection().SetWidgetKind(DWidget::kRotate);
    // Now the reverse case: a rotate widget has no guide lines, and the call must pass without
    // effect.
    entry->ShowScaleGuides(KVector3D(1, 0, 0), true);
    entry->HighlightRing(3, true);
    auto* rotate = static_cast<DRotateWidget*>(entry->GetWidget());
    TQ3ColorRGB c = DiffuseOf(rotate->GetRing(3)->GetAttributeSet());
    EXPECT_EQ(c.g, 0.0f) << "magenta";
    // A box of side 2 has a half diagonal of the square root of 3, about 1.73.
    EXPECT_NEAR(rotate->GetRadius(), std::sqrt(3.0f), 0.05f) << "the bounding sphere's radius";

    // Hides the widget by clearing the drawn bit of its group; the entry keeps it, so its state
    // can still be read.
    scene().ShowWidgets(false);
    TQ3DisplayGroupState state = 0;
    Q3DisplayGroup_GetState(rotate->GetQ3Object(), &state);
    EXPECT_EQ(state & kQ3DisplayGroupStateMaskIsDrawn, 0u);
}

TEST(WidgetFactory, MakesEachSharedWidgetOnceAndGoesWithTheSystem) {
    {
        // The system lives in an inner block, so the checks after it see what its destruction
        // leaves behind.
        VC3DSystem system;
        EXPECT_NE(dynamic_cast<VCPicker*>(system.GetPicker()), nullptr);
        EXPECT_NE(system.GetViewMatrix(), nullptr);
        DWidgetFactory& factory = DWidgetFactory::Get();
        EXPECT_EQ(&DWidgetFactory::Get(), &factory);
        DWidget* scale = factory.GetWidget(1);
        ASSERT_NE(scale, nullptr);
        EXPECT_EQ(factory.GetWidget(1), scale);
        EXPECT_EQ(scale->GetKind(), DWidget::kScale);
        EXPECT_EQ(factory.GetWidget(2)->GetKind(), DWidget::kRotate);
        // These kinds get a shared widget too, but it reports no kind of its own.
        for (std::uint32_t kind : {3u, 4u, 5u, 6u}) {
            ASSERT_NE(factory.GetWidget(kind), nullptr);
            EXPECT_EQ(factory.GetWidget(kind)->GetKind(), DWidget::kNone);
        }
        // Numbers outside 1 to 6 answer null.
        for (std::uint32_t kind : {0u, 7u, 8u}) EXPECT_EQ(factory.GetWidget(kind), nullptr);
    }
    EXPECT_EQ(DWidgetFactory::GetInstance(), nullptr) << "released with the 3D system";
    // Widgets, picker and matrices must have released all their 3D objects by now; a reference
    // kept too long shows here.
    EXPECT_EQ(q3_live_objects(), 0u);
}

} // namespace
