// The filter's property list: 202 bytes, little-endian. A header (u16 1,
// u32 version 0, u32 count 7), then seven properties, each a vendor code, a
// key code, an id 0, the data length and the data padded to 4 bytes. Codes
// are 32-bit values stored little-endian, so '8BIM' reads "MIB8".
#include "app/host/FilterEntry.h"
#include "app/resources/FilterVersion.h"
#include "host/filter_record.h"

#include <array>
#include <cstddef>
#include <string_view>

static_assert(std::string_view(PI_PROPERTY_LIST_FUNCTION) == "PluginPropertyList");

namespace {

constexpr std::size_t kPropertyListSize = 202;

struct Writer {
    std::array<std::uint8_t, kPropertyListSize> bytes{};
    std::size_t at = 0;

    constexpr void U8(std::uint8_t v) { bytes[at++] = v; }
    constexpr void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    constexpr void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    constexpr void Code(const char (&c)[5]) {
        U32(static_cast<std::uint32_t>(static_cast<unsigned char>(c[0])) << 24 |
            static_cast<std::uint32_t>(static_cast<unsigned char>(c[1])) << 16 |
            static_cast<std::uint32_t>(static_cast<unsigned char>(c[2])) << 8 |
            static_cast<std::uint32_t>(static_cast<unsigned char>(c[3])));
    }
    constexpr void Property(const char (&key)[5], std::uint32_t length) {
        Code("8BIM");
        Code(key);
        U32(0);
        U32(length);
    }
    // A counted string in a field of `length` bytes, zero-padded.
    constexpr void Counted(std::string_view text, std::uint32_t length) {
        U8(static_cast<std::uint8_t>(text.size()));
        for (char c : text) U8(static_cast<std::uint8_t>(c));
        for (std::size_t i = text.size() + 1; i < length; ++i) U8(0);
    }
    constexpr void Case(std::uint8_t in, std::uint8_t out, std::uint8_t flags1,
                        std::uint8_t flags2) {
        U8(in);
        U8(out);
        U8(flags1);
        U8(flags2);
    }
};

constexpr std::array<std::uint8_t, kPropertyListSize> BuildPropertyList() {
    Writer w;
    w.U16(1);
    w.U32(0);
    w.U32(7);
    w.Property("kind", 4);
    w.Code("8BFM");
    w.Property("name", 16);
    w.Counted("EmberlineFilter", 16);
    w.Property("catg", 12);
    w.Counted("Quintara 3D", 12);
    w.Property("vers", 4);
    w.U32(std::uint32_t{kFilterVersionMajor} << 16 | kFilterVersionMinor);
    w.Property("wx86", 12);
    for (char c : std::string_view("ENTRYPOINT")) w.U8(static_cast<std::uint8_t>(c));
    w.U8(0);
    w.U8(0);
    w.Property("mode", 4);
    w.U8(0x18); // RGB 0x10 and CMYK 0x08 of the first byte
    w.U8(0);
    w.U8(0);
    w.U8(0);
    w.Property("fici", 28);
    for (int filterCase = 1; filterCase <= 7; ++filterCase) {
        const bool editableTransparency = filterCase == 4 || filterCase == 5;
        w.Case(1, 1, editableTransparency ? 2 : 0, 0);
    }
    if (w.at != kPropertyListSize) throw "the property list is not 202 bytes";
    return w.bytes;
}

constexpr std::array<std::uint8_t, kPropertyListSize> kPropertyList = BuildPropertyList();

} // namespace

const std::uint8_t* PluginPropertyList(std::uint32_t* size) {
    if (size) *size = static_cast<std::uint32_t>(kPropertyList.size());
    return kPropertyList.data();
}
