// Image records: create, destroy, pixels, reading files through the
// registered readers, and sending an image to a driver.
#include "driver_fixture.h"

#include <cstdlib>
#include <fstream>
#include <utility>
#include "support/test_paths.h"
#include "image/id_image.h"

namespace {

// Exercises image records against the kernel that the base fixture starts, checking returned
// status codes, record fields and posted diagnostics. Scratch files hold a fixed text that no test
// expects back as pixels: the fake readers answer with bytes set by the test, so what counts is
// which reader was picked. The fixture switches automatic driver selection off, so the test that
// sends an image makes its fake driver current itself, then compares the calls logged by that fake
// with the expected window and rows.
std::string test_file(const std::string &name)
{
    std::string path = cvtest::test_tmp_dir() + "/" + name;
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before a reader opens it by the returned path.
    std::ofstream(path) << "pixels";
    return path;
}

class ImageRecordTest : public DriverTest {
protected:
    void SetUp() override
    {
        // The base SetUp starts the kernel, so it has to come before the control is set.
        DriverTest::SetUp();
        CtData manual;
        // A non-zero mode keeps registration from making a driver current.
        CvDataSetBitfield(&manual, 1);
        ASSERT_EQ(CvControlSet(CV_CONTROL_DRIVER_MODE, &manual), 0u);
    }
};

} // namespace

TEST_F(ImageRecordTest, CreateAllocateAndDestroy)
{
    CtImage image = CvImageCreate();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->bits_per_pixel, 24);
    EXPECT_EQ(image->pixels, nullptr);
    EXPECT_EQ(id_image_alloc_pixels(image), 18u); // no size yet
    image->width = 5;
    image->height = 2;
    ASSERT_EQ(id_image_alloc_pixels(image), 0u);
    // Five pixels of 24 bits take 5 * 3 = 15 bytes; rows are not padded to a multiple of four.
    EXPECT_EQ(image->stride, 15);
    // Allocation also sets the window to the whole image. Its ends are inclusive: width 5 gives x
    // 0 to 4, height 2 gives y 0 to 1.
    EXPECT_EQ((std::vector<CtInt32>{image->x0, image->x1, image->y0, image->y1}), (std::vector<CtInt32>{0, 4, 0, 1}));
    EXPECT_EQ(CvImageDestroy(image), 0u);
    EXPECT_EQ(CvImageDestroy(image), 16u); // no longer in the list
}

TEST_F(ImageRecordTest, CallerMemoryIsNeverFreed)
{
    // Two rows of two 3-byte pixels, on the stack, so handing this block to the heap would be an
    // error.
    CtNat8 own[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    CtImage image = CvImageCreate();
    image->width = 2;
    image->height = 2;
    image->stride = 6;
    image->pixels = own;
    // Pixels the module did not allocate are refused with 18 and notice 494.
    EXPECT_EQ(id_image_free_pixels(image), 18u);
    EXPECT_EQ(driver_diagnostics(494).size(), 1u);
    // Destroying the record still succeeds; it posts 494 once more and leaves the caller's bytes
    // as they were.
    EXPECT_EQ(CvImageDestroy(image), 0u);
    EXPECT_EQ(driver_diagnostics(494).size(), 2u);
    EXPECT_EQ(own[0], 1);
    EXPECT_EQ(own[11], 12);
}

TEST_F(ImageRecordTest, ReadingFailsClearlyWithoutAReader)
{
    EXPECT_EQ(CvImageRead("/nonexistent/picture.tga"), nullptr);
    ASSERT_EQ(driver_diagnostics(517).size(), 1u);
    EXPECT_EQ(driver_diagnostics(517)[0].strings, std::vector<std::string>{"/nonexistent/picture.tga"});

    // This file exists, so the failure is now that no reader takes it: 518 instead of 517.
    std::string path = test_file("only-builtins.tga");
    EXPECT_EQ(CvImageRead(path.c_str()), nullptr);
    ASSERT_EQ(driver_diagnostics(518).size(), 1u);
    EXPECT_EQ(driver_diagnostics(518)[0].strings, std::vector<std::string>{path});
}

TEST_F(ImageRecordTest, TheReaderIsChosenBySuffixThenByProbing)
{
    for (int i = 0; i < 2; i++) {
        fake(i).supplies.insert({ID_FUNC_PROBE_IMAGE, ID_FUNC_READ_IMAGE});
        fake(i).probe_answer = 0;
        fake(i).probe_width = 2;
        fake(i).probe_height = 1;
        // The first byte tells the readers apart: 0 from fake A, 10 from fake B. Six bytes fill
        // the 2 by 1 image announced by the probe.
        fake(i).read_pixels = {CtNat8(10 * i), 1, 2, 3, 4, 5};
    }
    fake(0).suffix = ".tga"; // registered first: last in the registry
    // Without a suffix, B can be reached by probing alone. It would win the .tga files too if
    // probing came first, as it is the newer of the two.
    fake(1).suffix = nullptr;
    register_fake(0);
    register_fake(1);

    struct Case {
        const char *name;
        const char *reader;
        CtNat8 first_byte;
    } cases[] = {
        {"picture.TGA", "A:READ_IMAGE", 0}, // suffix, whatever its case
        {"picture.tga", "A:READ_IMAGE", 0},
        {"picture.tiff", "B:READ_IMAGE", 10}, // no three-letter suffix: probing, newest first
        {"picture.bmp", "B:READ_IMAGE", 10},
    };
    for (const Case &c : cases) {
        fake_log().clear();
        std::string path = test_file(c.name);
        CtImage image = CvImageRead(path.c_str());
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(fake_log().back(), c.reader) << c.name;
        // The record keeps the file name after reading but no open file.
        EXPECT_EQ(image->file, nullptr);
        EXPECT_STREQ(image->file_name, path.c_str());
        EXPECT_EQ(image->width, 2u);
        EXPECT_EQ(image->pixels[0], c.first_byte);
        EXPECT_EQ(image->pixels[5], 5);
        EXPECT_EQ(CvImageDestroy(image), 0u);
    }

    // A read that fails is reported and gives no image.
    fake(0).read_pixels.clear();
    // The suffix picks A, whose read now fails. B could still read the file but is not tried as a
    // second choice, as the null result shows.
    std::string path = test_file("broken.tga");
    EXPECT_EQ(CvImageRead(path.c_str()), nullptr);
    EXPECT_EQ(driver_diagnostics(518).size(), 1u);
}

TEST_F(ImageRecordTest, CopyingSendsTheWindowWithOffsets)
{
    fake(0).supplies.insert({ID_FUNC_IMAGE_BEGIN, ID_FUNC_WRITE_ROW, ID_FUNC_IMAGE_END, ID_FUNC_SET_MODE});
    CtDriver d = register_fake(0);
    ASSERT_EQ(CvDriverSet(d), 0u);
    CtImage image = CvImageCreate();
    image->width = 3;
    image->height = 2;
    ASSERT_EQ(id_image_alloc_pixels(image), 0u);
    // Each byte equals its index, so row 1 starts at 3 * 3 = 9 and a logged row shows which bytes
    // were sent.
    for (int i = 0; i < 18; i++)
        image->pixels[i] = CtNat8(i);
    image->x0 = image->x1 = image->y0 = image->y1 = 0; // all zeros: the whole image

    // IMAGE_BEGIN logs x0 x1 y0 y1. With offsets -2 and -1 the window 0..2, 0..1 becomes -2..0,
    // -1..0 and is clamped to 0..0, 0..0. The rows are still sent from their first pixel, numbered
    // -1 and 0.
    struct Case {
        CtInt32 x_offset, y_offset;
        std::vector<std::string> log;
    } cases[] = {
        {0, 0, {"A:SET_MODE 2", "A:IMAGE_BEGIN 0 2 0 1", "A:WRITE_ROW 0 0 1 2", "A:WRITE_ROW 1 9 10 11", "A:IMAGE_END"}},
        // Left of and above 0: IMAGE_BEGIN is clamped, the rows keep their numbers.
        {-2, -1, {"A:SET_MODE 2", "A:IMAGE_BEGIN 0 0 0 0", "A:WRITE_ROW -1 0 1 2", "A:WRITE_ROW 0 9 10 11", "A:IMAGE_END"}},
    };
    for (const Case &c : cases) {
        fake_log().clear();
        image->x_offset = c.x_offset;
        image->y_offset = c.y_offset;
        EXPECT_EQ(CvDriverCopyImage(d, image), 0u);
        EXPECT_EQ(fake_log(), c.log);
    }
    // Offsets that push the window past the largest coordinate: refused,
    // nothing sent.
    for (const auto &offset : {std::pair<CtInt32, CtInt32>{INT32_MAX - 1, 0}, {0, INT32_MAX}}) {
        fake_log().clear();
        // The window ends at x 2 and y 1, so both pairs reach INT32_MAX + 1, one past the largest
        // coordinate.
        image->x_offset = offset.first;
        image->y_offset = offset.second;
        EXPECT_EQ(CvDriverCopyImage(d, image), 18u);
        // The mode is set before the window is checked, so that call is logged even for a refused
        // image.
        EXPECT_EQ(fake_log(), std::vector<std::string>{"A:SET_MODE 2"});
    }
    // The offsets go back to 0 so that the pixel size is the sole reason for the next refusal.
    image->x_offset = image->y_offset = 0;
    image->bits_per_pixel = 32;
    EXPECT_EQ(CvDriverCopyImage(d, image), 18u);
    EXPECT_EQ(CvDriverCopyImage(d, nullptr), 18u);
}

TEST_F(ImageRecordTest, PixelSizesBeyondMemoryAreRefused)
{
    CtImage image = CvImageCreate();
    image->width = 16;
    image->height = 1;
    image->bits_per_pixel = INT32_MAX; // a row of 16 pixels of 256 MiB each
    // Rounded up to bytes, a pixel takes 2^28, and 16 of them make 2^32, which would wrap to 0 in
    // 32-bit arithmetic.
    EXPECT_EQ(id_image_alloc_pixels(image), 6u);
    EXPECT_EQ(image->pixels, nullptr);
    // The refusal leaves the record usable: the same image allocates once its pixel size is
    // sensible.
    image->bits_per_pixel = 24;
    ASSERT_EQ(id_image_alloc_pixels(image), 0u);
    for (int i = 0; i < 48; i++)
        EXPECT_EQ(image->pixels[i], 0) << i; // allocated zeroed
    EXPECT_EQ(CvImageDestroy(image), 0u);
}
