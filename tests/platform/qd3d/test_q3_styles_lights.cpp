// Styles, shaders, textures over memory storage, and lights.
#include "q3_test_support.h"

#include <cmath>
#include <vector>

namespace {

using StylesTest = Q3Test;

// A refused value shows up in two ways: a setter or getter answers kQ3Failure, while a constructor
// answers a null object. Both forms are checked here.
TEST_F(StylesTest, StylesKeepTheirValuesAndRefuseOthers) {
    Q3Hold backfacing(Q3BackfacingStyle_New(kQ3BackfacingStyleRemove));
    Q3Hold fill(Q3FillStyle_New(kQ3FillStyleEdges));
    Q3Hold pick(Q3PickIDStyle_New(0x1000003));
    TQ3BackfacingStyle b{};
    ASSERT_EQ(Q3BackfacingStyle_Get(backfacing, &b), kQ3Success);
    EXPECT_EQ(b, kQ3BackfacingStyleRemove);
    // The cast makes a number that no backfacing style uses, so the compiler cannot reject it and
    // the setter has to check the range at run time.
    EXPECT_EQ(Q3BackfacingStyle_Set(backfacing, TQ3BackfacingStyle(3)), kQ3Failure);
    TQ3FillStyle f{};
    Q3FillStyle_Get(fill, &f);
    EXPECT_EQ(f, kQ3FillStyleEdges);
    TQ3Uns32 id = 0;
    Q3PickIDStyle_Get(pick, &id);
    EXPECT_EQ(id, 0x1000003u);
    EXPECT_EQ(Q3Style_GetType(pick), kQ3StyleTypePickID);
    EXPECT_EQ(Q3InterpolationStyle_New(TQ3InterpolationStyle(3)), nullptr);
    // The getter is handed a valid style object of the wrong kind, so checking for null alone
    // would not be enough to refuse it.
    TQ3FillStyle wrong{};
    EXPECT_EQ(Q3FillStyle_Get(backfacing, &wrong), kQ3Failure) << "a style of another kind";

    // The two differ in their counts as well as their method; the zero counts are turned down at
    // creation, before any object exists.
    TQ3SubdivisionStyleData constant = {kQ3SubdivisionMethodConstant, 20, 20}, zero = {kQ3SubdivisionMethodWorldSpace, 0, 0};
    Q3Hold subdivision(Q3SubdivisionStyle_New(&constant));
    EXPECT_NE(subdivision.object, nullptr);
    EXPECT_EQ(Q3SubdivisionStyle_New(&zero), nullptr);

    // Two references are expected: the one the test got from New and one taken by the style.
    // Disposing the set here gives up only the test's own.
    TQ3AttributeSet highlight = Q3AttributeSet_New();
    Q3Hold style(Q3HighlightStyle_New(highlight));
    EXPECT_EQ(q3_ref_count(highlight), 2u);
    Q3Object_Dispose(highlight);
    // The failures above were provoked on purpose, so the error state is read out at the end; the
    // null argument means the first error is not wanted.
    Q3Error_Get(nullptr);
}

// The illumination shader stands in as a concrete object for calls that belong to the common
// shader base.
TEST_F(StylesTest, ShadersStartWithIdentityUVAndWrapBoundaries) {
    Q3Hold phong(Q3PhongIllumination_New());
    TQ3Matrix3x3 uv;
    ASSERT_EQ(Q3Shader_GetUVTransform(phong, &uv), kQ3Success);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(uv.value[i][j], i == j ? 1.0f : 0.0f);
    TQ3ShaderUVBoundary boundary{};
    Q3Shader_GetUBoundary(phong, &boundary);
    EXPECT_EQ(boundary, kQ3ShaderUVBoundaryWrap);
    // The variable still holds Wrap from the U query, so reading Clamp afterwards cannot be a
    // leftover. V is changed and U is not.
    ASSERT_EQ(Q3Shader_SetVBoundary(phong, kQ3ShaderUVBoundaryClamp), kQ3Success);
    Q3Shader_GetVBoundary(phong, &boundary);
    EXPECT_EQ(boundary, kQ3ShaderUVBoundaryClamp);
    EXPECT_EQ(Q3Shader_GetType(phong), kQ3ShaderTypeIllumination);
}

// Ownership is handed along a chain: the shader refers to the texture and the texture to the
// storage. The test drops its own reference as soon as the next object exists.
TEST_F(StylesTest, PixmapTexturesHoldTheirStorageOverTheCallersPixels) {
    std::vector<uint32_t> pixels = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u};
    auto *bytes = reinterpret_cast<unsigned char *>(pixels.data());
    // The storage works directly on the vector's memory, so the vector must outlive every object
    // in the chain. It is declared first and stays until the test returns.
    TQ3StorageObject storage = Q3MemoryStorage_NewBuffer(bytes, 16, 16);
    ASSERT_NE(storage, nullptr);
    // Two pixels of 32 bits make a row of 8 bytes, and two rows fill the 16 bytes exactly.
    TQ3StoragePixmap pixmap = {storage, 2, 2, 8, 32, kQ3PixelTypeRGB32, kQ3EndianBig, kQ3EndianBig};
    TQ3TextureObject texture = Q3PixmapTexture_New(&pixmap);
    ASSERT_NE(texture, nullptr);
    Q3Object_Dispose(storage);
    TQ3ShaderObject shader = Q3TextureShader_New(texture);
    ASSERT_NE(shader, nullptr);
    Q3Object_Dispose(texture);
    EXPECT_EQ(Q3SurfaceShader_GetType(shader), kQ3SurfaceShaderTypeTexture);

    // The getters hand out references of their own, for the texture and for the image inside the
    // pixmap, so both are disposed below.
    TQ3TextureObject gotTexture = nullptr;
    ASSERT_EQ(Q3TextureShader_GetTexture(shader, &gotTexture), kQ3Success);
    EXPECT_EQ(Q3Texture_GetType(gotTexture), kQ3TextureTypePixmap);
    TQ3StoragePixmap got{};
    ASSERT_EQ(Q3PixmapTexture_GetPixmap(gotTexture, &got), kQ3Success);
    unsigned char *buffer = nullptr;
    TQ3Uns32 valid = 0, size = 0;
    ASSERT_EQ(Q3MemoryStorage_GetBuffer(got.image, &buffer, &valid, &size), kQ3Success);
    EXPECT_EQ(buffer, bytes) << "no copy of the caller's pixels";
    EXPECT_EQ(valid, 16u);
    EXPECT_EQ(got.rowBytes, 8u);
    Q3Object_Dispose(got.image);
    Q3Object_Dispose(gotTexture);

    // Storage too small for the rows is refused.
    TQ3StorageObject small = Q3MemoryStorage_New(bytes, 12);
    // Two rows of 8 bytes need 16 bytes and this storage has 12.
    TQ3StoragePixmap tooBig = {small, 2, 2, 8, 32, kQ3PixelTypeRGB32, kQ3EndianBig, kQ3EndianBig};
    EXPECT_EQ(Q3PixmapTexture_New(&tooBig), nullptr);
    Q3Object_Dispose(small);
    Q3Object_Dispose(shader); // releases texture and storage in turn
    Q3Error_Get(nullptr);
}

using LightsTest = Q3Test;

TEST_F(LightsTest, LightsKeepTheirDataWithDirectionsNormalised) {
    // The direction (10, 0, 10) has length 14.14, so each nonzero component becomes 0.7071, the
    // square root of one half.
    TQ3DirectionalLightData directional = {{kQ3True, 0.8f, {1, 1, 1}}, kQ3False, {10, 0, 10}};
    Q3Hold sun(Q3DirectionalLight_New(&directional));
    ASSERT_NE(sun.object, nullptr);
    TQ3Vector3D direction;
    Q3DirectionalLight_GetDirection(sun, &direction);
    EXPECT_NEAR(direction.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(direction.z, std::sqrt(0.5f), 1e-6f);
    // A zero vector has no direction to normalise, so the setter must refuse it.
    TQ3Vector3D zero = {0, 0, 0};
    EXPECT_EQ(Q3DirectionalLight_SetDirection(sun, &zero), kQ3Failure);

    TQ3PointLightData point = {{kQ3True, 1, {1, 0.5f, 0}}, kQ3True, kQ3AttenuationTypeNone, {1, 2, 3}};
    Q3Hold bulb(Q3PointLight_New(&point));
    // Only the location is replaced; the shadow flag read back below shows that the rest of the
    // data stays.
    TQ3Point3D moved = {4, 5, 6};
    Q3PointLight_SetLocation(bulb, &moved);
    TQ3PointLightData got{};
    ASSERT_EQ(Q3PointLight_GetData(bulb, &got), kQ3Success);
    ExpectPointNear(got.location, 4, 5, 6);
    EXPECT_EQ(got.castsShadows, kQ3True);
    TQ3LightData common{};
    // This goes through the call common to all lights. The green value of 0.5 must survive the
    // change of brightness.
    Q3Light_SetBrightness(bulb, 0.25f);
    Q3Light_GetData(bulb, &common);
    EXPECT_EQ(common.brightness, 0.25f);
    EXPECT_EQ(common.color.g, 0.5f);

    // The direction has length 2 and is expected back as (0, -1, 0).
    TQ3SpotLightData spot = {{kQ3True, 1, {1, 1, 1}}, kQ3False, kQ3AttenuationTypeInverseDistance, {0, 0, 0}, {0, -2, 0}, 0.2f, 0.4f, kQ3FallOffTypeNone};
    Q3Hold lamp(Q3SpotLight_New(&spot));
    ASSERT_NE(lamp.object, nullptr);
    // The angles are set one at a time, so a hot angle above the current
    // outer angle is kept until the outer one follows.
    EXPECT_EQ(Q3SpotLight_SetHotAngle(lamp, 0.6f), kQ3Success);
    // The hot angle of 0.6 was above the old outer angle of 0.4; with 0.8 the pair is in order
    // again, and 0.6 must not have been clamped meanwhile.
    EXPECT_EQ(Q3SpotLight_SetOuterAngle(lamp, 0.8f), kQ3Success);
    TQ3SpotLightData gotSpot{};
    Q3SpotLight_GetData(lamp, &gotSpot);
    EXPECT_EQ(gotSpot.hotAngle, 0.6f);
    EXPECT_NEAR(gotSpot.direction.y, -1.0f, 1e-6f);
    EXPECT_EQ(Q3SpotLight_SetOuterAngle(lamp, -1.0f), kQ3Failure);
    EXPECT_EQ(Q3Light_GetType(lamp), kQ3LightTypeSpot);
    Q3Error_Get(nullptr);
}

} // namespace
