// Reading a property list, and what the host finds or refuses in it.
#include "app/host/FilterEntry.h"
#include "host/plugin_library.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies the list the filter itself supplies into a vector, so that the tests can cut or alter it
// without touching the original bytes.
std::vector<std::uint8_t> FiltersOwnList() {
    std::uint32_t size = 0;
    const std::uint8_t *bytes = PluginPropertyList(&size);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

TEST(PropertyListReading, TheFiltersListReadsBack) {
    const auto bytes = FiltersOwnList();
    host::PropertyList list;
    std::string error;
    ASSERT_TRUE(host::ParsePropertyList(bytes.data(), bytes.size(), list, error)) << error;
    EXPECT_EQ(list.kind, host::kKindFilter);
    EXPECT_EQ(host::CodeText(list.kind), "8BFM");
    EXPECT_EQ(list.name, "EmberlineFilter");
    EXPECT_EQ(list.category, "Quintara 3D");
    // The major number sits in the upper 16 bits, so 4 is stored as 0x00040000.
    EXPECT_EQ(list.version, 4u << 16);
    EXPECT_EQ(list.entryName, "ENTRYPOINT");
    EXPECT_TRUE(list.SupportsMode(kImageModeRGB));
    EXPECT_TRUE(list.SupportsMode(kImageModeCMYK));
    EXPECT_FALSE(list.SupportsMode(1)); // greyscale
    // Cases 1 to 7 must all be accepted, and 8 marks the upper bound.
    for (int filterCase = 1; filterCase <= 7; ++filterCase)
        EXPECT_TRUE(list.SupportsCase(filterCase)) << filterCase;
    EXPECT_FALSE(list.SupportsCase(8));
}

TEST(PropertyListReading, EveryCutOfTheListIsRefusedOrReadSafely) {
    const auto bytes = FiltersOwnList();
    // Runs from an empty buffer to one byte short of the whole, and each length must be refused.
    // The list and error are new in each round, so a message can only come from that call.
    for (size_t size = 0; size < bytes.size(); ++size) {
        // A copy of exactly `size` bytes, so that reading past it shows.
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        host::PropertyList list;
        std::string error;
        EXPECT_FALSE(host::ParsePropertyList(cut.data(), cut.size(), list, error)) << size;
        EXPECT_FALSE(error.empty());
    }
    // A length that runs past the end.
    auto bad = bytes;
    // The buffer keeps its full size, so the refusal has to come from checking the altered value
    // against the bytes that remain.
    bad[10 + 12] = 0xFF;
    host::PropertyList list;
    std::string error;
    EXPECT_FALSE(host::ParsePropertyList(bad.data(), bad.size(), list, error));
    EXPECT_NE(error.find("kind"), std::string::npos) << error;
}

TEST(PropertyListReading, LibrariesLoadByAbsolutePathOnly) {
    host::PluginLibrary library;
    std::string error;
    // The message is checked as well, since a library that was merely not found would also return
    // false.
    EXPECT_FALSE(library.Open("libEmberlineFilter.so", error));
    EXPECT_NE(error.find("absolute path"), std::string::npos) << error;
}

} // namespace
