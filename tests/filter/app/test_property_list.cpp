// The property list, byte for byte.
#include "app/host/FilterEntry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PropertyList, TwoHundredAndTwoBytesExactly) {
    // Starts at 0, so the expected size can only have been written by the call.
    std::uint32_t size = 0;
    const std::uint8_t* bytes = PluginPropertyList(&size);
    // Stops the test on a wrong size, before the bytes are copied and compared.
    ASSERT_EQ(size, 202u);
    // Copies the bytes into a vector so that the two lists compare by length and content in one
    // step; the test does not free the pointer it was given.
    const std::vector<std::uint8_t> list(bytes, bytes + size);
    // clang-format off
    const std::vector<std::uint8_t> expected = {
        1, 0,  0, 0, 0, 0,  7, 0, 0, 0,
        'M', 'I', 'B', '8', 'd', 'n', 'i', 'k', 0, 0, 0, 0, 4, 0, 0, 0,
        'M', 'F', 'B', '8',
        'M', 'I', 'B', '8', 'e', 'm', 'a', 'n', 0, 0, 0, 0, 16, 0, 0, 0,
        15, 'E', 'm', 'b', 'e', 'r', 'l', 'i', 'n', 'e', 'F', 'i', 'l', 't', 'e', 'r',
        'M', 'I', 'B', '8', 'g', 't', 'a', 'c', 0, 0, 0, 0, 12, 0, 0, 0,
        11, 'Q', 'u', 'i', 'n', 't', 'a', 'r', 'a', ' ', '3', 'D',
        'M', 'I', 'B', '8', 's', 'r', 'e', 'v', 0, 0, 0, 0, 4, 0, 0, 0,
        0, 0, 4, 0,
        'M', 'I', 'B', '8', '6', '8', 'x', 'w', 0, 0, 0, 0, 12, 0, 0, 0,
        'E', 'N', 'T', 'R', 'Y', 'P', 'O', 'I', 'N', 'T', 0, 0,
        'M', 'I', 'B', '8', 'e', 'd', 'o', 'm', 0, 0, 0, 0, 4, 0, 0, 0,
        0x18, 0, 0, 0,
        'M', 'I', 'B', '8', 'i', 'c', 'i', 'f', 0, 0, 0, 0, 28, 0, 0, 0,
        1, 1, 0, 0,  1, 1, 0, 0,  1, 1, 0, 0,  1, 1, 2, 0,  1, 1, 2, 0,  1, 1, 0, 0,  1, 1, 0, 0,
    };
    // clang-format on
    EXPECT_EQ(list, expected);
}

} // namespace
