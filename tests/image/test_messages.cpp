// The shipped messages file has a fitting text for every number that the
// driver module posts, and diagnostic text leaves through the current
// driver's TEXT_OUTPUT.
#include "driver_fixture.h"

#include <cstdio>
#include <cstdlib>

#include "core/ss_diagn.h"

namespace {

// Posts each listed diagnostic number with its string arguments and checks the line that the
// messages file produces for it. The test opens the file, makes a fake driver current, installs
// ss_diag_format as the diagnostic callback and hands the file to the kernel; the formatted text
// then comes back through the fake's log. The fixture owns the open file, because it has to
// outlive the kernel's use of it.
class DriverMessagesTest : public DriverTest {
protected:
    void TearDown() override
    {
        // The pointer is null when the test stopped before opening the file. Otherwise the kernel
        // is told to forget the file first, and it is closed after the base TearDown, so no late
        // message can read from a closed stream.
        if (messages != nullptr) {
            CtData none;
            CvDataSetGenericPtr(&none, nullptr);
            CvControlSet(CV_CONTROL_MESSAGES_FILE, &none);
        }
        DriverTest::TearDown();
        if (messages != nullptr)
            fclose(messages);
    }
    FILE *messages = nullptr;
};

// The text that reached fake A's TEXT_OUTPUT, joined.
std::string text_out()
{
    std::string text;
    // One message may arrive in several calls. The prefix is 14 characters long, so substr(14)
    // leaves the text alone.
    for (const std::string &line : fake_log())
        if (line.rfind("A:TEXT_OUTPUT ", 0) == 0)
            text += line.substr(14);
    return text;
}

} // namespace

TEST_F(DriverMessagesTest, EveryNumberPostedHasAFittingText)
{
    const char *dir = std::getenv("CV_DIR");
    ASSERT_NE(dir, nullptr);
    messages = fopen((std::string(dir) + "/messages/english/diagnos").c_str(), "rb");
    ASSERT_NE(messages, nullptr);

    fake(0).supplies.insert(ID_FUNC_TEXT_OUTPUT);
    ASSERT_NE(register_fake(0), nullptr); // current, so diagnostics write through it
    ASSERT_EQ(CvCallBackSet(CV_CALL_DIAGNOSTIC, reinterpret_cast<CtFunction>(&ss_diag_format)), 0u);
    CtData file;
    CvDataSetGenericPtr(&file, messages);
    ASSERT_EQ(CvControlSet(CV_CONTROL_MESSAGES_FILE, &file), 0u);

    struct Case {
        CtInt32 number;
        std::vector<const char *> strings; // the string arguments the module passes
    } cases[] = {
        {414, {}}, {460, {"cvdrvtif"}}, {464, {}}, {465, {}},
        {466, {"CV_CONTROL_DRIVER_RGB_SIZE", "cvdrvwin", "256"}}, {467, {"cvdrvwin"}}, {473, {"cvdrvwin"}},
        {494, {}}, {495, {}}, {517, {"a.tga"}}, {518, {"a.tga"}}, {574, {"cvdrvimg"}},
        {585, {"CV_CONTROL_DRIVER_GAMMA", "cvdrvnul"}}, {588, {}}, {589, {}}, {590, {}},
        {591, {"0x1a0021", "cvdrvnul"}},
    };
    for (const Case &c : cases) {
        fake_log().clear();
        ss_diag_begin(CV_SEVERITY_WARNING, c.number, 26);
        for (const char *s : c.strings)
            ss_diag_arg_string(s);
        ss_diag_post();
        std::string line = text_out();
        // Number 414 gives "0414: ", six characters and a terminating null.
        char head[8];
        std::snprintf(head, sizeof head, "%04d: ", c.number);
        // Seven characters are the six of the prefix and at least one of text, so a bare number
        // does not pass.
        ASSERT_GE(line.size(), 7u) << c.number;
        EXPECT_EQ(line.substr(0, 6), head) << line;
        EXPECT_EQ(line.find('?'), std::string::npos) << line;
        for (const char *s : c.strings)
            EXPECT_NE(line.find(s), std::string::npos) << line;
    }
}
