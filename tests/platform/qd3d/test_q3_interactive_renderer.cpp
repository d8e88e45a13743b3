// The interactive and wireframe renderers: pixels computed by hand.
//
// The rig's 40 x 40 pixmap shows world -1..1 (20 pixels per unit) through
// an orthographic camera on +Z; pixel (20, 20) is centred on world
// (0.025, -0.025). Channels are round(c x 255); pixels are premultiplied
// ARGB32 words.
#include "q3_view_support.h"

#include <cmath>
#include <functional>

namespace {

uint32_t Argb(float a, float r, float g, float b) {
    auto c = [](float x) { return uint32_t(std::lround(std::fmin(1.0f, x) * 255.0f)); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

class InteractiveTest : public Q3Test {
protected:
    // Renders the objects (submitted in order) into a fresh rig.
    void Render(ViewRig &rig, TQ3ObjectType renderer, std::initializer_list<TQ3Object> scene) {
        ASSERT_EQ(Q3View_SetRendererByType(rig.view, renderer), kQ3Success);
        ASSERT_EQ(Q3View_StartRendering(rig.view), kQ3Success);
        for (TQ3Object o : scene)
            EXPECT_EQ(Q3Object_Submit(o, rig.view), kQ3Success);
        EXPECT_EQ(Q3View_EndRendering(rig.view), kQ3ViewStatusDone);
        for (TQ3Object o : scene)
            Q3Object_Dispose(o);
    }
    static void AddLight(ViewRig &rig, TQ3LightObject light) {
        EXPECT_NE(Q3Group_AddObject(rig.lights, light), nullptr);
        Q3Object_Dispose(light);
    }
    static TQ3AttributeSet Material(TQ3ColorRGB diffuse, TQ3ColorRGB specular) {
        TQ3AttributeSet set = Q3AttributeSet_New();
        Q3AttributeSet_Add(set, kQ3AttributeTypeDiffuseColor, &diffuse);
        Q3AttributeSet_Add(set, kQ3AttributeTypeSpecularColor, &specular);
        return set;
    }
    static TQ3GeometryObject UnitBox() { return MakeBox({-0.5f, -0.5f, -0.5f}, 1, 1, 1); }
};

TEST_F(InteractiveTest, LitBoxHasTheHandComputedColourAtTheCentreAndClearCorners) {
    // ambient 0.2, a white directional light along -Z onto the front face
    // (normal +Z): diffuse term 1, Phong specular (R . V)^4 = 1
    const TQ3ColorRGB d{0.4f, 0.2f, 0.12f}, s{0.25f, 0.25f, 0.25f};
    const struct {
        const char *name;
        std::function<TQ3ShaderObject()> illumination;
        uint32_t centre;
    } cases[] = {
        {"phong", Q3PhongIllumination_New, Argb(1, 0.2f * 0.4f + 0.4f + 0.25f, 0.2f * 0.2f + 0.2f + 0.25f, 0.2f * 0.12f + 0.12f + 0.25f)},
        {"lambert", Q3LambertIllumination_New, Argb(1, 0.2f * 0.4f + 0.4f, 0.2f * 0.2f + 0.2f, 0.2f * 0.12f + 0.12f)},
        {"null", Q3NULLIllumination_New, Argb(1, 0.4f, 0.2f, 0.12f)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ViewRig rig(40, 40, 1);
        TQ3LightData ambient{kQ3True, 0.2f, {1, 1, 1}};
        TQ3DirectionalLightData sun{{kQ3True, 1.0f, {1, 1, 1}}, kQ3False, {0, 0, -1}};
        AddLight(rig, Q3AmbientLight_New(&ambient));
        AddLight(rig, Q3DirectionalLight_New(&sun));
        Render(rig, kQ3RendererTypeInteractive, {c.illumination(), Material(d, s), UnitBox()});
        EXPECT_EQ(rig.Pixel(20, 20), c.centre) << std::hex << rig.Pixel(20, 20);
        for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {0, 39}, {39, 39}, {9, 20}, {30, 20}})
            EXPECT_EQ(rig.Pixel(x, y), 0u) << x << "," << y << ": nothing drawn, alpha 0";
        EXPECT_EQ(rig.Pixel(10, 10) >> 24, 255u) << "the face's first pixel";
        EXPECT_EQ(rig.Pixel(29, 29) >> 24, 255u) << "the face's last pixel";
    }
}

TEST_F(InteractiveTest, PointAndSpotLightsAreAppliedAtTheVerticesAndInterpolated) {
    // Lambert, no ambient, diffuse 0.4 on the front face z = 0.5 (corners
    // (+-0.5, +-0.5)); Gouraud shading lights the corners and interpolates
    const TQ3ColorRGB d{0.4f, 0.4f, 0.4f}, none{0, 0, 0};
    // a light at (0, 0, 2) sees every corner at distance sqrt(2.75) and
    // N . L = 1.5 / sqrt(2.75): the whole face has that colour
    const float cosine = 1.5f / std::sqrt(2.75f), distance = std::sqrt(2.75f);
    const struct {
        const char *name;
        TQ3AttenuationType attenuation;
        float value;
    } points[] = {
        {"none", kQ3AttenuationTypeNone, 0.4f * cosine},
        {"inverse distance", kQ3AttenuationTypeInverseDistance, 0.4f * cosine / distance},
        {"inverse distance squared", kQ3AttenuationTypeInverseDistanceSquared, 0.4f * cosine / (distance * distance)},
    };
    for (const auto &c : points) {
        SCOPED_TRACE(c.name);
        ViewRig rig(40, 40, 1);
        TQ3PointLightData point{{kQ3True, 1, {1, 1, 1}}, kQ3True, c.attenuation, {0, 0, 2}};
        AddLight(rig, Q3PointLight_New(&point));
        Render(rig, kQ3RendererTypeInteractive, {Q3LambertIllumination_New(), Material(d, none), UnitBox()});
        for (auto [x, y] : {std::pair{20, 20}, {11, 20}, {28, 12}})
            EXPECT_EQ(rig.Pixel(x, y), Argb(1, c.value, c.value, c.value)) << x << "," << y;
    }
    // a spot above the corner (-0.5, -0.5) pointing straight down with an
    // outer half-angle of 0.2 rad lights only that corner (N . L = 1);
    // the other corners are 0.59 rad and more off its axis
    ViewRig rig(40, 40, 1);
    TQ3SpotLightData spot{{kQ3True, 1, {1, 1, 1}}, kQ3False, kQ3AttenuationTypeNone, {-0.5f, -0.5f, 2}, {0, 0, -1}, 0.1f, 0.2f, kQ3FallOffTypeNone};
    AddLight(rig, Q3SpotLight_New(&spot));
    Render(rig, kQ3RendererTypeInteractive, {Q3LambertIllumination_New(), Material(d, none), UnitBox()});
    // pixel (10, 29) lies 0.025 from both edges at the lit corner: its
    // weight there is at least 0.95; pixel (29, 10) at the opposite
    // corner gets at most 0.025 of it
    uint32_t lit = (rig.Pixel(10, 29) >> 16) & 0xFF, dark = (rig.Pixel(29, 10) >> 16) & 0xFF;
    EXPECT_GE(lit, uint32_t(0.95f * 0.4f * 255));
    EXPECT_LE(lit, uint32_t(std::lround(0.4f * 255)));
    EXPECT_LE(dark, uint32_t(std::lround(0.025f * 0.4f * 255)));
    EXPECT_EQ(rig.Pixel(29, 10) >> 24, 255u);
}

TEST_F(InteractiveTest, BackfacingAndOrientationStylesDecideWhatIsDrawn) {
    // a triangle wound clockwise as seen from the camera
    TQ3TriangleData tri{{{{-1, -1, 0}, nullptr}, {{0, 1, 0}, nullptr}, {{1, -1, 0}, nullptr}}, nullptr};
    const struct {
        TQ3BackfacingStyle backfacing;
        TQ3OrientationStyle orientation;
        bool drawn;
    } cases[] = {
        {kQ3BackfacingStyleBoth, kQ3OrientationStyleCounterClockwise, true},
        {kQ3BackfacingStyleRemove, kQ3OrientationStyleCounterClockwise, false},
        {kQ3BackfacingStyleRemove, kQ3OrientationStyleClockwise, true},
        {kQ3BackfacingStyleFlip, kQ3OrientationStyleCounterClockwise, true},
    };
    const TQ3ColorRGB red{1, 0, 0};
    for (const auto &c : cases) {
        ViewRig rig(40, 40, 1);
        Render(rig, kQ3RendererTypeInteractive,
               {Q3BackfacingStyle_New(c.backfacing), Q3OrientationStyle_New(c.orientation), SetWith(kQ3AttributeTypeDiffuseColor, &red), Q3Triangle_New(&tri)});
        EXPECT_EQ(rig.Pixel(20, 25), c.drawn ? Argb(1, 1, 0, 0) : 0u) << c.backfacing << " " << c.orientation;
    }
}

TEST_F(InteractiveTest, TransparencyIsWrittenPremultipliedOverTheClearColour) {
    ViewRig rig(40, 40, 1);
    const TQ3ColorRGB red{1, 0, 0}, half{0.5f, 0.5f, 0.5f};
    TQ3AttributeSet set = SetWith(kQ3AttributeTypeDiffuseColor, &red);
    Q3AttributeSet_Add(set, kQ3AttributeTypeTransparencyColor, &half);
    // one layer over the transparent clear colour: (a, r) = (0.5, 0.5 x 1)
    TQ3TriangleData tri{{{{-1, -1, 0}, nullptr}, {{1, -1, 0}, nullptr}, {{0, 1, 0}, nullptr}}, nullptr};
    Render(rig, kQ3RendererTypeInteractive, {Q3NULLIllumination_New(), set, Q3Triangle_New(&tri)});
    EXPECT_EQ(rig.Pixel(20, 25), Argb(0.5f, 0.5f, 0, 0)) << std::hex << rig.Pixel(20, 25);
}

TEST_F(InteractiveTest, EdgesFillAndTheWireframeRendererDrawOnlyEdges) {
    const TQ3ColorRGB green{0, 1, 0};
    const struct {
        const char *name;
        TQ3ObjectType renderer;
        bool edgesStyle;
    } cases[] = {{"interactive, edges style", kQ3RendererTypeInteractive, true}, {"wireframe", kQ3RendererTypeWireFrame, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ViewRig rig(40, 40, 1);
        TQ3StyleObject fill = Q3FillStyle_New(c.edgesStyle ? kQ3FillStyleEdges : kQ3FillStyleFilled);
        Render(rig, c.renderer, {fill, Q3NULLIllumination_New(), SetWith(kQ3AttributeTypeDiffuseColor, &green), UnitBox()});
        EXPECT_EQ(rig.Pixel(10, 20), Argb(1, 0, 1, 0)) << "the face's left edge at x = 10";
        EXPECT_EQ(rig.Pixel(13, 20), 0u) << "inside the face, off its diagonals";
    }
}

TEST_F(InteractiveTest, TextureShaderPaintsTexelsByUV) {
    // 2 x 2 native-word texture, top row first: blue, white / red, green
    uint32_t texels[4] = {0xFF0000FFu, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u};
    TQ3StorageObject storage = Q3MemoryStorage_New(reinterpret_cast<unsigned char *>(texels), sizeof texels);
    TQ3StoragePixmap pm{storage, 2, 2, 8, 32, kQ3PixelTypeRGB32, kQ3EndianBig, kQ3EndianBig};
    TQ3TextureObject texture = Q3PixmapTexture_New(&pm);
    Q3Object_Dispose(storage);
    TQ3ShaderObject shader = Q3TextureShader_New(texture);
    Q3Object_Dispose(texture);
    TQ3Vertex3D v[4];
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        TQ3Param2D uv{(corners[i][0] + 1) / 2, (corners[i][1] + 1) / 2};
        v[i] = {{corners[i][0], corners[i][1], 0}, SetWith(kQ3AttributeTypeSurfaceUV, &uv)};
    }
    TQ3PolygonData square{4, v, nullptr};
    TQ3GeometryObject polygon = Q3Polygon_New(&square);
    for (auto &x : v)
        Q3Object_Dispose(x.attributeSet);
    ViewRig rig(40, 40, 1);
    Render(rig, kQ3RendererTypeInteractive, {Q3NULLIllumination_New(), shader, polygon});
    EXPECT_EQ(rig.Pixel(5, 35), 0xFFFF0000u) << "bottom left: red";
    EXPECT_EQ(rig.Pixel(35, 35), 0xFF00FF00u) << "bottom right: green";
    EXPECT_EQ(rig.Pixel(5, 5), 0xFF0000FFu) << "top left: blue";
    EXPECT_EQ(rig.Pixel(35, 5), 0xFFFFFFFFu) << "top right: white";
}

TEST_F(InteractiveTest, GeometryThroughTheHitherPlaneIsClippedThere) {
    // the apex (0, 1) lies at z = 20, behind the eye (z = 10); the hither
    // plane z = 9 cuts the sides at y = 1 - 2 (11 / 70) = 0.686
    TQ3TriangleData tri{{{{-1, -1, -50}, nullptr}, {{1, -1, -50}, nullptr}, {{0, 1, 20}, nullptr}}, nullptr};
    const TQ3ColorRGB blue{0, 0, 1};
    ViewRig rig(40, 40, 1);
    Render(rig, kQ3RendererTypeInteractive, {Q3NULLIllumination_New(), SetWith(kQ3AttributeTypeDiffuseColor, &blue), Q3Triangle_New(&tri)});
    EXPECT_EQ(rig.Pixel(20, 25), Argb(1, 0, 0, 1));
    EXPECT_EQ(rig.Pixel(20, 8), Argb(1, 0, 0, 1)) << "y = 0.575, in front of the plane";
    EXPECT_EQ(rig.Pixel(20, 4), 0u) << "y = 0.775, cut off";
}

TEST_F(InteractiveTest, AViewDisposedInAPassReleasesItsDrawContext) {
    ViewRig rig(8, 8, 1);
    TQ3ViewObject second = Q3View_New();
    Q3View_SetCamera(second, rig.camera);
    Q3View_SetDrawContext(second, rig.drawContext);
    Q3View_SetRendererByType(second, kQ3RendererTypeInteractive);
    ASSERT_EQ(Q3View_StartRendering(second), kQ3Success);
    Q3Object_Dispose(second);
    Render(rig, kQ3RendererTypeInteractive, {UnitBox()});
    EXPECT_EQ(rig.Pixel(4, 4) >> 24, 255u);
}

TEST_F(InteractiveTest, GenericRendererDrawsNothing) {
    ViewRig rig(8, 8, 1);
    Render(rig, kQ3RendererTypeGeneric, {UnitBox()});
    for (uint32_t p : rig.pixels)
        EXPECT_EQ(p, 0xDEADBEEFu);
}

} // namespace
