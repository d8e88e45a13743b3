// fake_driver.h: scriptable driver modules for the driver tests.
//
// Each fake is a driver module with its own entry query function. A test
// chooses which function codes it supplies (the others are left to the
// framework's defaults), what its functions answer, and reads back the
// log of the calls that reached it, in order, across all fakes.
#ifndef TESTS_IMAGE_FAKE_DRIVER_H
#define TESTS_IMAGE_FAKE_DRIVER_H

#include <set>
#include <string>
#include <vector>

#include "cv.h"
#include "cv_driver.h"

struct FakeDriver {
    std::string name;
    std::set<CtNat32> supplies = {ID_FUNC_DISPLAY_BEGIN, ID_FUNC_DISPLAY_END}; // codes it answers
    CtStatus answer = 0;             // what most of its functions answer
    CtStatus interrupt_answer = 0;   // CHECK_INTERRUPT
    CtStatus control_answer = 0;     // control set/get of any other control
    const char *suffix = nullptr;    // CV_CONTROL_DRIVER_FILE_SUFFIX
    bool answers_name = true;        // query 6 answered
    CtStatus probe_answer = 258;     // PROBE_IMAGE
    CtNat32 probe_width = 0, probe_height = 0;
    std::vector<CtNat8> read_pixels; // rows READ_IMAGE writes into the image
    int recursion = 0;               // TEXT_OUTPUT calls itself this often
};

// The fakes (index 0 to 3) and the shared call log, e.g. "A:WRITE_ROW 3".
FakeDriver &fake(int index);
std::vector<std::string> &fake_log();
void fake_reset_all();
CtEntryQuery fake_entry(int index);

#endif
