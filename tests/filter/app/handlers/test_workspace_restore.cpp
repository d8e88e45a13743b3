// What one opening of the window stores the next one shows: custom paths,
// a custom texture, a custom view, and a reset to the defaults.
#include "handler_test.h"

#include "app/persist/VKestrelWorkspace.h"
#include "model/pathedit/VCBezierCurveModel.h"

#include <fstream>

namespace {

using namespace w32;

// A 2 x 2 24-bit bitmap file.
std::string WriteBitmap(const std::string& name) {
    const std::string path = cvtest::test_tmp_dir() + "/" + name;
    const unsigned char
        file
            [] =
                {
                    'B', 'M', 70, 0,   0,    0,    0, 0, 0,    0,    54,  0, 0, 0, // file header
                    40,  0,   0,  0,   2,    0,    0, 0, 2,    0,    0,   0, 1, 0,
                    24,  0,   0,  0,   0,    0, // info header
                    16,  0,   0,  0,   0x13, 0x0B, 0, 0, 0x13, 0x0B, 0,   0, 0, 0,
                    0,   0,   0,  0,   0,    0,    0, 0, 255,  0,    255, 0, 0, 0, // two rows,
                    255, 0,   0,  255, 255,  255,  0, 0,                           // padded to 8
                };
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned. Binary mode keeps the bytes from being changed by newline
    // translation.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file), sizeof file);
    return path;
}

// Two runs share only what the first one stored: the second selects nothing and just reads what
// the window shows on opening.
TEST_F(HandlerTest, ACustomPathAndViewComeBackInTheNextRun) {
    std::string storedEntry;
    Run({[&] {
        HWND d = Dialog();
        Choose(ctl::kPathCombo, 2); // Wave
        Window().OnPathChanged(d, ctl::kPathCombo);
        // Converting the path asks for its name in a dialog, so the answer must be queued before
        // the call. The same holds for the view dialog below.
        headless::ScriptDialog("#147", {headless::Ok()});
        Window().OnConvertPath(d);
        // Entries 0 to 7 are the analytic paths and 8 is a separator, so the first custom path
        // lands at 9.
        storedEntry = Entry(ctl::kPathCombo, 9);
        headless::ScriptDialog("#144", {headless::Ok()});
        Choose(ctl::kViewCombo, ComboCount(ctl::kViewCombo) - 1);
        Window().OnViewChanged(d, ctl::kViewCombo);
        // Storing comes last, once both the path and the view are in place, so that the next run
        // can find both.
        Window().StoreWorkspace();
    }});
    // Stops the test here if the first run made no custom path, since the second run would then
    // have nothing to bring back.
    ASSERT_EQ(storedEntry, "Custom Path  1");

    std::string pathEntry, viewEntry;
    int pathSelection = -1, viewSelection = -1;
    bool bezier = false, customPathShown = false;
    Run({[&] {
        pathEntry = Entry(ctl::kPathCombo, 9);
        pathSelection = Window().GetPathSelection();
        bezier = dynamic_cast<VCBezierCurveModel*>(View().GetPathModel()) != nullptr;
        // Either sign will do: the point tool's button is visible, or the view holds exactly one
        // custom path.
        customPathShown = IsWindowVisible(GetDlgItem(Dialog(), ctl::kPathToolDragPoint)) ||
                          View().GetCustomPathCount() == 1;
        viewSelection = Window().GetViewSelection();
        // Entry 6 is the fixed "Custom View" entry, while named custom views start at 7. The
        // restored view is therefore selected under the general entry and not under its own name.
        viewEntry = Entry(ctl::kViewCombo, 6);
    }});
    EXPECT_EQ(pathEntry, "Custom Path  1");
    EXPECT_EQ(pathSelection, 9);
    EXPECT_TRUE(bezier) << "the converted path comes back as a Bezier path";
    EXPECT_TRUE(customPathShown);
    EXPECT_EQ(viewSelection, 6) << "a custom view shown when stored comes back as Custom View";
    EXPECT_EQ(viewEntry, "Custom View");
}

TEST_F(HandlerTest, ACustomTextureComesBackAsTheFirstCustomSurface) {
    const std::string bitmap = WriteBitmap("granite.bmp");
    int storedSurface = -1, storedIndex = -1;
    Run({[&] {
        HWND d = Dialog();
        Window().AddCustomTexture(d, ctl::kSurfaceCombo, bitmap.c_str());
        // LoadTexture gets a writable copy of the path. The buffer has room for MAX_PATH
        // characters and the terminator, and snprintf terminates the text even when it has to cut
        // it.
        char path[MAX_PATH + 1] = {};
        std::snprintf(path, sizeof path, "%s", bitmap.c_str());
        Window().LoadTexture(path);
        storedSurface = Window().GetSurfaceSelection();
        Window().StoreWorkspace();
        // Read after StoreWorkspace, so that it shows what was stored. The number differs from the
        // combo box position: the entry selected is 7, the stored surface 8.
        storedIndex = Window().GetWorkspace()->fText.surface;
    }});
    ASSERT_EQ(storedSurface, 7);
    EXPECT_EQ(storedIndex, 8) << "a texture file is stored as surface 8";

    int surface = -1;
    std::string entry;
    Run({[&] {
        surface = Window().GetSurfaceSelection();
        entry = Entry(ctl::kSurfaceCombo, 7);
    }});
    EXPECT_EQ(surface, 7);
    EXPECT_EQ(entry, "granite.bmp");
}

TEST_F(HandlerTest, AResetShowsHomeAndLine) {
    int view = -1, path = -1;
    Run({[&] {
        HWND d = Dialog();
        // View 2 and path 5 are chosen first, so that the zeros expected below can only come from
        // the reset and not from the state at opening.
        Choose(ctl::kViewCombo, 2);
        Window().OnViewChanged(d, ctl::kViewCombo);
        Choose(ctl::kPathCombo, 5);
        Window().OnPathChanged(d, ctl::kPathCombo);
        Window().ResetToDefaults();
        view = Window().GetViewSelection();
        path = Window().GetPathSelection();
    }});
    EXPECT_EQ(view, 0);
    EXPECT_EQ(path, 0);
}

} // namespace
