// The document's path parameter ranges: a field of 0 to 100 mapped into
// each analytic path's range.
#include <gtest/gtest.h>

#include "app/window/VKestrelDocument.h"

TEST(Document, PathFieldsMapIntoEachPathsRange) {
    const struct {
        int kind, which;
        float field, expected;
    } cases[] = {
        {5, 2, 50.0f, 0.105f}, // the Bump's second parameter falls as the field rises
        {5, 2, 100.0f, 0.01f}, {5, 2, 0.0f, 0.2f},  {8, 1, 0.0f, 0.1f},
        {8, 1, 100.0f, 0.5f},  {4, 2, 50.0f, 5.5f}, {7, 1, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        float minimum = -1.0f, maximum = -1.0f;
        VKestrelDocument::GetPathParameterRange(c.kind, c.which, minimum, maximum);
        EXPECT_NEAR(VKestrelDocument::PercentToRange(c.field, minimum, maximum), c.expected, 1e-6f)
            << c.kind << "/" << c.which << " at " << c.field;
    }
    float minimum = 7.0f, maximum = 8.0f;
    VKestrelDocument::GetPathParameterRange(9, 1, minimum, maximum);
    VKestrelDocument::GetPathParameterRange(0, 1, minimum, maximum);
    EXPECT_EQ(minimum, 7.0f) << "other kinds leave the outputs alone";
    EXPECT_EQ(maximum, 8.0f);
}
