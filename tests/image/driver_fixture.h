// driver_fixture.h: a started kernel with the driver module, and the
// diagnostics it posts.
#ifndef TESTS_IMAGE_DRIVER_FIXTURE_H
#define TESTS_IMAGE_DRIVER_FIXTURE_H

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cv.h"
#include "cv_driver.h"
#include "fake_driver.h"

struct Diagnostic {
    CtStatus status;
    CtInt32 number;
    CtInt32 module;
    std::vector<std::string> strings; // the string arguments, in order
};

std::vector<Diagnostic> &posted_diagnostics();
// The diagnostics of module 26 with this number.
std::vector<Diagnostic> driver_diagnostics(CtInt32 number);

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Registers fake `index` as a driver and answers its record.
    CtDriver register_fake(int index);
    bool kernel_open = false;
};

#endif
