// The fan-out driver: one call reaches every enabled driver, in enabling
// order, and the statuses are combined.
#include "driver_fixture.h"
#include "image/id_driver.h"

namespace {

// Every test starts in the same state: A was set and B then enabled, so the fan-out is current and
// the log already holds both display begins. Tests that check later calls therefore clear the log
// first.
class FanOutTest : public DriverTest {
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        CtData manual;
        CvDataSetBitfield(&manual, 1);
        ASSERT_EQ(CvControlSet(CV_CONTROL_DRIVER_MODE, &manual), 0u);
        const std::set<CtNat32> codes = {ID_FUNC_DISPLAY_BEGIN, ID_FUNC_DISPLAY_END, ID_FUNC_IMAGE_BEGIN,
                                         ID_FUNC_WRITE_ROW,     ID_FUNC_CHECK_INTERRUPT, ID_FUNC_DIRECT_BEGIN,
                                         ID_FUNC_SET_FOREGROUND};
        // The supplied codes must be filled in before register_fake, because a driver's slots are
        // read once, at registration.
        fake(0).supplies = codes;
        fake(1).supplies = codes;
        a = register_fake(0);
        b = register_fake(1);
        ASSERT_EQ(CvDriverSet(a), 0u);
        ASSERT_EQ(CvDriverEnable(b), 0u);
    }
    CtDriver a = nullptr, b = nullptr;
};

// Fetches whatever function is installed for the code at the moment of the call, so the tests go
// through the current driver. The cast is unchecked: F must match the signature of that slot.
template <typename F> F fetched(CtNat32 code) { return reinterpret_cast<F>(CvCallBackGet(code)); }

} // namespace

TEST_F(FanOutTest, EnablingMakesTheFanOutCurrentWithBothDrivers)
{
    EXPECT_STREQ(id_driver_name(CvDriverGet()), "cvdrvmul");
    // The previous driver joined without a new display; the new one began.
    std::vector<std::string> expected = {"A:DISPLAY_BEGIN", "B:DISPLAY_BEGIN"};
    EXPECT_EQ(fake_log(), expected);
    EXPECT_EQ(CvDriverEnable(b), 0u); // already a member
    // The fan-out cannot become a member of itself; the request is answered with 16.
    EXPECT_EQ(CvDriverEnable(CvDriverFindFromName("cvdrvmul")), 16u);
}

TEST_F(FanOutTest, EveryMemberIsCalledAndStatusesAreCombined)
{
    fake_log().clear();
    // Statuses are combined bit by bit: 0x2 | 0x10 = 0x12. A's failure does not keep B from being
    // called, as the log shows.
    fake(0).answer = 0x2;
    fake(1).answer = 0x10;
    CtNat8 rgb[3] = {4, 5, 6};
    EXPECT_EQ(fetched<CtDriverRowFunc>(ID_FUNC_WRITE_ROW)(3, rgb), 0x12u);
    std::vector<std::string> expected = {"A:WRITE_ROW 3 4 5 6", "B:WRITE_ROW 3 4 5 6"};
    EXPECT_EQ(fake_log(), expected);

    // An interrupt of 64 from either member must come through, whichever position that member has.
    struct Case {
        CtStatus a, b, combined;
    } interrupts[] = {{0, 0, 0}, {0, 64, 64}, {64, 0, 64}};
    for (const Case &c : interrupts) {
        fake(0).interrupt_answer = c.a;
        fake(1).interrupt_answer = c.b;
        EXPECT_EQ(fetched<CtDriverVoidFunc>(ID_FUNC_CHECK_INTERRUPT)(), c.combined);
    }

    fake_log().clear();
    // Both fakes supply DIRECT_BEGIN, so the empty log shows that the refusal comes before any
    // member is asked.
    EXPECT_EQ(id_driver_rt_begin(nullptr), 258u); // direct output never fans out
    EXPECT_TRUE(fake_log().empty());
}

TEST_F(FanOutTest, GenericFunctionsInsideAMemberUseTheMembersOwnRecord)
{
    fake_log().clear();
    // Image window recorded in each member, then float rows converted over
    // each member's own window.
    EXPECT_EQ(fetched<CtDriverImageBeginFunc>(ID_FUNC_IMAGE_BEGIN)(0, 1, 2, 2), 0u);
    // Two float pixels for the window 0 to 1. The fakes supply no float slot, so the generic
    // function converts the row and calls their WRITE_ROW: 1.0 becomes 255, 0.5 becomes 128 (127.5
    // rounded up) and 0.0 stays 0.
    float row[6] = {1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(fetched<CtDriverRowFloatFunc>(ID_FUNC_WRITE_ROW_FLOAT)(2, row), 0u);
    // The fan-out's generic edge flag reaches every member's foreground.
    EXPECT_EQ(CvDriverEdgeFlag(nullptr, CV_EDGE_FLAG_BOUNDARY), 0u);
    std::vector<std::string> expected = {
        "A:IMAGE_BEGIN 0 1 2 2", "B:IMAGE_BEGIN 0 1 2 2", "A:WRITE_ROW 2 255 128 0",
        "B:WRITE_ROW 2 255 128 0", "A:SET_FOREGROUND 0 0 0", "B:SET_FOREGROUND 0 0 0",
    };
    EXPECT_EQ(fake_log(), expected);
}

TEST_F(FanOutTest, ControlsGoToTheMembers)
{
    CtData value;
    CvDataSetFloat(&value, 2.0f);
    // One member accepting the control is enough for success, so 0 and 0x12 give 0. Once A answers
    // 0x2 nobody accepts, and the result is 0x2 | 0x12 = 0x12.
    fake(0).control_answer = 0;
    fake(1).control_answer = 0x12;
    EXPECT_EQ(id_driver_module_control_set(nullptr, CV_CONTROL_DRIVER_GAMMA, &value), 0u);
    fake(0).control_answer = 0x2;
    EXPECT_EQ(id_driver_module_control_set(nullptr, CV_CONTROL_DRIVER_GAMMA, &value), 0x12u);
    EXPECT_EQ(id_driver_module_control_set(nullptr, CV_CONTROL_DRIVER_NAME, &value), 18u);

    fake(1).suffix = ".tga";
    CtData suffix;
    ASSERT_EQ(id_driver_module_control_get(nullptr, CV_CONTROL_DRIVER_FILE_SUFFIX, &suffix), 0u);
    EXPECT_STREQ(CvDataGetString(&suffix), ".tga");
    CtData name;
    // The name is answered by the fan-out itself, whereas the suffix above came from member B.
    ASSERT_EQ(id_driver_module_control_get(nullptr, CV_CONTROL_DRIVER_NAME, &name), 0u);
    EXPECT_STREQ(CvDataGetString(&name), "cvdrvmul");
}

TEST_F(FanOutTest, SettingOneMemberEndsTheOthersAndEmptiesTheSet)
{
    fake_log().clear();
    // A is already displaying, so it gets neither an end nor a second begin; only B is ended.
    EXPECT_EQ(CvDriverSet(a), 0u);
    std::vector<std::string> expected = {"B:DISPLAY_END"};
    EXPECT_EQ(fake_log(), expected);
    EXPECT_EQ(CvDriverGet(), a);

    fake_log().clear();
    CtNat8 rgb[3] = {1, 1, 1};
    // A null driver means the current one, now A alone, so B must not appear in the log.
    EXPECT_EQ(CvDriverWriteRow(nullptr, 0, rgb), 0u);
    expected = {"A:WRITE_ROW 0 1 1 1"};
    EXPECT_EQ(fake_log(), expected);
}

TEST_F(FanOutTest, TextOutputStopsAtTheFirstMemberThatTakesIt)
{
    // Two fresh members that write text (slots are read at registration).
    fake(2).supplies.insert(ID_FUNC_TEXT_OUTPUT);
    fake(3).supplies.insert(ID_FUNC_TEXT_OUTPUT);
    CtDriver c = register_fake(2), d = register_fake(3);
    ASSERT_EQ(CvDriverSet(c), 0u);
    ASSERT_EQ(CvDriverEnable(d), 0u);
    // In the first case C's 0 ends the walk and D is never asked. In the second D's success wipes
    // out C's 0x2. In the third nobody succeeds, so the failures combine to 0x2 | 0x10 = 0x12.
    struct Case {
        CtStatus c, d, result;
        std::vector<std::string> log;
    } cases[] = {
        {0, 0x2, 0, {"C:TEXT_OUTPUT hi"}},
        {0x2, 0, 0, {"C:TEXT_OUTPUT hi", "D:TEXT_OUTPUT hi"}},
        {0x2, 0x10, 0x12, {"C:TEXT_OUTPUT hi", "D:TEXT_OUTPUT hi"}},
    };
    for (const Case &k : cases) {
        fake(2).answer = k.c;
        fake(3).answer = k.d;
        fake_log().clear();
        EXPECT_EQ(CvDriverTextOutput(nullptr, "hi"), k.result);
        EXPECT_EQ(fake_log(), k.log);
    }
}
