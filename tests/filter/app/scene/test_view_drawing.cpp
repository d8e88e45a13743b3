// The main view drawing over a host image with the 3D stand-in's interactive
// renderer, showing the result through the host stand-in's display service:
// the display record it hands the host and what the window then shows, the
// straight window copy, the final render into the host's output, the
// preview's life and the host's memory over many redraws, and image
// descriptions larger than the back buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "KestrelViewFixture.h"
#include "app/host/FilterParameterBlock.h"
#include "app/host/ImageParameters.h"
#include "app/host/PixelTransfer.h"
#include "app/scene/VKestrelModel.h"
#include "framework/WGWorld.h"
#include "host/filter_host.h"
#include "host/png_io.h"

#include <unistd.h>

namespace {

constexpr int kColumns = 400; // the scene view's window
constexpr int kRows = 200;
constexpr std::uint8_t kUntouched = 0xEE;

// What the view handed the host's display service last, and how often.
struct DisplayCall {
    PSPixelMap map{};
    PSPixelMask mask{};
    bool masked = false;
    VRect source{};
    std::int32_t dstRow = -1, dstCol = -1;
    void* context = nullptr;
};
host::FilterHost* gHost = nullptr;
std::vector<DisplayCall> gCalls;

std::int16_t RecordDisplay(const PSPixelMap* map, const VRect* source, std::int32_t dstRow,
                           std::int32_t dstCol, void* context) {
    DisplayCall call;
    call.map = *map;
    call.masked = map->masks != nullptr;
    if (call.masked) call.mask = *map->masks;
    call.source = *source;
    call.dstRow = dstRow;
    call.dstCol = dstCol;
    call.context = context;
    gCalls.push_back(call);
    return gHost->DisplayPixels(map, source, dstRow, dstCol, context);
}

// The process's resident memory in kilobytes, 0 when unknown.
long ResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A photo with a transparency: a colour gradient, the left quarter fully
// transparent, a half-transparent band in the middle.
host::Image MakePhoto(int channels) {
    host::Image photo(kColumns, kRows, channels);
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kColumns; ++x) {
            std::uint8_t* p = photo.Pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 255 / kColumns);
            p[1] = static_cast<std::uint8_t>(y * 255 / kRows);
            p[2] = static_cast<std::uint8_t>(90 + (x + y) % 60);
            if (channels == 4) p[3] = x < kColumns / 4 ? 0 : (y > 90 && y < 110 ? 128 : 255);
        }
    }
    return photo;
}

class ViewDrawing : public KestrelView {
protected:
    void SetUp() override {
        ASSERT_EQ(kColumns, kWidth);
        ASSERT_EQ(kRows, kHeight);
        gBackViewUsesHostBuffers = 1;
        KestrelView::SetUp();
        kestrel().ResizeView(kColumns, kRows, kColumns, kRows, false);
        gCalls.clear();
    }
    void TearDown() override {
        KestrelView::TearDown();
        gBackViewUsesHostBuffers = 0;
        gParameterBlock = nullptr;
        gFilterRecord = nullptr;
        gHost = nullptr;
    }

    // The host stand-in over the photo, its display service reached through
    // the parameter block as the filter reaches it.
    void Host(const host::Image& photo, bool protectAlpha) {
        host_ = std::make_unique<host::FilterHost>(photo, protectAlpha);
        gHost = host_.get();
        block_ = FilterParameterBlock{};
        block_.imageMode = kImageModeRGB;
        block_.displayPixels = RecordDisplay;
        gParameterBlock = &block_;
        gFilterRecord = &host_->Record();
    }
    // The view's image: the photo in, an output of planes bytes a pixel
    // filled with kUntouched.
    void GiveImage(const host::Image& photo, std::int16_t outPlanes, std::int16_t alphaPlane,
                   bool protectAlpha) {
        in_ = photo.pixels;
        outRowBytes_ = kColumns * outPlanes;
        out_.assign(static_cast<std::size_t>(outRowBytes_) * kRows, kUntouched);
        kestrel().SetImage(in_.data(), static_cast<std::int32_t>(photo.RowBytes()), out_.data(),
                           outRowBytes_, kColumns, kRows, static_cast<std::int16_t>(photo.channels),
                           alphaPlane, protectAlpha);
    }
    std::uint32_t Rendered(int x, int y) {
        const KGWorld* buffer = kestrel().GetRenderBuffer();
        return reinterpret_cast<const std::uint32_t*>(
            reinterpret_cast<const std::uint8_t*>(buffer->GetBaseAddress()) +
            y * buffer->GetRowBytes())[x];
    }
    const std::uint8_t* Out(int x, int y, int planes) {
        return out_.data() + static_cast<std::size_t>(y) * outRowBytes_ + x * planes;
    }
    void SaveOutput(const char* name, int planes) {
        host::Image image(kColumns, kRows, planes);
        for (int y = 0; y < kRows; ++y)
            std::memcpy(image.Pixel(0, y), Out(0, y, planes), image.RowBytes());
        std::string error;
        EXPECT_TRUE(host::WritePng(std::string(CV_TEST_BUILD_DIR) + "/" + name, image, error))
            << error;
    }

    std::unique_ptr<host::FilterHost> host_;
    FilterParameterBlock block_{};
    std::vector<std::uint8_t> in_;
    std::vector<std::uint8_t> out_;
    std::int32_t outRowBytes_ = 0;
};

TEST_F(ViewDrawing, TheDisplayRecordMasksWithTheAlphaOfTheBufferProtectionPicks) {
    const host::Image photo = MakePhoto(4);
    for (const bool protectAlpha : {false, true}) {
        SCOPED_TRACE(protectAlpha ? "protected" : "editable");
        Host(photo, protectAlpha);
        gCalls.clear();
        const std::int16_t outPlanes = protectAlpha ? 3 : 4;
        GiveImage(photo, outPlanes, 3, protectAlpha);
        kestrel().SetShowBackground(true);
        kestrel().Draw();

        ASSERT_EQ(gCalls.size(), 1u);
        const DisplayCall& call = gCalls.back();
        EXPECT_EQ(call.map.version, 1);
        EXPECT_EQ(call.map.bounds.top, 0);
        EXPECT_EQ(call.map.bounds.left, 0);
        EXPECT_EQ(call.map.bounds.bottom, kRows);
        EXPECT_EQ(call.map.bounds.right, kColumns);
        EXPECT_EQ(call.map.imageMode, kImageModeRGB);
        EXPECT_EQ(call.map.rowBytes, outRowBytes_);
        EXPECT_EQ(call.map.colBytes, outPlanes);
        EXPECT_EQ(call.map.planeBytes, 1);
        EXPECT_EQ(call.map.baseAddr, out_.data());
        EXPECT_EQ(call.map.mat, nullptr);
        EXPECT_EQ(call.map.maskPhaseRow, 0);
        EXPECT_EQ(call.map.maskPhaseCol, 0);
        ASSERT_TRUE(call.masked);
        EXPECT_EQ(call.mask.next, nullptr);
        EXPECT_EQ(call.mask.maskDescription, 0);
        if (protectAlpha) {
            EXPECT_EQ(call.mask.maskData, in_.data() + 3);
            EXPECT_EQ(call.mask.rowBytes, static_cast<std::int32_t>(photo.RowBytes()));
            EXPECT_EQ(call.mask.colBytes, 4);
        } else {
            EXPECT_EQ(call.mask.maskData, out_.data() + 3);
            EXPECT_EQ(call.mask.rowBytes, outRowBytes_);
            EXPECT_EQ(call.mask.colBytes, 4);
        }
        EXPECT_EQ(call.source.top, 0);
        EXPECT_EQ(call.source.left, 0);
        EXPECT_EQ(call.source.bottom, kRows);
        EXPECT_EQ(call.source.right, kColumns);
        EXPECT_EQ(call.dstRow, 0);
        EXPECT_EQ(call.dstCol, 0);
        EXPECT_NE(call.context, nullptr) << "a device context of the view's window";

        // The host showed the output's colours through the mask's alpha.
        const host::Image& shown = host_->LastDisplay()->picture;
        ASSERT_EQ(shown.width, kColumns);
        ASSERT_EQ(shown.height, kRows);
        for (int y = 0; y < kRows; y += 13) {
            for (int x = 0; x < kColumns; x += 17) {
                const std::uint8_t* o = Out(x, y, outPlanes);
                const std::uint8_t* s = shown.Pixel(x, y);
                ASSERT_EQ(std::memcmp(s, o, 3), 0) << x << "," << y;
                const std::uint8_t alpha = protectAlpha ? photo.Pixel(x, y)[3] : o[3];
                ASSERT_EQ(s[3], alpha) << x << "," << y;
            }
        }

        // The view's window shows the output: opaque pixels as they are,
        // clear ones the transparency grid (light 0xFF and dark 0xCC squares
        // of 8 pixels), the half-transparent band half way.
        for (int y = 0; y < kRows; y += 7) {
            for (int x = 0; x < kColumns; x += 11) {
                const std::uint8_t* o = Out(x, y, outPlanes);
                const int alpha = protectAlpha ? photo.Pixel(x, y)[3] : o[3];
                const int grid = (x / 8 + y / 8) % 2 == 0 ? 0xFF : 0xCC;
                const std::uint32_t shown = rig().Pixel(x, y);
                for (int c = 0; c < 3; ++c) {
                    const int channel = static_cast<int>(shown >> (16 - 8 * c) & 0xFF);
                    const double want = (o[c] * alpha + grid * (255 - alpha)) / 255.0;
                    ASSERT_NEAR(channel, want, 0.51) << x << "," << y << " channel " << c;
                }
            }
        }
    }
}

TEST_F(ViewDrawing, TheWindowShowsThePictureTheHostWasGiven) {
    // A flat photo shown with the clear colour goes through the host, which
    // draws it into the view's window.
    const host::Image photo = MakePhoto(3);
    Host(photo, false);
    GiveImage(photo, 3, kNoAlphaPlane, false);
    kestrel().SetFaceColor(0, 0, 65535);
    kestrel().SetShowBackground(true);
    kestrel().Draw();
    ASSERT_EQ(gCalls.size(), 1u);
    int photoPixels = 0;
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kColumns; ++x) {
            const std::uint8_t* o = Out(x, y, 3);
            ASSERT_EQ(rig().Pixel(x, y), static_cast<std::uint32_t>(o[0] << 16 | o[1] << 8 | o[2]))
                << x << "," << y;
            photoPixels += std::memcmp(o, photo.Pixel(x, y), 3) == 0;
        }
    }
    // The text covers part of the window; the photo shows around it.
    EXPECT_GT(photoPixels, kColumns * kRows / 2);
    EXPECT_LT(photoPixels, kColumns * kRows - kColumns * kRows / 50);
}

TEST_F(ViewDrawing, RedrawingThePreviewKeepsTheHostsMemoryFlat) {
    const host::Image photo = MakePhoto(4);
    Host(photo, false);
    GiveImage(photo, 4, 3, false);
    kestrel().SetShowBackground(true);
    kestrel().RenderToHost(true, false);
    // Each paint request shows the preview through the host again: 320 KB
    // a picture, which a host that kept them all would hold 1000 of.
    for (int k = 0; k < 50; ++k) kestrel().Draw();
    const long before = ResidentKilobytes();
    for (int k = 0; k < 1000; ++k) kestrel().Draw();
    const long after = ResidentKilobytes();
    ASSERT_EQ(gCalls.size(), 1051u);
    EXPECT_EQ(host_->DisplayCount(), 1051);
    ASSERT_GT(before, 0);
    EXPECT_LT(after - before, 8 * 1024) << "kilobytes gained over 1000 redraws";
}

TEST_F(ViewDrawing, AnOpaqueImageDrawnOverWithoutClearingGoesStraightToTheWindow) {
    const host::Image photo = MakePhoto(3);
    Host(photo, false);
    GiveImage(photo, 3, kNoAlphaPlane, false);
    kestrel().SetClearWithColor(false);
    kestrel().SetShowBackground(true);
    kestrel().Draw();
    EXPECT_TRUE(gCalls.empty()) << "the host is not involved";
    EXPECT_EQ(out_, std::vector<std::uint8_t>(out_.size(), kUntouched));
    // The bottom corners, below the text, show the photo itself.
    for (const auto& [x, y] : {std::pair{2, kRows - 3}, std::pair{kColumns - 3, kRows - 3}}) {
        const std::uint8_t* p = photo.Pixel(x, y);
        EXPECT_EQ(rig().Pixel(x, y), static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]))
            << x << "," << y;
    }
}

TEST_F(ViewDrawing, TheFinalRenderLeavesEveryUncoveredPixelAsTheInputHadIt) {
    const host::Image photo = MakePhoto(4);
    Host(photo, false);
    GiveImage(photo, 4, 3, false);
    kestrel().SetFaceColor(0, 0, 65535);
    // Not shown before: the render still lands in the back buffer.
    ASSERT_FALSE(kestrel().IsShowingBackground());
    kestrel().RenderToHost(false, false);
    EXPECT_TRUE(gCalls.empty()) << "the final render shows nothing";
    EXPECT_TRUE(kestrel().IsPreviewShown());
    EXPECT_FALSE(kestrel().IsShowingBackground());
    SaveOutput("view_final_render.png", 4);

    int covered = 0;
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kColumns; ++x) {
            const std::uint8_t* o = Out(x, y, 4);
            if (Rendered(x, y) >> 24 == 0) {
                ASSERT_EQ(std::memcmp(o, photo.Pixel(x, y), 4), 0) << x << "," << y;
            } else {
                ++covered;
            }
        }
    }
    EXPECT_GT(covered, kColumns * kRows / 50) << "the text covers part of the image";
    // The path came back; the text stayed shown.
    EXPECT_TRUE(kestrel().GetShowPath());
    EXPECT_TRUE(kestrel().GetShowText());
}

// A protected transparency as Start hands it over: four planes in, the
// three colour planes out. The preview lays the text over the colours where
// the photo is not transparent and keeps the photo's colours elsewhere; the
// host shows the output through the photo's own alpha.
TEST_F(ViewDrawing, AProtectedPreviewLaysTheTextOverTheColourPlanes) {
    const host::Image photo = MakePhoto(4);
    Host(photo, true);
    GiveImage(photo, 3, 3, true);
    kestrel().SetFaceColor(0, 0, 65535);
    kestrel().SetShowBackground(true);
    kestrel().RenderToHost(true, false);
    ASSERT_EQ(gCalls.size(), 1u);
    SaveOutput("view_protected_preview.png", 3);

    int solid = 0, kept = 0;
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kColumns; ++x) {
            const std::uint32_t r = Rendered(x, y);
            const std::uint8_t a = static_cast<std::uint8_t>(r >> 24);
            const std::uint8_t* in = photo.Pixel(x, y);
            const std::uint8_t* o = Out(x, y, 3);
            if (a == 0 || in[3] == 0) {
                ASSERT_EQ(std::memcmp(o, in, 3), 0) << x << "," << y;
                ++kept;
            } else if (a == 255) {
                // Opaque text: its own colour, whatever lay beneath.
                const std::uint8_t colour[3] = {static_cast<std::uint8_t>(r >> 16),
                                                static_cast<std::uint8_t>(r >> 8),
                                                static_cast<std::uint8_t>(r)};
                ASSERT_EQ(std::memcmp(o, colour, 3), 0) << x << "," << y;
                ++solid;
            }
        }
    }
    EXPECT_GT(solid, kColumns * kRows / 50) << "the text covers part of the image";
    EXPECT_GT(kept, kColumns * kRows / 4) << "the transparent quarter at least";
    // Shown through the photo's transparency, colours as written.
    ASSERT_TRUE(host_->LastDisplay().has_value());
    const host::Image& shown = host_->LastDisplay()->picture;
    for (int y = 0; y < kRows; y += 7)
        for (int x = 0; x < kColumns; x += 5) {
            ASSERT_EQ(std::memcmp(shown.Pixel(x, y), Out(x, y, 3), 3), 0) << x << "," << y;
            ASSERT_EQ(shown.Pixel(x, y)[3], photo.Pixel(x, y)[3]) << x << "," << y;
        }
}

TEST_F(ViewDrawing, APreviewIsShownAgainUntilItEnds) {
    const host::Image photo = MakePhoto(4);
    Host(photo, false);
    GiveImage(photo, 4, 3, false);
    kestrel().SetShowBackground(true);
    kestrel().RenderToHost(true, false);
    ASSERT_TRUE(kestrel().IsPreviewShown());
    ASSERT_EQ(gCalls.size(), 1u);
    SaveOutput("view_preview.png", 4);

    // A paint request shows the rendered picture again without rendering:
    // a mark laid into the back buffer reaches the output.
    const KGWorld* buffer = kestrel().GetRenderBuffer();
    auto* corner = buffer->GetBaseAddress();
    *corner = 0xFF00FF00u;
    kestrel().Draw();
    EXPECT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(Out(0, 0, 4)[1], 0xFF);
    EXPECT_EQ(Out(0, 0, 4)[0], 0x00);

    // The background mode asked for while the preview is shown waits for its
    // end; kept pictures are not redrawn once.
    kestrel().SetShowBackground(false);
    EXPECT_TRUE(kestrel().IsShowingBackground());
    kestrel().SetKeepPicture(true);
    kestrel().RefreshPreview();
    EXPECT_EQ(gCalls.size(), 2u);
    kestrel().RefreshPreview();
    EXPECT_EQ(gCalls.size(), 3u);

    kestrel().EndPreview();
    EXPECT_FALSE(kestrel().IsPreviewShown());
    EXPECT_FALSE(kestrel().IsShowingBackground());
    EXPECT_EQ(gCalls.size(), 3u) << "drawn into the window, not through the host";
}

TEST_F(ViewDrawing, AnImageLargerThanTheBackBufferIsTransferredOnlyWhereBothExist) {
    // The description says 500 x 300; the buffer holds 400 x 200.
    constexpr int kWide = kColumns + 100, kHigh = kRows + 100;
    std::vector<std::uint8_t> in(static_cast<std::size_t>(kWide) * kHigh * 4, 0x40);
    std::vector<std::uint8_t> out(in.size(), kUntouched);
    host::Image photo(kWide, kHigh, 4);
    Host(photo, false);
    kestrel().SetImage(in.data(), kWide * 4, out.data(), kWide * 4, kWide, kHigh, 4, 3, false);
    kestrel().SetShowBackground(true);
    kestrel().Draw();
    kestrel().SetClearWithColor(false);
    kestrel().Draw();
    kestrel().RenderToHost(false, false);
    for (int y = 0; y < kHigh; ++y) {
        for (int x = 0; x < kWide; ++x) {
            if (x < kColumns && y < kRows) continue;
            ASSERT_EQ(out[(static_cast<std::size_t>(y) * kWide + x) * 4], kUntouched)
                << x << "," << y;
        }
    }
}

} // namespace
