// Failure codes: their packed values and the helpers that throw them.
#include <gtest/gtest.h>

#include "framework/FailureCodes.h"

TEST(FailureCodes, PackFirstCharacterIntoTheHighByte) {
    // 'q' 0x71, '3' 0x33, 'F' 0x46, 'l' 0x6c.
    EXPECT_EQ(kFailQ3Status, 0x7133466c);
    // 'n' 0x6e, 'i' 0x69, 'l' 0x6c, 'P' 0x50.
    EXPECT_EQ(kFailNil, 0x6e696c50);
    // 'a' 0x61, 's' 0x73, 'r' 0x72, 't' 0x74.
    EXPECT_EQ(kFailAssert, 0x61737274);
    EXPECT_EQ(kFailTooManyVertices, 10);
}

TEST(FailureCodes, HelpersThrowTheCodeAsAnInteger) {
    int value = 0;
    EXPECT_NO_THROW(FailIfNil(&value));
    EXPECT_NO_THROW(FailUnless(true));
    try {
        FailIfNil(nullptr);
        FAIL() << "null did not throw";
    } catch (std::int32_t code) {
        EXPECT_EQ(code, kFailNil);
    }
    try {
        FailUnless(false);
        FAIL() << "false did not throw";
    } catch (std::int32_t code) {
        EXPECT_EQ(code, kFailAssert);
    }
}
