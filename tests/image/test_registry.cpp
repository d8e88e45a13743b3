// Driver registry, selection, slots, call stack and module controls.
#include "driver_fixture.h"

#include <cstring>
#include "image/id_driver.h"

namespace {

// Tests the driver registry with fakes that log the calls reaching them, so many checks compare
// that log with expected lines. A fake offers the functions named in its supplies, and
// registration fills its other slots with the null driver's functions or with generic ones that
// work through another slot. Calls given a driver use its record, while a null driver means the
// working copy of the current one, whose slots callbacks can replace. With driver mode 0 the first
// registered fake becomes current, so a test that wants otherwise sets the mode before
// registering.
CtStatus set_mode_control(CtNat32 mode)
{
    CtData value;
    CvDataSetBitfield(&value, mode);
    return CvControlSet(CV_CONTROL_DRIVER_MODE, &value);
}

const char *current_name() { return id_driver_name(CvDriverGet()); }

} // namespace

TEST_F(DriverTest, AutomaticSelectionOfADriverThatCannotBeginIsUndone)
{
    fake(0).supplies.clear(); // a module that answers only its name
    // In mode 0 registering also makes the driver current and begins its display. This one cannot
    // begin, so the whole registration is taken back: no record is returned, the name is not
    // found, and the null driver stays current.
    EXPECT_EQ(register_fake(0), nullptr);
    auto failures = driver_diagnostics(460);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].status, 0x02u);
    EXPECT_EQ(failures[0].strings, std::vector<std::string>{"fakea"});
    EXPECT_EQ(CvDriverFindFromName("fakea"), nullptr);
    EXPECT_STREQ(current_name(), "cvdrvnul");
}

TEST_F(DriverTest, DriverWithOnlyANameGetsTheDefaults)
{
    // With manual selection no display is begun at registration, so a driver that supplies nothing
    // can stay registered.
    ASSERT_EQ(set_mode_control(1), 0u);
    fake(0).supplies.clear();
    CtDriver d = register_fake(0);
    ASSERT_NE(d, nullptr);

    CtInt32 a[2] = {0, 0}, b[2] = {3, 3};
    const CtInt32 *pair[2] = {a, b};
    CtViewData data = {pair, nullptr};
    float row[6] = {0.5f, 0.5f, 0.5f, 1, 1, 1};
    char text[8];
    EXPECT_EQ(CvDriverDrawLine(d, a, b), 256u);                   // null driver's
    EXPECT_EQ(id_driver_set_view_data(d, 0x402, 2, &data), 258u); // null driver's
    // The order of the next three calls matters. Before a begin, a float row is refused with 256.
    // The begin remembers the window 0..1 although it answers 258 itself, so the second float row,
    // two pixels of three values, is converted and passed on to WRITE_ROW.
    EXPECT_EQ(CvDriverWriteRowFloat(d, 0, row), 256u);            // no image begun
    EXPECT_EQ(CvDriverImageBegin(d, 0, 1, 0, 0), 258u);           // generic, then null window
    EXPECT_EQ(CvDriverWriteRowFloat(d, 0, row), 258u);            // converted, null WRITE_ROW
    EXPECT_EQ(CvDriverTextInput(d, text, 8), -1);
    EXPECT_EQ(CvDriverSetMode(d, 2), 0u);
    EXPECT_EQ(id_driver_check_interrupt(d), 0u);
    EXPECT_EQ(id_driver_rt_get_buffer(d, nullptr), nullptr);
    EXPECT_EQ(CvDriverClear(d), 258u);

    // Every slot of the table holds a function; the other codes are refused.
    for (CtNat32 code = ID_FUNC_FIRST; code <= ID_FUNC_LAST; code++) {
        CtFunction f = nullptr;
        // These codes can be read from a driver record but are not offered as callbacks.
        bool header = code >= ID_FUNC_CONTROL_GET && code <= ID_FUNC_MODULE_ENTRY;
        CtStatus status = id_driver_slot(d, 0, code, &f);
        // The one code in the range that has no slot.
        if (code == 0x1a0014u) {
            EXPECT_EQ(status, 0x20000012u);
        } else {
            EXPECT_EQ(status, 0u) << std::hex << code;
            EXPECT_NE(f, nullptr) << std::hex << code;
        }
        // The callback route gives null for the code without a slot and for the header codes; the
        // rest must have a function even though the fake supplied none.
        if (code == 0x1a0014u || header)
            EXPECT_EQ(CvCallBackGet(code), nullptr) << std::hex << code;
        else
            EXPECT_NE(CvCallBackGet(code), nullptr) << std::hex << code;
    }
}

// The driver mode and the driver current after two registrations: any
// bit of the mode turns the automatic selection off.
struct SelectionCase {
    const char *name;
    CtNat32 mode;
    const char *current_after_two;
};
// GoogleTest finds this overload by argument-dependent lookup and shows "mode 4" in place of the
// structure's raw bytes.
void PrintTo(const SelectionCase &c, std::ostream *os)
{
    *os << "mode " << c.mode;
}

class AutomaticSelection : public DriverTest,
                           public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(AutomaticSelection, TakesOnlyTheFirstDriverAndObeysTheModeControl)
{
    const SelectionCase &c = GetParam();
    // The mode is set first because it takes effect when a driver is registered.
    ASSERT_EQ(set_mode_control(c.mode), 0u);
    ASSERT_NE(register_fake(0), nullptr);
    ASSERT_NE(register_fake(1), nullptr);
    // In mode 0 the second registration does not displace the first. Mode 4 gives the same result
    // as mode 1, though its lowest bit is clear.
    EXPECT_STREQ(current_name(), c.current_after_two);
}

INSTANTIATE_TEST_SUITE_P(Modes, AutomaticSelection,
                         ::testing::Values(SelectionCase{"Automatic", 0, "fakea"},
                                           SelectionCase{"Bit0", 1, "cvdrvnul"},
                                           SelectionCase{"Bit2", 4, "cvdrvnul"}),
                         [](const ::testing::TestParamInfo<SelectionCase> &info) {
                             // This becomes part of the test's name, where GoogleTest accepts just
                             // letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST_F(DriverTest, FindByNameAndListInRegistryOrder)
{
    CtDriver d = register_fake(0);
    EXPECT_EQ(CvDriverFindFromName("fakea"), d);
    // Names are compared in full and with their case, so neither capitals nor a prefix will do.
    EXPECT_EQ(CvDriverFindFromName("FAKEA"), nullptr);
    EXPECT_EQ(CvDriverFindFromName("fake"), nullptr);
    EXPECT_STREQ(id_driver_name(CvDriverFindFromName("cvdrvimg")), "cvdrvimg");

    CtNat32 count = 0;
    const char *const *names = nullptr;
    ASSERT_EQ(CvDriverGetList(&count, &names), 0u);
    ASSERT_EQ(count, 4u);
    // Newest first: the fake, registered after the built-in drivers, leads the list, and the null
    // driver closes it.
    const char *expected[] = {"fakea", "cvdrvmul", "cvdrvimg", "cvdrvnul"};
    for (int i = 0; i < 4; i++)
        EXPECT_STREQ(names[i], expected[i]);
}

TEST_F(DriverTest, DrawLineOnlyDriverGetsOutlinePathsAndLineTo)
{
    fake(0).supplies.insert({ID_FUNC_DRAW_LINE, ID_FUNC_POLYLINE_BEGIN});
    CtDriver d = register_fake(0);
    // Drops what the fake logged while it was registered and made current, so that the log holds
    // the calls under test alone.
    fake_log().clear();
    CtInt32 p[3][2] = {{1, 2}, {5, 2}, {5, 7}};
    const CtInt32 *points[3] = {p[0], p[1], p[2]};
    CtViewData data = {points, nullptr};

    // In the kind, 0x400 asks for an outline, 0x200 for a fill, and 0x2 says that the image points
    // are given. Three outline points make two lines, from each point to the next, and the path is
    // not closed back to its start. The refused kinds draw nothing at all.
    struct Case {
        CtNat32 kind;
        CtStatus status;
        std::vector<std::string> log;
    } cases[] = {
        {0x402, 0, {"A:DRAW_LINE 1,2 5,2", "A:DRAW_LINE 5,2 5,7"}},
        {0x602, 258, {}}, // filled and outline: only pure outlines are drawn
        {0x202, 258, {}},
        {0x400, 258, {}}, // no kind of points
    };
    for (const Case &c : cases) {
        fake_log().clear();
        EXPECT_EQ(id_driver_set_view_data(d, c.kind, 3, &data), c.status) << std::hex << c.kind;
        EXPECT_EQ(fake_log(), c.log) << std::hex << c.kind;
    }

    fake_log().clear();
    // The first LineTo after the begin only sets the starting point, so three calls draw two
    // lines. The current point then moves along: 1,2 to 5,2, then 5,2 to 5,7.
    EXPECT_EQ(CvDriverPolylineBegin(d), 0u);
    for (auto &point : p)
        EXPECT_EQ(CvDriverLineToImage(d, point), 0u);
    std::vector<std::string> expected = {"A:POLYLINE_BEGIN", "A:DRAW_LINE 1,2 5,2", "A:DRAW_LINE 5,2 5,7"};
    EXPECT_EQ(fake_log(), expected);
}

// The projection comes from fake_view.cpp: 10 pixels per screen unit.
TEST_F(DriverTest, ScreenPointViewDataIsProjectedAndDrawnAsLines)
{
    fake(0).supplies.insert({ID_FUNC_DRAW_LINE});
    register_fake(0);
    fake_log().clear();
    // The clipped-path record: no image points, two homogeneous points.
    CtHPoint a = {0.2f, 0.4f, 0.0f, 1.0f}, b = {1.5f, 0.5f, 0.0f, 0.5f};
    const CtHPoint *ends[2] = {&a, &b};
    CtViewData data = {nullptr, ends};
    EXPECT_EQ(id_driver_set_view_data(nullptr, 0x404, 2, &data), 0u);
    // Points are divided by their fourth value first: b is 1.5 / 0.5 = 3 and 0.5 / 0.5 = 1, which
    // at 10 pixels a unit lands on 30,10. Point a has 1 there and lands on 2,4.
    std::vector<std::string> expected = {"A:DRAW_LINE 2,4 30,10"};
    EXPECT_EQ(fake_log(), expected);
}

TEST_F(DriverTest, ViewDataOnlyDriverDrawsLinesAsTwoPointPaths)
{
    fake(0).supplies.insert({ID_FUNC_VIEW_DATA});
    CtDriver d = register_fake(0);
    fake_log().clear();
    CtInt32 a[2] = {3, 4}, b[2] = {8, 1};
    EXPECT_EQ(CvDriverDrawLine(d, a, b), 0u);
    // 1026 is 0x402, an outline given by image points, followed by the point count and the two
    // ends of the line.
    std::vector<std::string> expected = {"A:VIEW_DATA 1026 2 3,4 8,1"};
    EXPECT_EQ(fake_log(), expected);
}

TEST_F(DriverTest, GenericFunctionsActOnTheDriverInCall)
{
    fake(0).supplies.insert({ID_FUNC_SET_FOREGROUND});
    fake(1).supplies.insert({ID_FUNC_SET_FOREGROUND, ID_FUNC_TEXT_OUTPUT});
    CtDriver a = register_fake(0); // current
    CtDriver b = register_fake(1);
    // Driver a is current while the calls below are made on b, so a generic function that looked
    // at the current driver would log its colours under A.
    ASSERT_EQ(CvDriverGet(), a);
    fake_log().clear();

    // Floats are scaled by 255, rounded and clamped: 1.0 gives 255, 0.5 gives 127.5 and so 128,
    // and -1.0 gives 0.
    float colour[3] = {1.0f, 0.5f, -1.0f};
    EXPECT_EQ(CvDriverColourRGBFloat(b, colour), 0u);
    // The silhouette flag sets black as the foreground and no flag sets mid grey, both through b's
    // own SET_FOREGROUND.
    EXPECT_EQ(CvDriverEdgeFlag(b, CV_EDGE_FLAG_SILHOUETTE), 0u);
    EXPECT_EQ(CvDriverEdgeFlag(b, 0), 0u);

    // Calls nested far deeper than the stack's first five entries.
    fake(1).recursion = 12;
    EXPECT_EQ(CvDriverTextOutput(b, "x"), 0u);

    // Back outside every dispatch the working copy (driver a) is in call.
    auto foreground_float = reinterpret_cast<CtDriverColourFloatFunc>(CvCallBackGet(ID_FUNC_FOREGROUND_FLOAT));
    float grey[3] = {0.2f, 0.2f, 0.2f};
    // Called directly, without a dispatch that names a driver, so it reaches a: 0.2 * 255 = 51.
    // This also shows that the nested calls on b were all unwound.
    EXPECT_EQ(foreground_float(grey), 0u);

    std::vector<std::string> expected = {"B:SET_FOREGROUND 255 128 0", "B:SET_FOREGROUND 0 0 0",
                                         "B:SET_FOREGROUND 128 128 128"};
    // The outer call and the 12 nested ones make 13 lines.
    for (int i = 0; i < 13; i++)
        expected.push_back("B:TEXT_OUTPUT x");
    expected.push_back("A:SET_FOREGROUND 51 51 51");
    EXPECT_EQ(fake_log(), expected);
}

TEST_F(DriverTest, SettingADriverEndsAndBeginsDisplaysOnlyOnChange)
{
    fake(0).supplies.insert({ID_FUNC_DISPLAY_BEGIN, ID_FUNC_DISPLAY_END});
    fake(1).supplies.insert({ID_FUNC_DISPLAY_BEGIN, ID_FUNC_DISPLAY_END});
    CtDriver a = register_fake(0);
    CtDriver b = register_fake(1);
    fake_log().clear();

    EXPECT_EQ(CvDriverSet(a), 0u); // already current: recopied only
    EXPECT_TRUE(fake_log().empty());
    EXPECT_EQ(CvDriverSet(b), 0u);
    // The old driver's display ends before the new one begins, so the two are not open together.
    std::vector<std::string> expected = {"A:DISPLAY_END", "B:DISPLAY_BEGIN"};
    EXPECT_EQ(fake_log(), expected);
    EXPECT_EQ(CvDriverGet(), b);

    // Makes fake A's functions answer 0x10, which CvDriverSet passes on when the display fails to
    // begin.
    fake(0).answer = 0x10;
    fake_log().clear();
    EXPECT_EQ(CvDriverSet(a), 0x10u); // its display begin failed
    // Null is no way to deselect, and cvdrvmul cannot be made current even though it is in the
    // registry list.
    EXPECT_EQ(CvDriverSet(nullptr), 0x20000012u);
    EXPECT_EQ(CvDriverSet(CvDriverFindFromName("cvdrvmul")), 0x20000012u);

    // Only registered records are taken: a stray pointer or a driver gone
    // from the registry is refused and the current driver stays.
    const CtDriver current = CvDriverGet();
    alignas(16) unsigned char stray[512] = {};
    EXPECT_EQ(CvDriverSet(reinterpret_cast<CtDriver>(stray)), 0x20000012u);
    CtDriver gone = register_fake(2);
    ASSERT_EQ(id_driver_unregister(gone), 0u);
    EXPECT_EQ(CvDriverSet(gone), 0x20000012u);
    EXPECT_EQ(CvDriverGet(), current);
}

TEST_F(DriverTest, SlotAccessRoutes)
{
    CtDriver d = register_fake(0);
    CtFunction f = nullptr;
    EXPECT_EQ(id_driver_slot(d, 0, 0x1a0014u, &f), 0x20000012u);
    EXPECT_EQ(id_current_driver_slot(0, 0x1a0014u, &f), 0x20000012u);
    // The module entry is refused for the current driver but can be read from a record, as the
    // call on d shows below.
    EXPECT_EQ(id_current_driver_slot(0, ID_FUNC_MODULE_ENTRY, &f), 0x20000012u);
    EXPECT_EQ(id_driver_slot(d, 0, 0x1a0035u, &f), 0x20000012u);
    ASSERT_EQ(id_driver_slot(d, 0, ID_FUNC_MODULE_ENTRY, &f), 0u);
    EXPECT_EQ(f, reinterpret_cast<CtFunction>(fake_entry(0)));

    // A callback set replaces the working copy's slot, not the record's.
    fake(1).supplies.insert({ID_FUNC_WRITE_ROW});
    register_fake(1);
    fake_log().clear();
    // A function can be fetched from a driver that is not active; notice 574 names the driver but
    // the result is still valid.
    CtFunction hook = id_driver_get_function(CvDriverFindFromName("fakeb"), ID_FUNC_WRITE_ROW);
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(driver_diagnostics(574).size(), 1u); // fakeb is not active
    EXPECT_EQ(driver_diagnostics(574)[0].strings, std::vector<std::string>{"fakeb"});
    ASSERT_EQ(CvCallBackSet(ID_FUNC_WRITE_ROW, hook), 0u);
    EXPECT_EQ(CvCallBackGet(ID_FUNC_WRITE_ROW), hook);
    CtFunction record_slot = nullptr;
    id_driver_slot(d, 0, ID_FUNC_WRITE_ROW, &record_slot);
    EXPECT_NE(record_slot, hook);
    CtNat8 rgb[3] = {1, 2, 3};
    // The null driver goes through the working copy, so fake B writes the row although fake A is
    // current. The record of A keeps its default, as the comparison above shows.
    EXPECT_EQ(CvDriverWriteRow(nullptr, 7, rgb), 0u);
    std::vector<std::string> expected = {"B:WRITE_ROW 7 1 2 3"};
    EXPECT_EQ(fake_log(), expected);

    // Replacing a slot of the current record reaches the working copy.
    CtFunction zero = CvCallBackGet(ID_FUNC_SET_MODE);
    ASSERT_EQ(id_driver_set_function(nullptr, ID_FUNC_CLEAR, reinterpret_cast<CtFunction>(zero)), 0u);
    EXPECT_EQ(CvCallBackGet(ID_FUNC_CLEAR), zero);
}

TEST_F(DriverTest, UnregisteringTheCurrentDriverFallsBackToTheNullDriver)
{
    // The built-in image and null drivers cannot be unregistered and answer 16.
    EXPECT_EQ(id_driver_unregister(CvDriverFindFromName("cvdrvimg")), 16u);
    EXPECT_EQ(id_driver_unregister(CvDriverFindFromName("cvdrvnul")), 16u);
    fake(0).supplies.insert({ID_FUNC_WRITE_ROW, ID_FUNC_CLEAR});
    CtDriver d = register_fake(0);
    ASSERT_EQ(CvDriverGet(), d);
    EXPECT_EQ(id_driver_unregister(d), 0u);
    EXPECT_STREQ(current_name(), "cvdrvnul");
    EXPECT_EQ(CvDriverFindFromName("fakea"), nullptr);
    // The record is no longer in the registry, so a second removal is refused with the status for
    // an unknown driver.
    EXPECT_EQ(id_driver_unregister(d), 0x20000012u);

    CtNat8 rgb[3] = {1, 2, 3};
    fake_log().clear();
    // The fake had supplied both functions. 258 and an empty log show that the working copy was
    // refilled from the null driver and kept nothing of the removed one.
    EXPECT_EQ(CvDriverWriteRow(nullptr, 0, rgb), 258u);
    EXPECT_EQ(CvDriverClear(nullptr), 258u);
    EXPECT_TRUE(fake_log().empty());
}

TEST_F(DriverTest, FailedDriverControlsAnswerZeroButWarn)
{
    struct Case {
        CtNat32 control;
        CtDataType type;
        CtInt32 value;
        const char *name;
    } cases[] = {
        {CV_CONTROL_DRIVER_GAMMA, CV_TYPE_FLOAT, 0, "CV_CONTROL_DRIVER_GAMMA"},
        {CV_CONTROL_DRIVER_RGB_BASE, CV_TYPE_INT32, -1, "CV_CONTROL_DRIVER_RGB_BASE"},
        {CV_CONTROL_DRIVER_FILE_SUFFIX, CV_TYPE_STRING, 0, "CV_CONTROL_DRIVER_FILE_SUFFIX"},
        {0x1a0021u, CV_TYPE_FLOAT, 0, "0x1a0021"},
    };
    for (const Case &c : cases) {
        posted_diagnostics().clear();
        CtData out;
        // The old type and number differ from each expected answer, so a call that left the value
        // untouched would be noticed.
        CvDataSetInt32(&out, 12345);
        EXPECT_EQ(CvControlGet(c.control, &out), 0u) << c.name;
        EXPECT_EQ(CvDataGetType(&out), c.type) << c.name;
        EXPECT_EQ(CvDataGetInt32(&out), c.value) << c.name;
        auto warnings = driver_diagnostics(591);
        ASSERT_EQ(warnings.size(), 1u) << c.name;
        EXPECT_EQ(warnings[0].status, 0x20000000u);
        EXPECT_EQ(warnings[0].strings, (std::vector<std::string>{c.name, "cvdrvnul"}));
    }

    posted_diagnostics().clear();
    CtData gamma;
    CvDataSetFloat(&gamma, 2.2f);
    // Setting behaves like getting: the status is 0 although the driver refused, and warning 585
    // is the sign of failure.
    EXPECT_EQ(CvControlSet(CV_CONTROL_DRIVER_GAMMA, &gamma), 0u); // the null driver refuses
    auto warnings = driver_diagnostics(585);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].strings, (std::vector<std::string>{"CV_CONTROL_DRIVER_GAMMA", "cvdrvnul"}));
}

TEST_F(DriverTest, ModuleControlsKeepTheirValues)
{
    CtData out;
    ASSERT_EQ(CvControlGet(CV_CONTROL_DRIVER_CLEAR, &out), 0u);
    EXPECT_EQ(CvDataGetType(&out), CV_TYPE_BOOLEAN);
    EXPECT_EQ(CvDataGetBoolean(&out), 1);
    ASSERT_EQ(CvControlGet(CV_CONTROL_DRIVER_BUFFERING, &out), 0u);
    EXPECT_EQ(CvDataGetBoolean(&out), 0);
    ASSERT_EQ(CvControlGet(CV_CONTROL_DRIVER_MODE, &out), 0u);
    EXPECT_EQ(CvDataGetType(&out), CV_TYPE_BITFIELD);

    // The title is the module's own copy of the caller's text.
    char title[16];
    std::strcpy(title, "render 1");
    CtData value;
    CvDataSetString(&value, title);
    ASSERT_EQ(CvControlSet(CV_CONTROL_DRIVER_TITLE, &value), 0u);
    // Changes the caller's buffer after the set; a stored pointer would now read "changed".
    std::strcpy(title, "changed");
    ASSERT_EQ(CvControlGet(CV_CONTROL_DRIVER_TITLE, &out), 0u);
    EXPECT_STREQ(CvDataGetString(&out), "render 1");

    // A value of another type is refused by the kernel's control routing.
    CtData wrong;
    CvDataSetInt32(&wrong, 0);
    EXPECT_NE(CvControlSet(CV_CONTROL_DRIVER_CLEAR, &wrong), 0u);
    // Reads the control again to show that the refused value did not alter it.
    ASSERT_EQ(CvControlGet(CV_CONTROL_DRIVER_CLEAR, &out), 0u);
    EXPECT_EQ(CvDataGetBoolean(&out), 1);
}

TEST_F(DriverTest, DashPatternsBecomeDashAndGapPairs)
{
    fake(0).supplies.insert({ID_FUNC_DASH_PATTERN});
    CtDriver d = register_fake(0);
    struct Case {
        // Runs of set bits are dashes and runs of clear bits are gaps, read from the lowest bit
        // up. 0x33 has 2 set, 2 clear, 2 set and 26 clear bits, which makes two pairs. All bits
        // clear is passed on as 0 pairs, all bits set as -1.
        CtNat32 pattern;
        // The length of the whole 32-bit pattern, so one bit measures scale / 32. At 16 a bit is
        // half a unit, and the 4 and 28 bits of 0xf become 2 and 14.
        float scale;
        const char *log; // count of pairs, then each dash and gap length
    } cases[] = {
        {0x0u, 32, "A:DASH_PATTERN 0 none"},
        {0xffffffffu, 32, "A:DASH_PATTERN -1 none"},
        {0x0000000fu, 32, "A:DASH_PATTERN 1 4 28"},
        {0x000000f0u, 32, "A:DASH_PATTERN 1 4 28"}, // shifted down to its lowest set bit
        {0x0000000fu, 16, "A:DASH_PATTERN 1 2 14"},
        {0x00000033u, 32, "A:DASH_PATTERN 2 2 2 2 26"},
        // Ending in a dash: closed with the first gap again.
        {0x80000001u, 32, "A:DASH_PATTERN 2 1 30 1 30"},
    };
    for (const Case &c : cases) {
        fake_log().clear();
        EXPECT_EQ(id_driver_dash_pattern(d, c.pattern, c.scale), 0u);
        EXPECT_EQ(fake_log(), std::vector<std::string>{c.log}) << std::hex << c.pattern;
    }
}
