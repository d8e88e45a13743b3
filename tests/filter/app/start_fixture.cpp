/*
 * Plays the host for the filter's tests: MakeRecord fills a filter record and sends the Parameters
 * selector, and Select passes selectors through the exported entry. The advance callback takes no
 * argument, so it finds the running test through `current`, logs what the record asks for and
 * returns the scripted answer. MakeRecord has to run before a selector that needs the parameter
 * block.
 */
#include "start_fixture.h"

#include "app/host/FilterEntry.h"
#include "app/host/FilterParameterBlock.h"
#include "win32/win_headless.h"
#include "win32/win_memory.h"

#include "support/test_paths.h"

#include <cstdlib>
#include <string>

StartFixture* StartFixture::current = nullptr;

void StartFixture::SetUp() {
    // The filter keeps its settings between runs: each test starts from a
    // settings folder of its own (or the one its fixture chose inside its
    // scratch folder), never the user's.
    const char* chosen = std::getenv("XDG_CONFIG_HOME");
    // A search that may start no later than position 0 matches only a prefix.
    if (!chosen || std::string(chosen).rfind(cvtest::test_tmp_dir(), 0) != 0)
        cvtest::use_own_settings_folder();
    w32::headless::Reset();
    current = this;
    alertsBefore = w32::headless::MessageBoxes().size();
}

void StartFixture::TearDown() {
    if (record.parameters) GlobalFree(record.parameters);
    current = nullptr;
}

void StartFixture::MakeRecord(std::int16_t width, std::int16_t height) {
    if (record.parameters) GlobalFree(record.parameters); // a record made before in the test
    record = FilterRecord{};
    record.planes = 3;
    // PIRect runs top, left, bottom, right, so 200 x 110 becomes {0, 0, 110, 200}.
    record.filterRect = PIRect{0, 0, height, width};
    record.maxSpace = 1 << 30;
    record.imageMode = kImageModeRGB;
    record.platformData = &platform;
    record.filterCase = kFilterCaseFlatImageNoSelection;
    record.advanceState = AdvanceState;
    record.inputRate = 0x10000;
    ASSERT_EQ(Select(kFilterSelectorParameters), 0);
    if (!showWindow) static_cast<FilterParameterBlock*>(record.parameters)->runState = 0;
}

std::int16_t StartFixture::Select(std::int16_t selector, void* r) {
    // No test expects this value, so an entry that leaves the result unwritten shows up.
    std::int16_t result = 12345;
    std::intptr_t data = 0;
    ENTRYPOINT(selector, r ? r : &record, &data, &result);
    return result;
}

std::size_t StartFixture::AlertsShown() const {
    return w32::headless::MessageBoxes().size() - alertsBefore;
}

std::int16_t StartFixture::AdvanceState() {
    StartFixture& f = *current;
    const FilterRecord& r = f.record;
    f.seen.push_back(AdvanceSeen{r.inRect, r.outRect, r.inLoPlane, r.inHiPlane, r.outLoPlane,
                                 r.outHiPlane, r.inputRate, r.inputPadding});
    // The answer index restarts whenever a test clears `seen`; `answers` itself stays.
    const std::size_t n = f.seen.size() - 1;
    return n < f.answers.size() ? f.answers[n] : 0;
}

std::int16_t StartFixture::ColourServices(ColorServicesInfo*) {
    return 0;
}
