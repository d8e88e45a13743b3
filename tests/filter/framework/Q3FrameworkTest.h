// Fixture of the tests of the 3D system wrappers: opens the 3D system around
// each test and checks that every object the test made was released, so a
// wrapper that leaks a reference fails its test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "framework/NameTagAttributes.h"
#include "q3_core.h"
#include "qd3d.h"

class Q3FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Q3Initialize(), kQ3Success);
        liveAtStart_ = q3_live_objects();
        Q3Error_Get(nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(q3_live_objects(), liveAtStart_)
            << "objects made by the test were not all released";
        EXPECT_EQ(Q3Exit(), kQ3Success);
    }

private:
    std::uint32_t liveAtStart_ = 0;
};

// The same, with the name and tag element classes registered around each test.
class Q3ElementsTest : public Q3FrameworkTest {
protected:
    void SetUp() override {
        Q3FrameworkTest::SetUp();
        ASSERT_TRUE(RegisterNameAttribute());
        ASSERT_TRUE(RegisterTagAttribute());
    }
    void TearDown() override {
        EXPECT_EQ(UnregisterNameAttribute(), kQ3Success);
        EXPECT_EQ(UnregisterTagAttribute(), kQ3Success);
        Q3FrameworkTest::TearDown();
    }
};

// The code a call throws, or 0 when it throws nothing.
inline std::int32_t ThrownCode(const std::function<void()>& call) {
    try {
        call();
    } catch (std::int32_t code) {
        return code;
    }
    return 0;
}
