// The interrupt signal: polled once per signal, reported as notice 414;
// the host program's own SIGINT handler survives the kernel, an ignored
// SIGINT stays ignored, and a handler installed meanwhile is kept.
#include "driver_fixture.h"

#include <csignal>
#include <cstring>
#include "image/id_driver.h"

namespace {

volatile std::sig_atomic_t host_calls = 0;
void host_handler(int) { host_calls = host_calls + 1; }
void later_handler(int) {}

// Installs a host handler before the kernel starts, as a host program
// would, and puts back whatever was there before the test.
class InterruptTest : public DriverTest {
protected:
    void SetUp() override
    {
        host_calls = 0;
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = &host_handler;
        sigemptyset(&action.sa_mask);
        ASSERT_EQ(sigaction(SIGINT, &action, &saved), 0);
        DriverTest::SetUp();
    }
    void TearDown() override
    {
        DriverTest::TearDown();
        sigaction(SIGINT, &saved, nullptr);
    }
    struct sigaction saved;
};

CtDriverVoidFunc fetched_check() { return reinterpret_cast<CtDriverVoidFunc>(CvCallBackGet(ID_FUNC_CHECK_INTERRUPT)); }

} // namespace

TEST_F(InterruptTest, EachSignalIsAnsweredByOnePollAndReportedOnce)
{
    CtDriverVoidFunc check = fetched_check();
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check(), 0u);
    raise(SIGINT);
    raise(SIGINT); // two signals before one poll count as one
    EXPECT_EQ(host_calls, 0);
    EXPECT_TRUE(driver_diagnostics(414).empty()); // nothing from inside the handler
    EXPECT_EQ(check(), 64u);
    EXPECT_EQ(check(), 0u);
    auto notices = driver_diagnostics(414);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].status, 0u);
    EXPECT_TRUE(notices[0].strings.empty());
}

TEST_F(InterruptTest, ALongOperationStopsAtTheFirstPollAfterTheSignal)
{
    // The memory image driver has no check of its own: it gets the null
    // driver's, so the answer comes from the interrupt flag.
    ASSERT_EQ(CvDriverSet(CvDriverFindFromName("cvdrvimg")), 0u);
    CtDriverVoidFunc check = fetched_check();
    CtStatus status = 0;
    int stopped_at = -1;
    for (int step = 0; step < 1000; step++) {
        if (step == 10)
            raise(SIGINT);
        if (check() != 0) {
            status |= 0x40;
            stopped_at = step;
            break;
        }
    }
    EXPECT_EQ(status, 64u);
    EXPECT_EQ(stopped_at, 10);
    EXPECT_EQ(id_driver_check_interrupt(nullptr), 0u); // a new run is not interrupted
    EXPECT_EQ(driver_diagnostics(414).size(), 1u);
}

TEST_F(InterruptTest, TheHostHandlerIsBackAfterTheKernelCloses)
{
    struct sigaction during;
    ASSERT_EQ(sigaction(SIGINT, nullptr, &during), 0);
    EXPECT_NE(during.sa_handler, &host_handler);
    ASSERT_EQ(ss_system_close(), 0u);
    kernel_open = false;

    struct sigaction after;
    ASSERT_EQ(sigaction(SIGINT, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, &host_handler);
    raise(SIGINT);
    EXPECT_EQ(host_calls, 1);
}

TEST_F(InterruptTest, ASignalBeforeTheKernelStartsIsNotReported)
{
    ASSERT_EQ(ss_system_close(), 0u);
    kernel_open = false;
    raise(SIGINT); // the host's handler takes it
    EXPECT_EQ(host_calls, 1);
    DriverTest::SetUp();
    EXPECT_EQ(id_driver_check_interrupt(nullptr), 0u);
}

TEST_F(InterruptTest, AnIgnoredSignalStaysIgnored)
{
    ASSERT_EQ(ss_system_close(), 0u);
    kernel_open = false;
    struct sigaction ignore;
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(sigaction(SIGINT, &ignore, nullptr), 0);
    DriverTest::SetUp();
    struct sigaction seen;
    ASSERT_EQ(sigaction(SIGINT, nullptr, &seen), 0);
    EXPECT_EQ(seen.sa_handler, SIG_IGN);
    raise(SIGINT);
    EXPECT_EQ(id_driver_check_interrupt(nullptr), 0u);
    ASSERT_EQ(ss_system_close(), 0u);
    kernel_open = false;
    ASSERT_EQ(sigaction(SIGINT, nullptr, &seen), 0);
    EXPECT_EQ(seen.sa_handler, SIG_IGN);
}

TEST_F(InterruptTest, AHandlerTheHostInstallsWhileTheKernelRunsIsKept)
{
    struct sigaction later;
    std::memset(&later, 0, sizeof later);
    later.sa_handler = &later_handler;
    sigemptyset(&later.sa_mask);
    ASSERT_EQ(sigaction(SIGINT, &later, nullptr), 0);
    ASSERT_EQ(ss_system_close(), 0u);
    kernel_open = false;
    struct sigaction after;
    ASSERT_EQ(sigaction(SIGINT, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, &later_handler); // not the one saved at start
}
