// Frames of drawn paths that are hard to follow, as the view sets them up:
// a path that turns straight back on itself, a path with a segment of no
// length, and a tiny closed path carrying a text of 2 000 letters. Every
// length gets a finite frame of unit axes and every letter that has room is
// placed.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "KestrelViewFixture.h"
#include "app/scene/VKestrelModel.h"
#include "app/scene/VKestrelSceneManager.h"
#include "filter/framework/GroupContents.h"
#include "framework/DDisplayGroup.h"
#include "model/fonts/GlyphOutlines.h"
#include "model/fonts/TextOutlines.h"
#include "model/pathedit/VCBezierCurveModel.h"
#include "model/paths/VCurve.h"
#include "model/text/VAlignedText.h"
#include "model/text/VCurveData.h"

namespace {

bool Finite(float v) {
    return std::isfinite(v);
}

class DrawnPathFrames : public KestrelView {
protected:
    // A drawn path of straight segments through the anchors (each a cubic
    // with its handles at the thirds), finished as the path tools finish
    // one and handed to the view.
    VCBezierCurveModel* DrawPolyline(std::initializer_list<KVector3D> anchors, bool close) {
        VCBezierCurveModel* model =
            kestrel().GetKestrelScene()->NewBezierCurveModel(new DDisplayGroup());
        const KVector3D* a = anchors.begin();
        for (std::size_t i = 0; i + 1 < anchors.size(); ++i) {
            const KVector3D& p = a[i];
            const KVector3D d = a[i + 1] - p;
            const KVector3D cubic[4] = {p, p + d.Scaled(1.0f / 3.0f), p + d.Scaled(2.0f / 3.0f),
                                        a[i + 1]};
            EXPECT_TRUE(model->AppendSegment(4, cubic));
        }
        if (close) model->ClosePath();
        model->RebuildDisplay();
        model->BuildPath();
        kestrel().SetDrawnPath(model, model->GetPath());
        return model;
    }

    // Every placed group of the text: its translation to the path and the
    // rows of its frame matrix, all finite.
    void ExpectFinitePlacement(const VAlignedText& text, std::size_t placedGroups) {
        GroupMembers members(text);
        ASSERT_EQ(members.size(), 2 + placedGroups);
        for (std::size_t i = 2; i < members.size(); ++i) {
            SCOPED_TRACE(i);
            GroupMembers placed(members[i]);
            ASSERT_EQ(placed.TypeAt(0), kQ3TransformTypeTranslate);
            TQ3Vector3D at{};
            ASSERT_EQ(Q3TranslateTransform_Get(placed[0], &at), kQ3Success);
            EXPECT_TRUE(Finite(at.x) && Finite(at.y) && Finite(at.z))
                << at.x << " " << at.y << " " << at.z;
            for (std::size_t k = 1; k < placed.size(); ++k) {
                if (placed.TypeAt(k) != kQ3TransformTypeMatrix) continue;
                TQ3Matrix4x4 m{};
                ASSERT_EQ(Q3MatrixTransform_Get(placed[k], &m), kQ3Success);
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c) EXPECT_TRUE(Finite(m.value[r][c])) << r << "," << c;
            }
        }
    }
};

// The frame at s on a path along the x axis: the point on the axis within
// [lo, hi], the tangent (direction, 0, 0) unless direction is 0, the other
// two axes unit and square to it and each other.
void ExpectFrameOnXAxis(VCurve& path, float s, float lo, float hi, float direction) {
    SCOPED_TRACE(s);
    KVector3D p, t, n, b;
    ASSERT_TRUE(path.FrameAtLength(s, p, t, n, b));
    EXPECT_GE(p.x, lo);
    EXPECT_LE(p.x, hi);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    if (direction != 0.0f) {
        EXPECT_NEAR(t.x, direction, 1e-4f);
    }
    EXPECT_NEAR(t.Length(), 1.0f, 1e-4f);
    EXPECT_NEAR(n.Length(), 1.0f, 1e-4f);
    EXPECT_NEAR(b.Length(), 1.0f, 1e-4f);
    EXPECT_NEAR(t.Dot(n), 0.0f, 1e-4f);
    EXPECT_NEAR(t.Dot(b), 0.0f, 1e-4f);
}

TEST_F(DrawnPathFrames, APathThatTurnsStraightBackHasAFrameEverywhere) {
    // Out along x, back to the start, out again: three runs of 4 (the
    // length, summed over chords, cuts the two cusps a little).
    DrawPolyline({{0, 0, 0}, {4, 0, 0}, {0, 0, 0}, {4, 0, 0}}, false);
    VCurve& path = *kestrel().GetPathCurve();
    ASSERT_EQ(path.GetSamplingMode(), kSampleFrameTable);
    const float L = path.Length();
    ASSERT_NEAR(L, 12.0f, 0.2f);
    // The tangent is checked away from the cusps (at about a third and two
    // thirds of the length) by more than a table entry and the cut, the
    // frame everywhere, in the table and in the curve's own frames.
    for (const std::int32_t mode : {kSampleFrameTable, kSampleOwnFrames}) {
        SCOPED_TRACE(mode);
        if (mode == kSampleOwnFrames) path.SetSamplingMode(kSampleOwnFrames);
        for (int i = 0; i < 1200; ++i) {
            const float s = L * static_cast<float>(i) / 1200.0f;
            const bool nearCusp =
                std::fabs(s - L / 3.0f) < 0.4f || std::fabs(s - 2.0f * L / 3.0f) < 0.4f;
            const bool back = s > L / 3.0f && s < 2.0f * L / 3.0f;
            ExpectFrameOnXAxis(path, s, 0.0f, 4.0f, nearCusp ? 0.0f : back ? -1.0f : 1.0f);
        }
    }

    // A text along it: every letter placed, nothing but finite numbers.
    kestrel().SetText("IIIIII");
    ExpectFinitePlacement(*kestrel().GetAlignedText(), 6);
}

TEST_F(DrawnPathFrames, ASegmentOfNoLengthInTheMiddleKeepsTheTangent) {
    // Two segments of 3 with one of no length between them.
    DrawPolyline({{0, 0, 0}, {3, 0, 0}, {3, 0, 0}, {6, 0, 0}}, false);
    VCurve& path = *kestrel().GetPathCurve();
    ASSERT_NEAR(path.Length(), 6.0f, 1e-3f);
    // Points land within a chord of the length summed over 100 chords.
    for (const std::int32_t mode : {kSampleFrameTable, kSampleOwnFrames}) {
        SCOPED_TRACE(mode);
        if (mode == kSampleOwnFrames) path.SetSamplingMode(kSampleOwnFrames);
        for (int i = 0; i <= 600; ++i) {
            const float s = 0.01f * static_cast<float>(i);
            ExpectFrameOnXAxis(path, s, s - 0.1f, s + 0.1f, 1.0f);
        }
        ExpectFrameOnXAxis(path, 3.006f, 2.9f, 3.1f, 1.0f);
    }
}

TEST_F(DrawnPathFrames, TwoThousandLettersGoRoundATinyClosedPath) {
    // A closed square of side 1e-5: length 4e-5, a float step of the text's
    // lengths many times over.
    const float a = 1e-5f;
    DrawPolyline({{0, 0, 0}, {a, 0, 0}, {a, a, 0}, {0, a, 0}, {0, 0, 0}}, true);
    VCurve& path = *kestrel().GetPathCurve();
    ASSERT_TRUE(path.IsClosed());
    // Closing turns the last side's handles: the side bulges a little.
    ASSERT_NEAR(path.Length(), 4.0f * a, 0.1f * 4.0f * a);
    ASSERT_GE(path.Length(), kMinPathLength);

    // The text builder's outlines of 2 000 letters in the view's font, laid
    // out on the view's placement as the view lays out its own text: letters
    // standing along the path keep apart, so the one that fits once round is
    // placed. Letters of a fixed orientation go round it all, each placed.
    const std::string letters(2000, 'I');
    GlyphOutline* glyphs = nullptr;
    ASSERT_TRUE(BuildTextOutlines(letters.c_str(), 1, 0, 0, 1.0f, kAlignLeft, &glyphs));
    VAlignedText& text = *kestrel().GetAlignedText();
    text.Build(glyphs, *kestrel().GetPlacement(), false, 1.0f, nullptr);
    ExpectFinitePlacement(text, 1);
    VCurveData fixed = *kestrel().GetPlacement();
    fixed.fixedOrientation = true;
    text.Build(glyphs, fixed, false, 1.0f, nullptr);
    FreeGlyphOutlines(glyphs);

    ExpectFinitePlacement(text, 2000);
    // Each letter sits on the path: within a sample spacing of one of 4 000
    // points along it.
    std::vector<KVector3D> samples;
    for (int i = 0; i < 4000; ++i) {
        KVector3D p;
        ASSERT_TRUE(path.PointAtLength(path.Length() * static_cast<float>(i) / 4000.0f, p));
        samples.push_back(p);
    }
    const float spacing = path.Length() / 4000.0f;
    GroupMembers members(text);
    for (std::size_t i = 2; i < members.size(); ++i) {
        GroupMembers placed(members[i]);
        TQ3Vector3D at{};
        ASSERT_EQ(Q3TranslateTransform_Get(placed[0], &at), kQ3Success);
        float nearest = INFINITY;
        for (const KVector3D& q : samples)
            nearest = std::fmin(nearest, std::hypot(at.x - q.x, at.y - q.y, at.z - q.z));
        EXPECT_LT(nearest, spacing) << i << ": " << at.x << " " << at.y << " " << at.z;
    }
}

} // namespace
