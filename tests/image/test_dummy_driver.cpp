// The dummy display driver "cvdrvdum": it registers itself, becomes
// current as the first added driver, accepts every output call without
// effect, answers its file controls and can read no image.
#include "driver_fixture.h"
#include "cv_file_drivers.h"
#include "image/id_driver.h"

namespace {

// Set-up registers the module, then initialises the modules, then looks the driver up by name,
// each step relying on the one before. A fatal assertion here makes GoogleTest skip the test body,
// so the tests may use `dummy` without a null check.
class DummyDriverTest : public DriverTest {
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        ASSERT_EQ(ss_module_register(&dd_module_query), 0u);
        ASSERT_EQ(ss_modules_initialise(), 0u);
        dummy = CvDriverFindFromName("cvdrvdum");
        ASSERT_NE(dummy, nullptr);
    }
    CtDriver dummy = nullptr;
};

} // namespace

TEST_F(DummyDriverTest, EntryAnswersItsIdentity)
{
    CtData answer;
    ASSERT_EQ(dd_module_query(CV_QUERY_ID, &answer), 0u);
    EXPECT_EQ(answer.value.n32, 37u);
    ASSERT_EQ(dd_module_query(CV_QUERY_NAME, &answer), 0u);
    EXPECT_STREQ(CvDataGetString(&answer), "cvdrvdum");
    ASSERT_EQ(dd_module_query(CV_QUERY_BUILD_TIME, &answer), 0u);
    EXPECT_EQ(answer.value.n32, 0x31ed5bf5u);
    ASSERT_EQ(dd_module_query(CV_QUERY_VERSION, &answer), 0u);
    EXPECT_EQ(answer.value.n32, 0x2010030u);
}

TEST_F(DummyDriverTest, BecomesCurrentAndAcceptsAFrameWithoutEffect)
{
    // Nothing in this test or in the shown set-up calls CvDriverSet, so the driver must have
    // become current through registration alone.
    EXPECT_EQ(CvDriverGet(), dummy);
    // Four RGB pixels, matching the inclusive window 0 to 3 given to the image begin call.
    const CtNat8 rgb[3 * 4] = {};
    const CtNat8 colour[3] = {1, 2, 3};
    const CtInt32 a[2] = {0, 0}, b[2] = {3, 3};
    EXPECT_EQ(CvDriverDisplayBegin(dummy), 0u);
    EXPECT_EQ(CvDriverImageBegin(dummy, 0, 3, 0, 0), 0u);
    EXPECT_EQ(CvDriverSetForeground(dummy, colour), 0u);
    EXPECT_EQ(CvDriverSetBackground(dummy, colour), 0u);
    EXPECT_EQ(CvDriverClear(dummy), 0u);
    EXPECT_EQ(CvDriverWriteRow(dummy, 0, rgb), 0u);
    EXPECT_EQ(CvDriverDrawLine(dummy, a, b), 0u);
    EXPECT_EQ(CvDriverEdgeFlag(dummy, CV_EDGE_FLAG_VISIBLE), 0u);
    EXPECT_EQ(CvDriverSetMode(dummy, 1), 0u);
    EXPECT_EQ(CvDriverImageEnd(dummy), 0u);
    EXPECT_EQ(CvDriverDisplayEnd(dummy), 0u);
}

TEST_F(DummyDriverTest, AnswersItsFileControlsAndRefusesTheRest)
{
    CtData value;
    ASSERT_EQ(id_driver_module_control_get(dummy, CV_CONTROL_DRIVER_FILE_SUFFIX, &value), 0u);
    EXPECT_STREQ(CvDataGetString(&value), "DUM");
    CvDataSetString(&value, "XYZ");
    // The suffix can be read but not replaced: setting it answers 0x12, the same status as the
    // unknown gamma control below.
    EXPECT_EQ(id_driver_module_control_set(dummy, CV_CONTROL_DRIVER_FILE_SUFFIX, &value), 0x12u);
    CvDataSetGenericPtr(&value, nullptr);
    EXPECT_EQ(id_driver_module_control_set(dummy, CV_CONTROL_DRIVER_FILE, &value), 0u);
    // The 7 is a marker. The get answers 0 without storing anything, which only a value known
    // beforehand can reveal.
    CvDataSetInt32(&value, 7);
    EXPECT_EQ(id_driver_module_control_get(dummy, CV_CONTROL_DRIVER_FILE, &value), 0u);
    EXPECT_EQ(value.value.i32, 7); // left as it was
    EXPECT_EQ(id_driver_module_control_get(dummy, CV_CONTROL_DRIVER_GAMMA, &value), 0x12u);
    EXPECT_EQ(id_driver_module_control_set(dummy, CV_CONTROL_DRIVER_GAMMA, &value), 0x12u);
}

TEST_F(DummyDriverTest, ReadsNoImageAndItsSlotsCannotBeReplaced)
{
    CtImage image = nullptr;
    EXPECT_EQ(CvDriverProbeImage(dummy, image), 258u);
    EXPECT_EQ(CvDriverReadImage(dummy, image), 258u);

    CtData answer;
    ASSERT_EQ(dd_module_query(CV_QUERY_CALLBACK, &answer), 0u);
    auto slots = reinterpret_cast<CtCallBackHandler>(CvDataGetFunc(&answer));
    CtFunction function = nullptr;
    // A non-zero first argument asks to replace a slot and is refused; 0 asks for the slot's
    // current function.
    EXPECT_EQ(slots(1, ID_FUNC_WRITE_ROW, &function), 0x20000012u);
    EXPECT_EQ(slots(0, ID_FUNC_WRITE_ROW, &function), 0u);
    EXPECT_NE(function, nullptr);
    // `function` still holds the row writer here, so a null afterwards shows the slot query really
    // stored null, still with status 0.
    EXPECT_EQ(slots(0, ID_FUNC_TEXT_OUTPUT, &function), 0u);
    EXPECT_EQ(function, nullptr); // the registry supplies its default
}
