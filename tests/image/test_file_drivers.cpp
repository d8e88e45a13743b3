// The file driver modules in a started kernel: each writer driven through
// the driver API writes a file that CvImageRead reads back pixel for
// pixel; module answers, controls, slots; a damaged file is refused with
// diagnostics naming it.
#include "driver_fixture.h"
#include "cv_file_drivers.h"
#include "id_conversion.h"
#include "support/fd_test_support.h"

#include <cstdio>
#include <cstring>
#include "image/id_driver.h"
#include "image/id_image.h"

namespace {

// Brings up the five file driver modules on top of the base fixture. Each test picks a driver by
// name, and write_through runs the complete call sequence for one picture.
class FileDriverTest : public DriverTest {
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        for (CtEntryQuery q : {&tf_module_query, &tg_module_query, &bm_module_query, &ci_module_query,
                               &ps_module_query})
            ASSERT_EQ(ss_module_register(q), 0u);
        ASSERT_EQ(ss_modules_initialise(), 0u);
        // Start-up may have posted messages; dropping them lets the tests count only the
        // diagnostics they cause.
        posted_diagnostics().clear();
    }

    // Writes `p` through the named driver at window origin (ox, oy).
    CtStatus write_through(const char *name, const std::string &path, const fdt::Picture &p,
                           int32_t ox = 0, int32_t oy = 0)
    {
        CtDriver d = CvDriverFindFromName(name);
        // ASSERT_NE cannot be used in a function that returns a value, so a missing driver is
        // reported with EXPECT_NE and answered with 99, a status that callers see as failure.
        EXPECT_NE(d, nullptr) << name;
        if (!d)
            return 99;
        FILE *f = fopen(path.c_str(), "w+b");
        // Statuses are ORed together, so one failing step makes the result non-zero while the
        // remaining steps still run and the stream is still closed.
        CtStatus st = CvDriverSet(d);
        st |= CvDriverDisplayBegin(d);
        CtData file;
        // The driver gets the stream between display begin and image begin. The stream stays owned
        // by this function, which closes it after display end.
        CvDataSetGenericPtr(&file, f);
        st |= CvControlSet(CV_CONTROL_DRIVER_FILE, &file);
        // Window bounds are inclusive, hence the - 1: a width of 70 at ox = 3 spans 3 to 72. Rows
        // are numbered in window coordinates, so oy is added to each y below.
        st |= CvDriverImageBegin(d, ox, ox + int32_t(p.width) - 1, oy, oy + int32_t(p.height) - 1);
        for (uint32_t y = 0; y < p.height; ++y)
            st |= CvDriverWriteRow(d, oy + int32_t(y), p.pixel(0, y));
        st |= CvDriverImageEnd(d);
        st |= CvDriverDisplayEnd(d);
        fclose(f);
        return st;
    }
};

// Copies the rows without any padding the stride adds, giving tightly packed RGB that can be
// compared directly with Picture::rgb.
std::vector<uint8_t> pixels_of(CtImage image)
{
    std::vector<uint8_t> v;
    for (uint32_t y = 0; y < image->height; ++y)
        v.insert(v.end(), image->pixels + size_t(y) * size_t(image->stride),
                 image->pixels + size_t(y) * size_t(image->stride) + 3 * size_t(image->width));
    return v;
}

} // namespace

TEST_F(FileDriverTest, EachWriterIsReadBackByCvImageRead)
{
    const fdt::Picture p = fdt::runs(70, 9);
    for (const char *name : {"cvdrvtif", "cvdrvtga", "cvdrvbmp", "cvdrvcvi"}) {
        SCOPED_TRACE(name);
        // `name + 5` skips the "cvdrv" prefix, so "cvdrvtif" gives a path ending in ".tif".
        const std::string path = fdt::temp_path(std::string("drv_") + name + "." + (name + 5));
        // The non-zero origin tells the formats apart: the CVI picture grows to 3 + 70 by 4 + 9,
        // while the other three store only the 70 x 9 block.
        ASSERT_EQ(write_through(name, path, p, 3, 4), 0u);
        CtImage image = CvImageRead(path.c_str());
        ASSERT_NE(image, nullptr);
        if (std::string(name) == "cvdrvcvi") {
            // CVI keeps the window's place: a 73 x 13 picture cleared to
            // the background, the image block at (3, 4).
            ASSERT_EQ(image->width, 73u);
            ASSERT_EQ(image->height, 13u);
            for (uint32_t y = 0; y < 13; ++y)
                for (uint32_t x = 0; x < 73; ++x) {
                    const uint8_t *got = image->pixels + size_t(y) * size_t(image->stride) + 3 * x;
                    const uint8_t white[3] = {255, 255, 255};
                    // Coordinates are shifted back by the origin for the image block; everything
                    // left of or above it must be white.
                    const uint8_t *want = x >= 3 && y >= 4 ? p.pixel(x - 3, y - 4) : white;
                    ASSERT_EQ(0, memcmp(got, want, 3)) << x << "," << y;
                }
        } else {
            EXPECT_EQ(image->width, 70u);
            EXPECT_EQ(image->height, 9u);
            EXPECT_EQ(pixels_of(image), p.rgb);
        }
        EXPECT_EQ(CvImageDestroy(image), 0u);
    }
}

TEST_F(FileDriverTest, ContentDecidesWhenTheSuffixLies)
{
    const fdt::Picture p = fdt::pattern(5, 4);
    const std::string path = fdt::temp_path("drv_really_targa.bmp");
    // Targa data under a .bmp name: the read succeeds only if the reader is chosen by content once
    // the suffix has misled it.
    ASSERT_EQ(write_through("cvdrvtga", path, p), 0u);
    CtImage image = CvImageRead(path.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixels_of(image), p.rgb);
    CvImageDestroy(image);
}

TEST_F(FileDriverTest, DamagedFilesAreRefusedNamingTheFile)
{
    const fdt::Picture p = fdt::pattern(6, 6);
    for (const char *name : {"cvdrvtif", "cvdrvtga", "cvdrvbmp", "cvdrvcvi"}) {
        SCOPED_TRACE(name);
        const std::string path = fdt::temp_path(std::string("drv_cut_") + name + "." + (name + 5));
        ASSERT_EQ(write_through(name, path, p), 0u);
        // The cut must reach past the closing records. test_fuzz.cpp counts 495 + 26 = 521 such
        // bytes for Targa and 31 for CVI, so removing 600 and 60 bytes also takes some pixel data.
        std::vector<uint8_t> bytes = fdt::file_bytes(path);
        // Cut inside the pixel data (the Targa and CVI files end in
        // records that may go).
        bytes.resize(bytes.size() - (std::string(name) == "cvdrvtga" ? 600 : std::string(name) == "cvdrvcvi" ? 60 : 20));
        fdt::write_bytes(path, bytes);
        // Cleared after writing, so the single 518 expected below can only come from the read.
        posted_diagnostics().clear();
        EXPECT_EQ(CvImageRead(path.c_str()), nullptr);
        const std::vector<Diagnostic> refused = driver_diagnostics(518);
        ASSERT_EQ(refused.size(), 1u);
        ASSERT_FALSE(refused[0].strings.empty());
        EXPECT_EQ(refused[0].strings[0], path);
    }
}

TEST_F(FileDriverTest, ModuleAnswersControlsAndSlots)
{
    // One row per module with the answers that differ between them; `compression` marks the
    // modules that have a compression control.
    struct Case {
        CtEntryQuery query;
        const char *name, *suffix;
        CtNat32 id, stamp;
        bool compression;
    } cases[] = {
        {&tf_module_query, "cvdrvtif", ".tif", 40, 0x31ed5c20u, true},
        {&tg_module_query, "cvdrvtga", ".tga", 39, 0x31ed5c15u, true},
        {&bm_module_query, "cvdrvbmp", ".bmp", 38, 0x31ed5c09u, false},
        {&ci_module_query, "cvdrvcvi", ".cvi", 28, 0x31ed5bfeu, false},
        {&ps_module_query, "cvdrvps", ".ps", 41, 0x31ed5c2bu, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CtData a;
        c.query(4, &a);
        EXPECT_EQ(CvDataGetNat32(&a), c.id);
        c.query(15, &a);
        EXPECT_EQ(CvDataGetNat32(&a), c.stamp);
        c.query(14, &a);
        EXPECT_STREQ(CvDataGetString(&a), "sos_");
        c.query(3, &a);
        EXPECT_EQ(CvDataGetType(&a), CV_TYPE_INT32);
        EXPECT_EQ(CvDataGetInt32(&a), 4);
        c.query(7, &a);
        EXPECT_EQ(CvDataGetType(&a), CV_TYPE_NULL);
        // Query 2 answers the control getter and query 1 the setter. Both arrive as a generic
        // function pointer and must be cast back to their real type before being called.
        c.query(2, &a);
        auto get = reinterpret_cast<CtDriverControlFunc>(CvDataGetFunc(&a));
        c.query(1, &a);
        auto set = reinterpret_cast<CtDriverControlFunc>(CvDataGetFunc(&a));
        CtData v;
        ASSERT_EQ(get(CV_CONTROL_DRIVER_NAME, &v), 0u);
        EXPECT_STREQ(CvDataGetString(&v), c.name);
        ASSERT_EQ(get(CV_CONTROL_DRIVER_FILE_SUFFIX, &v), 0u);
        EXPECT_STREQ(CvDataGetString(&v), c.suffix);
        EXPECT_EQ(get(CV_CONTROL_DRIVER_MODE, &v), 18u);
        // The value 2 is refused by every module: TIFF and Targa have the control but not this
        // setting, and the others refuse the control with the same 18.
        CvDataSetEnum(&v, 2);
        EXPECT_EQ(set(CV_CONTROL_DRIVER_COMPRESSION, &v), 18u);
        if (c.compression) {
            // Where compression exists, 0 is accepted and must be read back, which shows that the
            // setter stores it.
            CvDataSetEnum(&v, 0);
            EXPECT_EQ(set(CV_CONTROL_DRIVER_COMPRESSION, &v), 0u);
            ASSERT_EQ(get(CV_CONTROL_DRIVER_COMPRESSION, &v), 0u);
            EXPECT_EQ(CvDataGetEnum(&v), 0u);
        }
        c.query(12, &a);
        auto slots = reinterpret_cast<CtDriverSlotAccessFunc>(CvDataGetFunc(&a));
        CtFunction fn = nullptr;
        EXPECT_EQ(slots(1, ID_FUNC_WRITE_ROW, &fn), 0x20000012u);
        EXPECT_EQ(slots(0, ID_FUNC_TEXT_INPUT, &fn), 0u);
        EXPECT_EQ(fn, nullptr);                         // the registry keeps its default
        EXPECT_EQ(slots(0, ID_FUNC_WRITE_ROW, &fn), 0u);
        EXPECT_NE(fn, nullptr);
    }
}

TEST_F(FileDriverTest, PostScriptIsWrittenButNeverRead)
{
    CtDriver d = CvDriverFindFromName("cvdrvps");
    ASSERT_NE(d, nullptr);
    CtData yes;
    // Must be set before the picture is written, because it shows in the very first line of the
    // file as "EPSF-3.0".
    CvDataSetBoolean(&yes, 1);
    ASSERT_EQ(CvControlSet(CV_CONTROL_DRVPS_ENCAPSULATED, &yes), 0u);
    const std::string path = fdt::temp_path("drv_picture.ps");
    ASSERT_EQ(write_through("cvdrvps", path, fdt::pattern(4, 3)), 0u);
    const std::vector<uint8_t> b = fdt::file_bytes(path);
    const std::string s(b.begin(), b.end());
    // rfind with position 0 can only match at the start, so this is a prefix test. The box ends at
    // 4 3 because the 4 x 3 picture is written at origin (0, 0).
    EXPECT_EQ(s.rfind("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox : 0 0 4 3\n", 0), 0u);
    // The probe answers 256 even for a null image, so this driver never claims a file, and reading
    // its own output back gives null.
    EXPECT_EQ(CvDriverProbeImage(d, nullptr), 256u);
    EXPECT_EQ(CvImageRead(path.c_str()), nullptr);
}

// Needs no fixture: it only reads the message catalogue from disk. CV_DIR must be set in the
// environment, or the test fails.
TEST(FileDriverMessages, EveryNumberPostedHasAText)
{
    const char *dir = std::getenv("CV_DIR");
    ASSERT_NE(dir, nullptr);
    const std::vector<uint8_t> b = fdt::file_bytes(std::string(dir) + "/messages/english/diagnos");
    // The added newline lets the first line match too. Each number is searched as newline, four
    // digits and a blank, so 100 is looked up as "0100" at a line start and cannot match inside
    // other text.
    const std::string text = "\n" + std::string(b.begin(), b.end());
    for (int n : {100, 502, 504, 505, 506, 507, 509, 568, 550, 551, 587, 598, 599, 600}) {
        char number[8];
        std::snprintf(number, sizeof number, "\n%04d ", n);
        EXPECT_NE(text.find(number), std::string::npos) << n;
    }
}

namespace {

// A palette display stand-in: answers the colour-cube controls and keeps
// the pixel rows the conversion hands it.
std::vector<std::vector<CtNat32>> palette_rows;
// Numbers of the rows that arrive through the ordinary row slot. Keeping them apart from
// palette_rows shows which path a row took.
std::vector<int> plain_rows;

// Copies exactly three values, so it depends on the test setting a conversion width of 3.
CtStatus palette_pixels(CtInt32, const CtNat32 *pixels)
{
    palette_rows.emplace_back(pixels, pixels + 3);
    return 0;
}
CtStatus palette_row(CtInt32 y, const CtNat8 *) { plain_rows.push_back(y); return 0; }
CtStatus palette_nothing() { return 0; }

// Describes a 6 x 6 x 6 colour cube: with levels r, g and b from 0 to 5 the index is 16 + 36 r + 6
// g + b, running from 16 to 231. The test's expected values follow from these numbers; other
// controls are refused with 18.
CtStatus palette_control_get(CtNat32 control, CtData *v)
{
    switch (control) {
    case CV_CONTROL_DRIVER_NAME: CvDataSetString(v, "palette"); return 0;
    case CV_CONTROL_DRIVER_RGB_SIZE: CvDataSetInt32(v, 6); return 0;
    case CV_CONTROL_DRIVER_RGB_R_MULT: CvDataSetNat32(v, 36); return 0;
    case CV_CONTROL_DRIVER_RGB_G_MULT: CvDataSetNat32(v, 6); return 0;
    case CV_CONTROL_DRIVER_RGB_B_MULT: CvDataSetNat32(v, 1); return 0;
    case CV_CONTROL_DRIVER_RGB_BASE: CvDataSetInt32(v, 16); return 0;
    case CV_CONTROL_DRIVER_CONVERSION: CvDataSetEnum(v, 6); return 0;
    default: return 18;
    }
}
CtStatus palette_control_set(CtNat32, CtData *) { return 18; }

// Follows the same protocol as the real modules: replacing is refused, and a slot without a
// function answers 0 with null so that the registry keeps its default.
CtStatus palette_slots(CtInt32 set, CtNat32 code, CtFunction *fn)
{
    if (set)
        return 0x20000012u;
    switch (code) {
    case ID_FUNC_DISPLAY_BEGIN:
    case ID_FUNC_DISPLAY_END: *fn = reinterpret_cast<CtFunction>(&palette_nothing); break;
    case ID_FUNC_WRITE_ROW: *fn = reinterpret_cast<CtFunction>(&palette_row); break;
    case ID_FUNC_WRITE_PIXELS: *fn = reinterpret_cast<CtFunction>(&palette_pixels); break;
    default: *fn = nullptr; break;
    }
    return 0;
}

// Uses the same query numbers as the module test above: 1 for the control setter, 2 for the getter
// and 12 for the slots. Unhandled queries succeed with a null value.
CtStatus palette_query(CtNat32 q, CtData *a)
{
    switch (q) {
    case 1: CvDataSetFunc(a, reinterpret_cast<CtFunction>(&palette_control_set)); return 0;
    case 2: CvDataSetFunc(a, reinterpret_cast<CtFunction>(&palette_control_get)); return 0;
    case 6: CvDataSetString(a, "palette"); return 0;
    case 12: CvDataSetFunc(a, reinterpret_cast<CtFunction>(&palette_slots)); return 0;
    default: CvDataSetNull(a); return 0;
    }
}

} // namespace

TEST_F(FileDriverTest, ColourReductionHooksTheRowSlot)
{
    // The row lists are globals that outlive a test, so they are emptied before use.
    palette_rows.clear();
    plain_rows.clear();
    CtDriver d = id_driver_register(&palette_query);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(CvDriverSet(d), 0u);
    // Pure red, pure blue and a pixel chosen for rounding. Levels are the nearest of 0 to 5: 25 *
    // 5 / 255 = 0.49 gives 0, 26 gives 0.51 and so 1, and 128 gives 2.51 and so 3. The third index
    // is therefore 16 + 0 + 6 + 3 = 25.
    const CtNat8 row[9] = {255, 0, 0, 0, 0, 255, 25, 26, 128};
    EXPECT_EQ(id_conversion_row(0, row), 16u);                 // none active
    ASSERT_EQ(id_conversion_begin(3), 0u);
    EXPECT_EQ(id_conversion_begin(3), 16u);                    // already active: 464
    EXPECT_EQ(driver_diagnostics(464).size(), 1u);
    // The row slot now leads to the conversion, which refuses rows until a width is set. Nothing
    // reaches the palette driver, so the later count of one row still holds.
    EXPECT_EQ(CvDriverWriteRow(nullptr, 0, row), 16u);         // no width yet: 473
    EXPECT_EQ(driver_diagnostics(473).size(), 1u);
    ASSERT_EQ(id_conversion_set_width(3, 0), 0u);
    EXPECT_EQ(CvDriverWriteRow(nullptr, 0, row), 0u);
    ASSERT_EQ(palette_rows.size(), 1u);
    EXPECT_EQ(palette_rows[0], (std::vector<CtNat32>{16 + 180, 16 + 5, 16 + 0 + 6 + 3}));
    CtNat32 value = 0;
    const CtNat8 white[3] = {255, 255, 255};
    EXPECT_EQ(id_conversion_colour(white, &value), 0u);
    // White has level 5 in all channels: 5 * 36 + 5 * 6 + 5 = 215, the last entry of the cube.
    EXPECT_EQ(value, 16u + 215);
    ASSERT_EQ(id_conversion_end(), 0u);
    EXPECT_EQ(id_conversion_end(), 16u);                       // 465
    // Ending the conversion puts the driver's own row function back. The list holding only 7 also
    // shows that no earlier row slipped past the hook.
    EXPECT_EQ(CvDriverWriteRow(nullptr, 7, row), 0u);
    EXPECT_EQ(plain_rows, std::vector<int>{7});
    EXPECT_EQ(id_conversion_begin(2), 0x100u);
}

TEST_F(FileDriverTest, AFullDiskIsAFailureNotASuccess)
{
    // Linux's /dev/full opens normally but fails each write with "no space left". Where it cannot
    // be opened, the test is skipped.
    FILE *probe = fopen("/dev/full", "w");
    if (!probe)
        GTEST_SKIP() << "no /dev/full";
    fclose(probe);
    const fdt::Picture p = fdt::pattern(40, 30);
    for (const char *name : {"cvdrvtif", "cvdrvtga", "cvdrvbmp", "cvdrvcvi", "cvdrvps"}) {
        SCOPED_TRACE(name);
        // stdio buffers output, so the error may only surface at a flush. write_through ignores
        // the result of fclose, so the driver itself has to notice the failure by display end.
        EXPECT_NE(write_through(name, "/dev/full", p), 0u);
    }
}

// A reader handed a record that already has pixels writes into that
// buffer: a file larger than the buffer lands clipped to it, and the
// record keeps describing its own buffer.
TEST_F(FileDriverTest, ReadIntoAnExistingSmallerBufferStaysInsideIt)
{
    const fdt::Picture p = fdt::pattern(6, 5);
    for (const char *name : {"cvdrvtif", "cvdrvtga", "cvdrvbmp", "cvdrvcvi"}) {
        SCOPED_TRACE(name);
        const std::string path = fdt::temp_path(std::string("drv_small_") + name + "." + (name + 5));
        ASSERT_EQ(write_through(name, path, p), 0u);
        CtImage image = CvImageCreate();
        ASSERT_NE(image, nullptr);
        // The record's size must be set before its pixels are allocated. At 3 x 2 it is smaller
        // than the 6 x 5 file in both directions, with a stride of 3 * 3 = 9 bytes.
        image->width = 3;
        image->height = 2;
        ASSERT_EQ(id_image_alloc_pixels(image), 0u);
        CtNat8 *buffer = image->pixels;
        image->file = fopen(path.c_str(), "rb");
        ASSERT_NE(image->file, nullptr);
        // Borrowed from `path`, not copied. Stream and name are both reset after the read, so the
        // record is destroyed without a closed stream or a borrowed name in it.
        image->file_name = path.c_str();
        EXPECT_EQ(CvDriverReadImage(CvDriverFindFromName(name), image), 0u);
        fclose(image->file);
        image->file = nullptr;
        image->file_name = nullptr;
        EXPECT_EQ(image->pixels, buffer);
        EXPECT_EQ(image->width, 3u);
        EXPECT_EQ(image->height, 2u);
        EXPECT_EQ(image->stride, 9);
        // Clipping keeps the top left corner: three pixels of each of the first two rows.
        for (uint32_t y = 0; y < 2; ++y)
            EXPECT_EQ(0, memcmp(buffer + 9 * y, p.pixel(0, y), 9)) << "row " << y;
        EXPECT_EQ(CvImageDestroy(image), 0u);
    }
}
