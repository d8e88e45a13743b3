/*
 * Starts and stops a kernel around each driver test and records what is posted through its
 * diagnostic callback. SetUp resets the fakes, opens the system and installs capture before it
 * registers and initialises the modules. capture appends to one shared vector, which the tests
 * read whole or through driver_diagnostics. TearDown closes the system only if opening it
 * succeeded.
 */
#include "driver_fixture.h"
#include "image/id_driver.h"

static std::vector<Diagnostic> diagnostics;

std::vector<Diagnostic> &posted_diagnostics() { return diagnostics; }

std::vector<Diagnostic> driver_diagnostics(CtInt32 number)
{
    std::vector<Diagnostic> found;
    for (const Diagnostic &d : diagnostics)
        if (d.module == 26 && d.number == number)
            found.push_back(d);
    return found;
}

static CtStatus capture(CtStatus status, CtInt32 number, CtInt32 module, CtInt32 count, CtData *arguments)
{
    Diagnostic d{status, number, module, {}};
    // Arguments of other types are skipped, so an index into strings is not the argument's
    // position.
    for (CtInt32 i = 0; i < count; i++)
        if (CvDataGetType(&arguments[i]) == CV_TYPE_STRING)
            d.strings.push_back(CvDataGetString(&arguments[i]));
    diagnostics.push_back(d);
    return 0;
}

void DriverTest::SetUp()
{
    fake_reset_all();
    diagnostics.clear();
    ASSERT_EQ(ss_system_open(), 0u);
    kernel_open = true;
    ASSERT_EQ(CvCallBackSet(CV_CALL_DIAGNOSTIC, reinterpret_cast<CtFunction>(&capture)), 0u);
    ASSERT_EQ(ss_module_register(&mm_module_query), 0u);
    ASSERT_EQ(ss_module_register(&id_module_query), 0u);
    ASSERT_EQ(ss_modules_initialise(), 0u);
    // Drops what starting the modules posted, so a test sees only its own diagnostics.
    diagnostics.clear();
}

void DriverTest::TearDown()
{
    if (kernel_open)
        ss_system_close();
    kernel_open = false;
}

CtDriver DriverTest::register_fake(int index)
{
    return id_driver_register(fake_entry(index));
}
