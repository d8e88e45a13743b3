// Pixmap draw contexts and their draw region as a renderer class sees it:
// device pixel types, the device transform, offsets, scales, clip state
// and the clear service.
#include "q3_test_support.h"

#include <cstring>
#include <vector>

namespace {

// Exercises a pixmap draw context through the draw region a renderer would ask it for. Tests build
// a record with Data(), make a context from it, fetch its region, start the region, read its
// descriptor, transform or clip state, and end it. The pixels belong to the fixture, so what the
// context writes can be checked directly in memory with Word(). A region has to be started before
// it is ended, and tests that provoke a refusal read the error afterwards.
class DrawContextTest : public Q3Test {
protected:
    TQ3PixmapDrawContextData Data(TQ3PixelType type, TQ3Uns32 pixelSize, TQ3Uns32 width, TQ3Uns32 height) {
        // Rows are packed without padding: a 24-bit pixmap 4 pixels wide gets 4 * 24 / 8 = 12
        // bytes per row.
        rowBytes_ = width * pixelSize / 8;
        // The 0xAB fill makes an untouched 32-bit pixel read as 0xABABABAB. Refilling can move the
        // buffer, so a record from an earlier Data() call must not be used after a new one.
        pixels_.assign(size_t(rowBytes_) * height, 0xAB);
        // Fields not set below start at zero, so a test has to switch on a mask for itself.
        TQ3PixmapDrawContextData d{};
        d.drawContextData.clearImageMethod = kQ3ClearMethodWithColor;
        d.drawContextData.clearImageColor = {0, 0, 0, 0};
        d.drawContextData.doubleBufferState = kQ3True;
        d.pixmap = {pixels_.data(), width, height, rowBytes_, pixelSize, type, kQ3EndianLittle, kQ3EndianLittle};
        return d;
    }
    // Valid for 32-bit pixmaps only, since x advances by 4 bytes. The word comes back in the
    // host's byte order, so the constants it is compared with assume a little-endian host.
    uint32_t Word(TQ3Uns32 x, TQ3Uns32 y) const {
        uint32_t w;
        std::memcpy(&w, pixels_.data() + size_t(y) * rowBytes_ + x * 4, 4);
        return w;
    }
    // Backing store of the current pixmap; contexts are given its address, so it must stay in
    // place while one is in use.
    std::vector<unsigned char> pixels_;
    TQ3Uns32 rowBytes_ = 0;
};

TEST_F(DrawContextTest, ARGB32PixmapIsDeviceType2AndTheTransformSpansTheRegion) {
    TQ3PixmapDrawContextData data = Data(kQ3PixelTypeARGB32, 32, 64, 48);
    Q3Hold context(Q3PixmapDrawContext_New(&data));
    ASSERT_NE(context.object, nullptr);
    EXPECT_EQ(Q3DrawContext_GetType(context), kQ3DrawContextTypePixmap);
    EXPECT_EQ(Q3DrawContext_GetType(context), Q3_FOUR_CHAR('d', 'p', 'x', 'p'));

    // The out value starts as a non-null dummy, so finding null later proves that the call wrote
    // it.
    TQ3XDrawRegion region = nullptr, next = reinterpret_cast<TQ3XDrawRegion>(1);
    ASSERT_EQ(Q3XDrawContext_GetDrawRegion(context, &region), kQ3Success);
    TQ3Boolean active = kQ3False;
    Q3XDrawRegion_IsActive(region, &active);
    EXPECT_EQ(active, kQ3True);
    Q3XDrawRegion_GetNextRegion(region, &next);
    EXPECT_EQ(next, nullptr) << "a pixmap context has one region";

    TQ3XDrawRegionDescriptor *descriptor = nullptr;
    void *image = nullptr;
    // This call also starts the region, which stays started until the End below; the second Start
    // further down relies on that.
    ASSERT_EQ(Q3XDrawRegion_StartAccessToImageBuffer(region, kQ3XDrawRegionServicesNoneFlag, &descriptor, &image), kQ3Success);
    EXPECT_EQ(descriptor->pixelType, kQ3XDevicePixelTypeARGB32);
    EXPECT_EQ(descriptor->width, 64u);
    EXPECT_EQ(descriptor->rowBytes, 256u);
    // The image address is the caller's own buffer, so a renderer draws straight into it.
    EXPECT_EQ(image, pixels_.data());

    TQ3Matrix4x4 *device = nullptr;
    ASSERT_EQ(Q3XDrawRegion_GetDeviceTransform(region, &device), kQ3Success);
    // The renderer's own use: (-1,-1,-1) and (1,1,0) without division.
    const TQ3Point3D corners[2] = {{-1, -1, -1}, {1, 1, 0}};
    // The outputs keep w, so the test can see that the matrix leaves it at 1 and x and y are
    // pixels already. For 64 x 48, x maps as (x + 1) * 32 and y as (1 - y) * 24, which turns y
    // over.
    TQ3RationalPoint4D out[2];
    Q3Point3D_To4DTransformArray(corners, device, out, 2, sizeof(TQ3Point3D), sizeof(TQ3RationalPoint4D));
    EXPECT_FLOAT_EQ(out[0].x, 0);   // x -1 -> 0
    EXPECT_FLOAT_EQ(out[0].y, 48);  // y -1 -> H
    EXPECT_FLOAT_EQ(out[1].x, 64);  // x +1 -> W
    EXPECT_FLOAT_EQ(out[1].y, 0);   // y +1 -> 0
    EXPECT_FLOAT_EQ(out[0].w, 1);
    // Both start at values the checks would reject, so a getter that writes nothing is noticed.
    float scale = 0, offset = -1;
    Q3XDrawRegion_GetWindowScaleX(region, &scale);
    EXPECT_EQ(scale, 64.0f);
    Q3XDrawRegion_GetDeviceOffsetY(region, &offset);
    EXPECT_EQ(offset, 0.0f);
    TQ3XClipMaskState clip = kQ3XClipMaskNotExposed;
    Q3XDrawRegion_GetClipFlags(region, &clip);
    EXPECT_EQ(clip, kQ3XClipMaskFullyExposed);

    // Has to come before the End: the refusal depends on the region still being in use.
    EXPECT_EQ(Q3XDrawRegion_Start(region, 0, &descriptor), kQ3Failure) << "already started";
    EXPECT_EQ(Q3XDrawRegion_End(region), kQ3Success);
    EXPECT_EQ(Q3XDrawRegion_End(region), kQ3Failure) << "not started";
    // Reading the error also resets it, so the refusals provoked here are not left pending.
    Q3Error_Get(nullptr);
}

// Each pixmap type is paired with its bit size and the device type the region's descriptor must
// report.
TEST_F(DrawContextTest, PixmapPixelTypesTranslateToDevicePixelTypes) {
    struct Case {
        TQ3PixelType pixmap;
        TQ3Uns32 size;
        TQ3XDevicePixelType device;
    } cases[] = {{kQ3PixelTypeRGB32, 32, kQ3XDevicePixelTypeRGB32},   {kQ3PixelTypeARGB32, 32, kQ3XDevicePixelTypeARGB32},
                 {kQ3PixelTypeRGB16, 16, kQ3XDevicePixelTypeRGB16},   {kQ3PixelTypeARGB16, 16, kQ3XDevicePixelTypeARGB16},
                 {kQ3PixelTypeRGB16_565, 16, kQ3XDevicePixelTypeRGB16_565}, {kQ3PixelTypeRGB24, 24, kQ3XDevicePixelTypeRGB24}};
    for (const auto &c : cases) {
        TQ3PixmapDrawContextData data = Data(c.pixmap, c.size, 4, 4);
        Q3Hold context(Q3PixmapDrawContext_New(&data));
        ASSERT_NE(context.object, nullptr);
        TQ3XDrawRegion region = nullptr;
        Q3XDrawContext_GetDrawRegion(context, &region);
        TQ3XDrawRegionDescriptor *descriptor = nullptr;
        // No service flags are passed, because only the descriptor is of interest here.
        ASSERT_EQ(Q3XDrawRegion_Start(region, 0, &descriptor), kQ3Success);
        EXPECT_EQ(descriptor->pixelType, c.device) << "pixmap type " << c.pixmap;
        EXPECT_EQ(descriptor->pixelSize, c.size);
        Q3XDrawRegion_End(region);
    }
    // Row bytes follow the 16-bit size, 4 * 16 / 8 = 8, so the record disagrees only between the
    // 32-bit type and its pixel size.
    TQ3PixmapDrawContextData mismatched = Data(kQ3PixelTypeARGB32, 16, 4, 4);
    EXPECT_EQ(Q3PixmapDrawContext_New(&mismatched), nullptr);
    Q3Error_Get(nullptr);
}

TEST_F(DrawContextTest, APaneIsTheRegionAndClearingFillsOnlyIt) {
    TQ3PixmapDrawContextData data = Data(kQ3PixelTypeARGB32, 32, 8, 6);
    // The colour is in the order alpha, red, green, blue.
    data.drawContextData.clearImageColor = {0.5f, 1.0f, 0.0f, 0.25f};
    Q3Hold context(Q3PixmapDrawContext_New(&data));
    TQ3Area pane = {{2.7f, 1.2f}, {6.9f, 5.0f}}; // truncated to x 2..6, y 1..5
    ASSERT_EQ(Q3DrawContext_SetPane(context, &pane), kQ3Success);
    TQ3XDrawRegion region = nullptr;
    Q3XDrawContext_GetDrawRegion(context, &region);
    // The descriptor and image are not wanted, so null is passed for both; the clear flag asks for
    // the fill that is checked after the End.
    ASSERT_EQ(Q3XDrawRegion_StartAccessToImageBuffer(region, kQ3XDrawRegionServicesClearFlag, nullptr, nullptr), kQ3Success);
    float sx = 0, sy = 0, ox = 0, oy = 0;
    Q3XDrawRegion_GetWindowScaleX(region, &sx);
    Q3XDrawRegion_GetWindowScaleY(region, &sy);
    Q3XDrawRegion_GetDeviceOffsetX(region, &ox);
    Q3XDrawRegion_GetDeviceOffsetY(region, &oy);
    // Scales are the pane's size after truncation, 6 - 2 and 5 - 1, and the offsets are its top
    // left corner.
    EXPECT_EQ(sx, 4.0f);
    EXPECT_EQ(sy, 4.0f);
    EXPECT_EQ(ox, 2.0f);
    EXPECT_EQ(oy, 1.0f);
    TQ3Matrix4x4 *device = nullptr;
    Q3XDrawRegion_GetDeviceTransform(region, &device);
    // The corners of the -1..1 square must land on the pane's corners, not the pixmap's: x = (1 +
    // 1) * 2 + 2 = 6 and y = (1 + 1) * 2 + 1 = 5 at the bottom right.
    TQ3Point3D topLeft = {-1, 1, 0}, bottomRight = {1, -1, 0};
    Q3Point3D_Transform(&topLeft, device, &topLeft);
    Q3Point3D_Transform(&bottomRight, device, &bottomRight);
    ExpectPointNear(topLeft, 2, 1, 0);
    ExpectPointNear(bottomRight, 6, 5, 0);
    Q3XDrawRegion_End(region);

    // A = trunc(0.5 x 255) = 127, R = 255, G = 0, B = trunc(0.25 x 255) = 63.
    const uint32_t cleared = 0x7FFF003Fu, untouched = 0xABABABABu;
    for (TQ3Uns32 y = 0; y < 6; ++y)
        for (TQ3Uns32 x = 0; x < 8; ++x) {
            // Right and bottom edges are exclusive, so 4 x 4 = 16 of the 48 pixels are cleared and
            // the other 32 must still hold the fill.
            const bool inside = x >= 2 && x < 6 && y >= 1 && y < 5;
            EXPECT_EQ(Word(x, y), inside ? cleared : untouched) << x << "," << y;
        }

    // The pane ends at x = 12 on a pixmap 8 wide. The refusal is expected when the region is
    // started, not checked when the pane is set.
    TQ3Area outside = {{4, 4}, {12, 6}};
    Q3DrawContext_SetPane(context, &outside);
    EXPECT_EQ(Q3XDrawRegion_Start(region, 0, nullptr), kQ3Failure) << "a pane beyond the pixels";
    Q3Error_Get(nullptr);
}

TEST_F(DrawContextTest, ClearColoursArePackedPerPixelType) {
    struct Case {
        TQ3PixelType type;
        TQ3Uns32 size;
        std::vector<unsigned char> firstPixel; // bytes in memory
    } cases[] = {
        // (1.0, 0.5, 0.0): R 255, G 127, B 0
        {kQ3PixelTypeRGB24, 24, {0x00, 0x7F, 0xFF}},              // little-endian: B, G, R
        {kQ3PixelTypeRGB16_565, 16, {0xE0, 0xFB}},                // 31<<11 | 31<<5 | 0 = 0xFBE0
        {kQ3PixelTypeRGB16, 16, {0xE0, 0x7D}},                    // 31<<10 | 15<<5 | 0 = 0x7DE0
        {kQ3PixelTypeRGB32, 32, {0x00, 0x7F, 0xFF, 0x00}},        // no alpha in RGB32
    };
    for (const auto &c : cases) {
        TQ3PixmapDrawContextData data = Data(c.type, c.size, 2, 2);
        // Alpha is 1.0 on purpose: RGB32 must still store 0 in its top byte. Half green truncates
        // at each depth, 127 of 255, 31 of 63 and 15 of 31.
        data.drawContextData.clearImageColor = {1.0f, 1.0f, 0.5f, 0.0f};
        Q3Hold context(Q3PixmapDrawContext_New(&data));
        TQ3XDrawRegion region = nullptr;
        Q3XDrawContext_GetDrawRegion(context, &region);
        ASSERT_EQ(Q3XDrawRegion_Start(region, kQ3XDrawRegionServicesClearFlag, nullptr), kQ3Success);
        Q3XDrawRegion_End(region);
        // The length of the expected bytes is the pixel's size in bytes, so exactly one pixel is
        // compared.
        std::vector<unsigned char> first(pixels_.begin(), pixels_.begin() + c.firstPixel.size());
        EXPECT_EQ(first, c.firstPixel) << "pixel type " << c.type;
    }
}

TEST_F(DrawContextTest, AMaskMakesTheRegionPartlyExposedAndLimitsClearing) {
    TQ3PixmapDrawContextData data = Data(kQ3PixelTypeARGB32, 32, 4, 2);
    data.drawContextData.clearImageColor = {1, 1, 1, 1};
    // Pixel 0 is the top bit of the row's 32-bit word: 0xA is binary 1010, so bits 31 and 29
    // select pixels 0 and 2.
    uint32_t maskWords[2] = {0xA0000000u, 0x00000000u}; // row 0: pixels 0 and 2
    data.drawContextData.mask = {reinterpret_cast<TQ3Uns8 *>(maskWords), 4, 2, 4, kQ3EndianBig};
    data.drawContextData.maskState = kQ3True;
    Q3Hold context(Q3PixmapDrawContext_New(&data));
    maskWords[0] = 0; // the context keeps its own copy
    TQ3XDrawRegion region = nullptr;
    Q3XDrawContext_GetDrawRegion(context, &region);
    TQ3XClipMaskState clip{};
    Q3XDrawRegion_GetClipFlags(region, &clip);
    EXPECT_EQ(clip, kQ3XClipMaskPartiallyExposed);
    TQ3Bitmap *mask = nullptr;
    ASSERT_EQ(Q3XDrawRegion_GetClipMask(region, &mask), kQ3Success);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->rowBytes, 4u);
    ASSERT_EQ(Q3XDrawRegion_Start(region, kQ3XDrawRegionServicesClearFlag, nullptr), kQ3Success);
    Q3XDrawRegion_End(region);
    // Set mask bits let the white clear through, and clear bits keep the old fill. Row 1 has an
    // all-zero mask word, so nothing in it may change.
    EXPECT_EQ(Word(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Word(1, 0), 0xABABABABu);
    EXPECT_EQ(Word(2, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Word(0, 1), 0xABABABABu);
}

// Setters change one field at a time: the new colour and method are read back while the double
// buffer state given at creation survives.
TEST_F(DrawContextTest, ContextDataAndPixmapCanBeSwappedBetweenPasses) {
    TQ3PixmapDrawContextData data = Data(kQ3PixelTypeARGB32, 32, 4, 4);
    Q3Hold context(Q3PixmapDrawContext_New(&data));
    TQ3ColorARGB white = {1, 1, 1, 1};
    ASSERT_EQ(Q3DrawContext_SetClearImageColor(context, &white), kQ3Success);
    ASSERT_EQ(Q3DrawContext_SetClearImageMethod(context, kQ3ClearMethodNone), kQ3Success);
    TQ3DrawContextData got{};
    ASSERT_EQ(Q3DrawContext_GetData(context, &got), kQ3Success);
    EXPECT_EQ(got.clearImageMethod, kQ3ClearMethodNone);
    EXPECT_EQ(got.clearImageColor.a, 1.0f);
    EXPECT_EQ(got.doubleBufferState, kQ3True);
    std::vector<uint32_t> other(16 * 16);
    // Row bytes are 16 * 4 = 64. The new pixmap differs from the first in address and size, so
    // both show whether the swap took effect.
    TQ3Pixmap bigger = {other.data(), 16, 16, 64, 32, kQ3PixelTypeARGB32, kQ3EndianLittle, kQ3EndianLittle};
    ASSERT_EQ(Q3PixmapDrawContext_SetPixmap(context, &bigger), kQ3Success);
    TQ3Pixmap now{};
    Q3PixmapDrawContext_GetPixmap(context, &now);
    // The same address comes back, so the context refers to the caller's pixels and does not copy
    // them.
    EXPECT_EQ(now.image, other.data());
    EXPECT_EQ(now.width, 16u);
}

} // namespace
