// View adorners: edits, their broadcast and redraw, and the transform a
// renderer sees.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "BoxView.h"
#include "Q3FrameworkTest.h"
#include "WindowRig.h"
#include "framework/DViewerObject.h"
#include "framework/K3DViewAdorner.h"
#include "qd3d/q3_recording_renderer.h"

namespace {

// Copies the matrix while the message is being delivered, so later checks do not depend on the
// sender's pointer staying valid.
struct TransformListener : KListener {
    void ListenToMessage(std::uint32_t message, void* parameter) override {
        if (message != kMessageViewTransformChanged) return;
        ++changes;
        last = *static_cast<KMatrix4x4*>(parameter);
    }
    int changes = 0;
    KMatrix4x4 last;
};

// The box view draws in the rig's child window, so it is built after the rig and destroyed before
// it, and the base fixture is set up first and torn down last.
class AdornerTest : public Q3ElementsTest {
protected:
    std::unique_ptr<WindowRig> rig;
    std::unique_ptr<BoxView> box;
    TransformListener listener;

    void SetUp() override {
        Q3ElementsTest::SetUp();
        rig = std::make_unique<WindowRig>(80, 60);
        box = std::make_unique<BoxView>(rig->child);
        box->SetUp();
    }
    void TearDown() override {
        box.reset();
        rig.reset();
        Q3ElementsTest::TearDown();
    }
};

void ExpectMatrix(const KMatrix4x4& m, const float (&expected)[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m.Get(r, c), expected[r][c], 1e-5f) << r << "," << c;
}

// The adorner is given the view it decorates, and one edit with the last argument true must cause
// exactly one broadcast and one single-pass draw.
TEST_F(AdornerTest, AScaleEditGivesTheDiagonalTellsOnceAndRedrawsOnce) {
    K3DViewAdorner adorner(box.get());
    adorner.AddListener(&listener);
    adorner.ApplyTransform(K3DViewAdorner::kScale, K3DViewAdorner::kConcatenate,
                           KVector3D(3.0f, 3.0f, 3.0f), true);
    const float diagonal[4][4] = {{3, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 1}};
    ExpectMatrix(adorner.GetCombined(), diagonal);
    EXPECT_EQ(listener.changes, 1);
    ExpectMatrix(listener.last, diagonal);
    EXPECT_EQ(box->draws, 1);
    EXPECT_EQ(box->passes, 1);

    // Another mode changes nothing but still tells and redraws.
    adorner.ApplyTransform(K3DViewAdorner::kScale, 2, KVector3D(5.0f, 5.0f, 5.0f), true);
    ExpectMatrix(adorner.GetCombined(), diagonal);
    EXPECT_EQ(listener.changes, 2);
    EXPECT_EQ(box->draws, 2);
    // The last argument is false here, so the matrix returns to the identity while the draw count
    // stays at 2.
    adorner.ApplyTransform(K3DViewAdorner::kScale, K3DViewAdorner::kReset, KVector3D(), false);
    ExpectMatrix(adorner.GetCombined(), {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    EXPECT_EQ(box->draws, 2);
}

TEST_F(AdornerTest, SetTransformsResetsKeepsTheScaleDiagonalAndTellsOnce) {
    K3DViewAdorner adorner(box.get());
    adorner.AddListener(&listener);
    adorner.ApplyTransform(
        K3DViewAdorner::kPan, K3DViewAdorner::kConcatenate,
        [] {
            KMatrix4x4 m;
            m.SetTranslation(1, 2, 3);
            return m;
        }(),
        false);
    // The pan edit above has already been broadcast, so the count restarts to isolate what
    // SetTransforms sends.
    listener.changes = 0;
    // Null for all three parts clears the pan back to the identity, with one message for the whole
    // call and not one for each part.
    adorner.SetTransforms(nullptr, nullptr, nullptr);
    EXPECT_EQ(listener.changes, 1);
    ExpectMatrix(adorner.GetCombined(), {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});

    KMatrix4x4 scale;
    scale.Set(0, 0, 2.0f);
    // This off-diagonal 7 is here to be dropped: only the diagonal 2, 1, 4 comes back from
    // GetTransforms.
    scale.Set(0, 1, 7.0f);
    scale.Set(2, 2, 4.0f);
    adorner.SetTransforms(&scale, nullptr, nullptr);
    KMatrix4x4 s, o, p;
    adorner.GetTransforms(s, o, p);
    ExpectMatrix(s, {{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}});
}

// The renderer is a recording one that logs each box with its local-to-world matrix, so the test
// compares what drawing really used with what the adorner reports.
TEST_F(AdornerTest, TheRendererSeesScaleThenOrbitThenPan) {
    TQ3ObjectType type = 0;
    const TQ3ObjectType boxes[] = {kQ3GeometryTypeBox};
    TQ3XObjectClass recording =
        Q3RecordingRenderer_Register("Test:Adorned", "Adorned", boxes, 1, &type);
    ASSERT_NE(recording, nullptr);
    TQ3RendererObject renderer = Q3Renderer_NewFromType(type);
    box->GetViewer()->SetRenderer(renderer);
    {
        // The inner scope ends the adorner's life while the view still exists, so that the loop
        // after it can check that the destructor detached everything.
        K3DViewAdorner adorner(box.get());
        adorner.ApplyTransform(K3DViewAdorner::kScale, K3DViewAdorner::kConcatenate,
                               KVector3D(2.0f, 2.0f, 2.0f), false);
        KMatrix4x4 quarter;
        quarter.SetAxisRotation(2, std::numbers::pi_v<float> / 2.0f);
        adorner.ApplyTransform(K3DViewAdorner::kOrbit, K3DViewAdorner::kConcatenate, quarter,
                               false);
        KMatrix4x4 pan;
        pan.SetTranslation(1.0f, 0.0f, 0.0f);
        // Only this last edit asks for a redraw, which is why the log holds exactly one box, drawn
        // with all three transforms in place.
        adorner.ApplyTransform(K3DViewAdorner::kPan, K3DViewAdorner::kConcatenate, pan, true);

        Q3RecordingLog* log = Q3RecordingRenderer_Log(renderer);
        ASSERT_EQ(log->geometry().size(), 1u);
        const TQ3Matrix4x4& seen = log->geometry()[0]->localToWorld;
        // (1, 0, 0): scaled to (2, 0, 0), turned a quarter about z to
        // (0, 2, 0), panned to (1, 2, 0).
        TQ3Point3D p{1.0f, 0.0f, 0.0f}, q{};
        Q3Point3D_Transform(&p, &seen, &q);
        EXPECT_NEAR(q.x, 1.0f, 1e-5f);
        EXPECT_NEAR(q.y, 2.0f, 1e-5f);
        EXPECT_NEAR(q.z, 0.0f, 1e-5f);
        KMatrix4x4 combined;
        adorner.GetViewTransform(combined);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(seen.value[r][c], combined.Get(r, c), 1e-6f);
        // The entries run opposite to the order in which they act on a point: a transform
        // submitted later applies to the geometry earlier, so pan comes first in the list and
        // scale last.
        EXPECT_EQ(box->GetAttachmentEntry(0), adorner.GetAdorner(K3DViewAdorner::kPan));
        EXPECT_EQ(box->GetAttachmentEntry(1), adorner.GetAdorner(K3DViewAdorner::kOrbit));
        EXPECT_EQ(box->GetAttachmentEntry(2), adorner.GetAdorner(K3DViewAdorner::kScale));
    }
    for (int i = 0; i < box->GetAttachmentCount(); ++i)
        EXPECT_EQ(box->GetAttachmentEntry(i), nullptr) << "no adorner left in the view";
    // The view is switched to another renderer and the test's own reference is dropped before the
    // class is unregistered; unregistering while the recording renderer was still in use would
    // break that order.
    Q3View_SetRendererByType(box->GetViewer()->GetQ3Object(), kQ3RendererTypeInteractive);
    Q3Object_Dispose(renderer);
    EXPECT_EQ(Q3RecordingRenderer_Unregister(recording), kQ3Success);
}

// Execute returns false for the append message, which the adorner handles itself, and true for
// message 42, which it leaves to the host. The offset lands in row 3 of the matrix, as points are
// row vectors here.
TEST_F(AdornerTest, AnAdornerAppendsOn2001AndPassesOtherMessages) {
    KTranslateAdorner translate;
    translate.Concatenate(KVector3D(1.0f, 2.0f, 3.0f));
    KMatrix4x4 m;
    EXPECT_FALSE(translate.Execute(kMessageAppendTransform, &m));
    EXPECT_FLOAT_EQ(m.Get(3, 0), 1.0f);
    EXPECT_FLOAT_EQ(m.Get(3, 2), 3.0f);
    EXPECT_TRUE(translate.Execute(42, &m));
    KMatrix4x4 moved;
    moved.SetTranslation(4.0f, 5.0f, 6.0f);
    // Set takes a whole matrix, and GetOffset reads the translation back out of it, so y is 5.
    translate.Set(moved);
    EXPECT_FLOAT_EQ(translate.GetOffset().y, 5.0f);
}

} // namespace
