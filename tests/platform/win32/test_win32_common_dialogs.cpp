// The open-file and colour dialogs answered by the scripted user, and file
// titles.
#include "user_test_support.h"

#include "support/test_paths.h"

#include <cstring>
#include <fstream>

namespace {

using user_test::UserTest;
namespace headless = w32::headless;

// The dialog tests queue the user's replies with headless::AnswerChooseColor or
// headless::AnswerOpenFileName before they call the dialog function. They then check three things:
// the return value, the caller's structure, and what the dialog showed, as recorded in
// ColorDialogs and FileDialogs.
class CommonDialogTest : public UserTest {
protected:
    // The structure keeps a pointer to `buffer`, so the buffer must outlive it. It must also hold
    // a terminated string already, because the dialog reads it as the initial name before writing
    // the chosen path there.
    OPENFILENAMEA Request(char *buffer, DWORD size) {
        OPENFILENAMEA ofn{};
        ofn.lStructSize = sizeof ofn;
        // Descriptions and patterns alternate, separated by nulls. The literal's own terminator
        // follows the last written null and so ends the list.
        ofn.lpstrFilter = "Bitmap files (*.bmp)\0*.bmp\0All Files (*.*)\0*.*\0";
        ofn.lpstrFile = buffer;
        ofn.nMaxFile = size;
        ofn.Flags = OFN_LONGNAMES | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
        return ofn;
    }
};

TEST_F(CommonDialogTest, ChooseColorShowsTheInitialColourAndAnswersTheChoice) {
    COLORREF custom[16] = {};
    custom[3] = RGB(1, 2, 3);
    CHOOSECOLORA cc{};
    cc.lStructSize = sizeof cc;
    cc.rgbResult = 0x00800080;
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    headless::AnswerChooseColor(RGB(10, 20, 30), {RGB(9, 9, 9)});
    ASSERT_TRUE(ChooseColorA(&cc));
    // A COLORREF is 0x00BBGGRR: red 10 is 0x0A in the low byte, green 20 is 0x14 and blue 30 is
    // 0x1E.
    EXPECT_EQ(cc.rgbResult, 0x001E140Au);
    ASSERT_EQ(headless::ColorDialogs().size(), 1u);
    EXPECT_EQ(headless::ColorDialogs()[0].initial, 0x00800080u);
    EXPECT_EQ(headless::ColorDialogs()[0].custom[3], RGB(1, 2, 3)) << "the caller's custom colours are shown";
    EXPECT_EQ(custom[0], RGB(9, 9, 9)) << "the user's custom colours come back";
    EXPECT_EQ(custom[3], RGB(1, 2, 3));

    // the process keeps them for a caller without an array
    cc.lpCustColors = nullptr;
    cc.rgbResult = RGB(5, 5, 5);
    headless::AnswerChooseColor(std::nullopt);
    EXPECT_FALSE(ChooseColorA(&cc)) << "cancelled";
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(cc.rgbResult, RGB(5, 5, 5)) << "untouched by a cancel";
    EXPECT_EQ(headless::ColorDialogs()[1].custom[0], RGB(9, 9, 9));
    EXPECT_FALSE(ChooseColorA(&cc)) << "no answer: the user closed it";
    // A wrong structure size fails with an error code, whereas the two calls above fail with
    // nothing wrong in the request.
    cc.lStructSize = 36;
    EXPECT_FALSE(ChooseColorA(&cc));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
}

TEST_F(CommonDialogTest, OpenFileRefusesMissingFilesAndPathsLongerThanTheBuffer) {
    std::string existing = cvtest::test_tmp_dir() + "/texture.bmp";
    std::ofstream(existing) << "x";
    char buffer[255] = "start.bmp";
    OPENFILENAMEA ofn = Request(buffer, sizeof buffer);

    headless::AnswerOpenFileName(cvtest::test_tmp_dir() + "/missing.bmp");
    EXPECT_FALSE(GetOpenFileNameA(&ofn)) << "a missing file is not accepted";
    EXPECT_STREQ(buffer, "start.bmp");
    ASSERT_EQ(headless::FileDialogs().size(), 1u);
    EXPECT_EQ(headless::FileDialogs()[0].initialName, "start.bmp");
    EXPECT_EQ(headless::FileDialogs()[0].filter, "Bitmap files (*.bmp)|*.bmp|All Files (*.*)|*.*");
    EXPECT_EQ(headless::FileDialogs()[0].refused.size(), 1u);

    // the user tries again after the refusal
    headless::AnswerOpenFileName(cvtest::test_tmp_dir() + "/missing.bmp");
    // Replies are used in the order queued, within one dialog: the missing file is refused, then
    // the existing one is accepted, so a single call succeeds.
    headless::AnswerOpenFileName(existing);
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(std::string(buffer), existing);
    // Both offsets index into `buffer`. For a path ending in "/texture.bmp" the extension starts 8
    // characters after the name, just past the dot.
    EXPECT_STREQ(buffer + ofn.nFileOffset, "texture.bmp");
    EXPECT_STREQ(buffer + ofn.nFileExtension, "bmp");

    char small[8] = "";
    OPENFILENAMEA tight = Request(small, sizeof small);
    headless::AnswerOpenFileName(existing);
    EXPECT_FALSE(GetOpenFileNameA(&tight));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
    // When the path does not fit, the first two bytes of the buffer receive the size needed,
    // terminator included, instead of text.
    uint16_t needed;
    std::memcpy(&needed, small, 2);
    EXPECT_EQ(needed, existing.size() + 1);

    headless::AnswerOpenFileName(std::nullopt);
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u) << "a cancel is no error";
}

TEST_F(CommonDialogTest, FileTitleIsTheNameAfterTheLastSeparatorOrTheSizeNeeded) {
    char title[16];
    const struct {
        const char *path;
        WORD size;
        // 0 means the title was copied, a negative value that the path has no file name, and a
        // positive value is the size needed with its terminator: "AVeryLongTextureName.bmp" has 24
        // characters, so 25.
        SHORT answer;
        const char *title;
    } cases[] = {
        {"C:\\Textures\\Wood.bmp", 16, 0, "Wood.bmp"},
        {"/home/me/granite.bmp", 16, 0, "granite.bmp"},
        {"plain", 16, 0, "plain"},
        {"C:\\Textures\\AVeryLongTextureName.bmp", 16, 25, nullptr},
        {"C:\\Textures\\", 16, -1, nullptr},
        {"", 16, -1, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileTitleA(c.path, title, c.size), c.answer);
        if (c.title) {
            EXPECT_STREQ(title, c.title);
        }
    }
}

} // namespace
