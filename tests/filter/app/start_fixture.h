// A hand-made host for the filter's selectors: a filter record for an image
// of a given size, an advanceState that records each call (its rectangles,
// planes and rate) and answers from a script, and the alerts shown.
#pragma once

#include "host/filter_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

struct AdvanceSeen {
    PIRect inRect, outRect;
    std::int16_t inLo, inHi, outLo, outHi;
    std::int32_t rate;
    std::int16_t padding;
};

class StartFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // An RGB flat image of width x height; parameters allocated by a
    // Parameters call. Unless showWindow is set, the run state is then 0, so
    // that Start renders without showing the main window.
    void MakeRecord(std::int16_t width, std::int16_t height);
    std::int16_t Select(std::int16_t selector, void* record = nullptr);
    std::size_t AlertsShown() const;

    FilterRecord record{};
    PlatformData platform{};
    // Answers of the advanceState calls in turn (0 beyond the list).
    std::vector<std::int16_t> answers;
    std::vector<AdvanceSeen> seen;
    std::size_t alertsBefore = 0;
    bool showWindow = false;

    static StartFixture* current;
    static std::int16_t AdvanceState();
    static std::int16_t ColourServices(ColorServicesInfo*);
};
