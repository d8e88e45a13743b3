// The main view's text in DejaVu Sans, headless: the built characters
// against FreeType's own reading of the glyphs, the text length limit and
// the path after the scene's models are replaced.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KestrelViewFixture.h"
#include "filter/framework/BoxContent.h"
#include "app/scene/VKestrelModel.h"
#include "app/scene/VKestrelView.h"
#include "framework/DDisplayGroup.h"
#include "framework/DTextureStorage.h"
#include "model/fonts/FontList.h"
#include "model/text/VAlignedText.h"
#include "model/text/VCurveData.h"
#include "qd3d.h"

namespace {

const char* kDejaVuSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kDejaVuSerifPath = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// Outer contours of the text counted by FreeType: a contour whose
// orientation is clockwise in TrueType's y-up outline is an outer one.
int OuterContoursByFreeType(const char* text, const char* fontPath = kDejaVuSansPath) {
    FT_Library lib;
    FT_Face face;
    EXPECT_EQ(FT_Init_FreeType(&lib), 0);
    EXPECT_EQ(FT_New_Face(lib, fontPath, 0, &face), 0);
    int outer = 0;
    for (const char* c = text; *c; ++c) {
        EXPECT_EQ(
            FT_Load_Char(face, static_cast<FT_ULong>(*c), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING),
            0);
        const FT_Outline& o = face->glyph->outline;
        int first = 0;
        for (int k = 0; k < o.n_contours; ++k) {
            const int last = o.contours[k];
            double area = 0;
            for (int i = first; i <= last; ++i) {
                const FT_Vector& a = o.points[i];
                const FT_Vector& b = o.points[i == last ? first : i + 1];
                area += double(a.x) * b.y - double(b.x) * a.y;
            }
            if (area < 0) ++outer;
            first = last + 1;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return outer;
}

// The placed groups of the text: every member after its attribute set and
// backfacing style.
int PlacedGroups(const VAlignedText& text) {
    return static_cast<int>(text.CountObjects()) - 2;
}

TEST_F(KestrelView, BuildsOnePlacedGroupPerOuterContour) {
    const int expected = OuterContoursByFreeType(kText);
    ASSERT_GT(expected, 10);
    ASSERT_NE(kestrel().GetAlignedText(), nullptr);
    EXPECT_EQ(PlacedGroups(*kestrel().GetAlignedText()), expected);
    // A setting change rebuilds the same characters, hollow as well.
    kestrel().SetHollow(true);
    kestrel().SetWidth(15.0f, true, true);
    EXPECT_EQ(PlacedGroups(*kestrel().GetAlignedText()), expected);
    EXPECT_FLOAT_EQ(kestrel().GetPlacement()->widthScale, 3.0f);
}

TEST_F(KestrelView, SetTextKeepsAtMost254Characters) {
    const std::string longText(300, 'x');
    kestrel().SetText(longText.c_str());
    EXPECT_EQ(std::strlen(kestrel().GetText()), VKestrelView::kMaxTextLength);
    EXPECT_EQ(std::string(kestrel().GetText()), std::string(254, 'x'));
}

TEST_F(KestrelView, ReplaceTextModelLeavesNoDanglingPathAndNormalisesTheGroup) {
    // A cube of side 2 around (5, 6, 7): radius sqrt(3) about its centre.
    DDisplayGroup imported;
    imported.Add(BoxContent(TQ3Point3D{4.0f, 5.0f, 6.0f}, 2.0f));
    kestrel().ReplaceTextModel(imported);
    EXPECT_EQ(kestrel().GetPathModel(), nullptr);
    EXPECT_EQ(kestrel().GetPlacement()->path, nullptr);
    VKestrelModel* model = kestrel().GetTextModel();
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->selectable);

    // Centred on the origin, scaled to a unit sphere, standing on y = 0.
    TQ3BoundingSphere sphere{};
    model->GetBoundingSphere(sphere);
    EXPECT_NEAR(sphere.radius, 1.0f, 0.02f);
    TQ3BoundingBox box{};
    model->GetBoundingBox(box);
    EXPECT_NEAR(box.min.y, -1.0f / std::sqrt(3.0f), 0.02f);
    KVector3D lift;
    model->GetTranslation(lift);
    EXPECT_NEAR(lift.y, -box.min.y, 1e-6f);

    // Settings, visibility and a path refresh without a path: nothing is
    // built and nothing reads the deleted models.
    kestrel().SetSlide(150.0f, true, true);
    EXPECT_FLOAT_EQ(kestrel().GetSlide(), 100.0f);
    kestrel().SetShowPath(false);
    kestrel().SetPathSelectable(true);
    kestrel().RefreshPath();
}

// A listener that keeps the last message of the view and its parameter.
struct LastBroadcast : KListener {
    void ListenToMessage(std::uint32_t message, void* parameter) override {
        code = message;
        if (message == VKestrelView::kMessageFieldOfView)
            fieldOfView = *static_cast<float*>(parameter);
        else
            shown = *static_cast<std::int32_t*>(parameter);
    }
    std::uint32_t code = 0;
    std::int32_t shown = 0;
    float fieldOfView = 0.0f;
};

TEST_F(KestrelView, SettingsStoreClampAndBroadcastTheShownValue) {
    LastBroadcast last;
    kestrel().AddListener(&last);
    struct Case {
        void (VKestrelView::*set)(float, bool, bool);
        float value;
        bool absolute;
        float VCurveData::*stored;
        float expectStored;
        const char* code;
        std::int32_t expectShown;
    };
    const Case cases[] = {
        {&VKestrelView::SetSlide, 150.0f, true, &VCurveData::position, 100.0f, "nMvM", 100},
        {&VKestrelView::SetRotate, 190.0f, true, &VCurveData::rotation2, -170.0f, "nRtM", -170},
        {&VKestrelView::SetRotate, 180.0f, true, &VCurveData::rotation2, 180.0f, "nRtM", 180},
        {&VKestrelView::SetRotate, -540.0f, true, &VCurveData::rotation2, -180.0f, "nRtM", -180},
        {&VKestrelView::SetWidth, 100.0f, true, &VCurveData::widthScale, 20.0f, "nWtM", 100},
        {&VKestrelView::SetWidth, 0.0f, true, &VCurveData::widthScale, 0.01f, "nWtM", 0},
        {&VKestrelView::SetSpacing, 0.0f, true, &VCurveData::spacing, 0.0f, "nSpM", 0},
        {&VKestrelView::SetSpacing, 160.0f, false, &VCurveData::spacing, 1.0f, "nSpM", 50},
    };
    for (const Case& c : cases) {
        (kestrel().*c.set)(c.value, false, c.absolute);
        EXPECT_FLOAT_EQ(kestrel().GetPlacement()->*c.stored, c.expectStored)
            << c.code << " " << c.value;
        EXPECT_EQ(last.code, static_cast<std::uint32_t>(
                                 FourCharCode(*reinterpret_cast<const char(*)[5]>(c.code))));
        EXPECT_EQ(last.shown, c.expectShown) << c.code << " " << c.value;
    }

    view().GetCamera()->SetAspectRatio(1.0f);
    kestrel().SetFieldOfView(10.0f, true, true);
    EXPECT_FLOAT_EQ(view().GetCamera()->GetFieldOfView(), 25.0f);
    EXPECT_FLOAT_EQ(last.fieldOfView, 25.0f);
    view().GetCamera()->SetAspectRatio(1.5f);
    // Widened by the aspect ratio; the camera keeps the angle across its
    // narrower side.
    kestrel().SetFieldOfView(100.0f, true, true);
    EXPECT_FLOAT_EQ(last.fieldOfView, 150.0f);
    EXPECT_NEAR(view().GetCamera()->GetFieldOfView(), 100.0f, 1e-3f);
    kestrel().RemoveListener(&last);
}

} // namespace

namespace {

TEST_F(KestrelView, ClearPathTakesThePathModelOutOfTheScene) {
    const std::uint32_t models = scene().GetModelCount();
    ASSERT_NE(kestrel().GetPathModel(), nullptr);
    kestrel().ClearPath();
    EXPECT_EQ(kestrel().GetPathModel(), nullptr);
    EXPECT_EQ(kestrel().GetPlacement()->path, nullptr);
    EXPECT_EQ(scene().GetModelCount(), models - 1);
    // Nothing is built without a path; a second clear does nothing.
    kestrel().SetDepth(10.0f, true, true);
    kestrel().ClearPath();
    EXPECT_EQ(scene().GetModelCount(), models - 1);
}

// The view is reset once, when it is made: a second reset keeps its scene
// (with the text and path the view holds), its tools, its camera and the
// adorner's scale, and leaks nothing (LeakSanitizer sees the old scene).
TEST_F(KestrelView, ASecondResetKeepsTheSceneToolsAndCamera) {
    VCSceneManager* scene = kestrel().GetVCSceneManager();
    const std::uint32_t models = scene->GetModelCount();
    KTool* tool = kestrel().GetToolAt(0);
    KMatrix4x4 before, after;
    kestrel().GetViewTransform(before);
    kestrel().ResetView();
    kestrel().GetViewTransform(after);
    EXPECT_EQ(kestrel().GetVCSceneManager(), scene);
    EXPECT_EQ(scene->GetModelCount(), models);
    EXPECT_EQ(kestrel().GetToolAt(0), tool);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(after.Get(r, c), before.Get(r, c)) << r << c;
    kestrel().SetDepth(10.0f, true, true); // the text is built into the same scene
    EXPECT_EQ(scene->GetModelCount(), models);
}

} // namespace

namespace {

TEST_F(KestrelView, AFontSwitchRebuildsTheOutlinesInTheNewFont) {
    const std::uint32_t serif = FontPositionNamed("DejaVu Serif");
    ASSERT_NE(serif, 0u);
    const GlyphOutline* sansOutlines = kestrel().GetOutlines();
    const float sansWidth = VAlignedText::TextWidth(sansOutlines, *kestrel().GetPlacement());
    kestrel().SelectFontAndRebuild(serif);
    ASSERT_NE(kestrel().GetOutlines(), nullptr);
    EXPECT_EQ(PlacedGroups(*kestrel().GetAlignedText()),
              OuterContoursByFreeType(kText, kDejaVuSerifPath));
    const float serifWidth =
        VAlignedText::TextWidth(kestrel().GetOutlines(), *kestrel().GetPlacement());
    EXPECT_GT(std::abs(serifWidth - sansWidth), 0.01f * sansWidth)
        << "the serif face sets the text wider";
}

// A 24-bit bottom-up .bmp of 2 x 1 pixels, red then blue.
void WriteRedBlueBmp(const std::string& path) {
    std::vector<std::uint8_t> b(54 + 8, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<std::uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    put32(22, 1);
    b[26] = 1;
    b[28] = 24;
    put32(34, 8);
    const std::uint8_t pixels[6] = {0, 0, 255, 255, 0, 0}; // blue, green, red order
    std::copy(pixels, pixels + 6, b.begin() + 54);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Whether the group's first member is a texture shader.
bool StartsWithTexture(const DObject& group) {
    TQ3GroupPosition position = nullptr;
    Q3Group_GetFirstPosition(group.GetQ3Object(), &position);
    if (position == nullptr) return false;
    TQ3Object object = nullptr;
    Q3Group_GetPositionObject(group.GetQ3Object(), position, &object);
    const bool texture = Q3Object_IsType(object, kQ3SurfaceShaderTypeTexture) == kQ3True;
    Q3Object_Dispose(object);
    return texture;
}

TEST_F(KestrelView, ATextureCoversTheTextUntilAColourIsSet) {
    const std::string dir = std::string(CV_TEST_BUILD_DIR) + "/view-textures";
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/red-blue.bmp";
    WriteRedBlueBmp(file);
    char path[kMaxTexturePath + 1] = {};
    std::snprintf(path, sizeof path, "%s", file.c_str());

    ASSERT_TRUE(kestrel().LoadTextureFile(9000, path));
    EXPECT_TRUE(kestrel().HasTexture());
    EXPECT_TRUE(StartsWithTexture(*kestrel().GetAlignedText()));
    // A solid rebuild puts the texture back on the new characters.
    kestrel().SetHollow(true);
    kestrel().SetHollow(false);
    EXPECT_TRUE(StartsWithTexture(*kestrel().GetAlignedText()));

    kestrel().SetSideColor(1000, 2000, 3000);
    EXPECT_FALSE(kestrel().HasTexture()) << "a colour discards the texture";
    EXPECT_EQ(kestrel().GetSideColor().blue, 3000);

    // Failed loads leave the text with its colours, no empty texture behind.
    char missing[kMaxTexturePath + 1] = {};
    std::snprintf(missing, sizeof missing, "%s/none.bmp", dir.c_str());
    EXPECT_FALSE(kestrel().LoadTextureFile(9000, missing));
    EXPECT_FALSE(kestrel().HasTexture());
    EXPECT_FALSE(kestrel().LoadTextureResource(9999));
    EXPECT_FALSE(kestrel().HasTexture());
}

} // namespace
