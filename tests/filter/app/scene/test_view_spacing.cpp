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
#include "model/text/VAlignedText.h"
#include "model/text/VCurveData.h"
#include "qd3d.h"

namespace {

// The transforms of each placed group of a built text, in order.
std::vector<std::vector<TQ3Matrix4x4>> PlacedTransforms(const VAlignedText& text) {
    std::vector<std::vector<TQ3Matrix4x4>> placed;
    const auto members = [](TQ3Object group) {
        std::vector<TQ3Object> out;
        TQ3GroupPosition at = nullptr;
        Q3Group_GetFirstPosition(group, &at);
        while (at != nullptr) {
            TQ3Object object = nullptr;
            Q3Group_GetPositionObject(group, at, &object);
            out.push_back(object);
            Q3Group_GetNextPosition(group, &at);
        }
        return out;
    };
    for (TQ3Object member : members(text.GetQ3Object())) {
        if (Q3Object_IsType(member, kQ3ShapeTypeGroup)) {
            std::vector<TQ3Matrix4x4>& transforms = placed.emplace_back();
            for (TQ3Object part : members(member)) {
                if (Q3Object_IsType(part, kQ3ShapeTypeTransform)) {
                    TQ3Matrix4x4 m;
                    EXPECT_EQ(Q3Transform_GetMatrix(part, &m), kQ3Success);
                    transforms.push_back(m);
                }
                Q3Object_Dispose(part);
            }
        }
        Q3Object_Dispose(member);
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
