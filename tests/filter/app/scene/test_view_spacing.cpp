// The main view's text on a bending path rebuilt after each kind of change
// a person makes (the text, the font, the size, the spacing, the depth, the
// turns, the slide, the path): its letters land where a text built afresh
// from the same outlines and placement puts them, so nothing a build keeps
// for the next one outlives a change it depends on.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KestrelViewFixture.h"
#include "app/scene/VKestrelView.h"
#include "filter/framework/GroupContents.h"
#include "model/text/VAlignedText.h"
#include "model/text/VCurveData.h"
#include "qd3d.h"

namespace {

// The transforms of each placed group of a built text, in order.
std::vector<std::vector<TQ3Matrix4x4>> PlacedTransforms(const VAlignedText& text) {
    std::vector<std::vector<TQ3Matrix4x4>> placed;
    const GroupMembers groups(text.GetQ3Object());
    for (std::size_t g = 0; g < groups.size(); g++) {
        if (!Q3Object_IsType(groups[g], kQ3ShapeTypeGroup)) continue;
        std::vector<TQ3Matrix4x4>& transforms = placed.emplace_back();
        const GroupMembers parts(groups[g]);
        for (std::size_t k = 0; k < parts.size(); k++) {
            if (!Q3Object_IsType(parts[k], kQ3ShapeTypeTransform)) continue;
            TQ3Matrix4x4 m;
            EXPECT_EQ(Q3Transform_GetMatrix(parts[k], &m), kQ3Success);
            transforms.push_back(m);
        }
    }
    return placed;
}

bool SameMatrix(const TQ3Matrix4x4& a, const TQ3Matrix4x4& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class ViewSpacing : public KestrelView {
protected:
    // The view's text placed as a text built afresh places it.
    void ExpectAsBuiltAfresh(const std::string& what) {
        SCOPED_TRACE(what);
        VKestrelView& view = kestrel();
        ASSERT_NE(view.GetPlacement(), nullptr);
        const VAlignedText& shown = *view.GetAlignedText();
        VAlignedText fresh;
        fresh.Build(view.GetOutlines(), *view.GetPlacement(), true, 1.0f, nullptr);
        EXPECT_EQ(shown.PlacedCharacters(), fresh.PlacedCharacters());
        EXPECT_EQ(shown.LeftOutCharacters(), fresh.LeftOutCharacters());
        const auto got = PlacedTransforms(shown), want = PlacedTransforms(fresh);
        ASSERT_EQ(got.size(), want.size());
        ASSERT_FALSE(got.empty());
        std::size_t moved = 0;
        for (std::size_t k = 0; k < got.size(); ++k) {
            ASSERT_EQ(got[k].size(), want[k].size()) << "letter group " << k;
            bool same = true;
            for (std::size_t t = 0; t < got[k].size(); ++t)
                same = same && SameMatrix(got[k][t], want[k][t]);
            moved += !same;
        }
        EXPECT_EQ(moved, 0u) << "letter groups placed elsewhere than a fresh build places them";
    }
};

TEST_F(ViewSpacing, EveryChangeBetweenTwoBuildsPlacesTheLettersAsAFreshBuild) {
    VKestrelView& view = kestrel();
    // A tight helix, on which letters that follow their lengths meet and
    // are moved apart.
    view.SetText("WMQmwWMQmw");
    view.SetAnalyticPath(6);
    view.SetDepth(9.0f, true, true);
    view.SetHollow(true);
    ExpectAsBuiltAfresh("the helix");
    const std::uint32_t serif = FontPositionNamed("DejaVu Serif");
    ASSERT_NE(serif, 0u);
    const std::uint32_t sans = FontPositionNamed("DejaVu Sans");
    struct Change {
        const char* what;
        std::function<void(VKestrelView&)> make;
    } changes[] = {
        {"the same again, solid", [](VKestrelView& v) { v.SetHollow(false); }},
        {"hollow again", [](VKestrelView& v) { v.SetHollow(true); }},
        {"other letters", [](VKestrelView& v) { v.SetText("mwWMQwmMWQ"); }},
        {"another font", [=](VKestrelView& v) { v.SelectFontAndRebuild(serif); }},
        {"the first font", [=](VKestrelView& v) { v.SelectFontAndRebuild(sans); }},
        {"wider", [](VKestrelView& v) { v.SetWidth(2.6f, true, true); }},
        {"taller", [](VKestrelView& v) { v.SetHeight(2.9f, true, true); }},
        {"spaced wider", [](VKestrelView& v) { v.SetSpacing(0.4f, true, true); }},
        {"spaced closer", [](VKestrelView& v) { v.SetSpacing(-0.3f, true, true); }},
        {"deeper", [](VKestrelView& v) { v.SetDepth(12.0f, true, true); }},
        {"shallower", [](VKestrelView& v) { v.SetDepth(7.0f, true, true); }},
        {"a wave", [](VKestrelView& v) { v.SetAnalyticPath(3); }},
        {"a spherical helix", [](VKestrelView& v) { v.SetAnalyticPath(7); }},
        {"the helix made an editable path",
         [](VKestrelView& v) {
             v.SetAnalyticPath(6);
             ASSERT_TRUE(v.ConvertAnalyticPath());
         }},
        {"slid", [](VKestrelView& v) { v.SetSlide(20.0f, true, true); }},
        {"turned", [](VKestrelView& v) { v.SetRotate(35.0f, true, true); }},
        {"tilted", [](VKestrelView& v) { v.SetTilt(25.0f, true, true); }},
        {"revolved", [](VKestrelView& v) { v.SetRevolve(40.0f, true, true); }},
        {"the line", [](VKestrelView& v) { v.SetAnalyticPath(1); }},
    };
    for (const Change& change : changes) {
        change.make(view);
        ExpectAsBuiltAfresh(change.what);
    }
}

} // namespace
