/*
 * Loads a filter plug-in from a shared library and finds the function to call in it. Open runs the
 * steps in a fixed order: load the library, call its property list function, parse the bytes that
 * returns, check the kind, then look up the entry point by the name found in the list.
 * ParsePropertyList turns the packed little-endian records into a PropertyList, which the
 * SupportsMode and SupportsCase queries then read. A failed step stops the sequence and leaves its
 * reason in the error string.
 */
#include "host/plugin_library.h"

#include <dlfcn.h>

#include <cstring>

namespace host {
namespace {

struct Reader {
    const std::uint8_t *bytes;
    std::size_t size;
    std::size_t at = 0;

    // Testing `at <= size` first keeps the unsigned subtraction from wrapping. U16 and U32 check
    // nothing themselves, so callers must ask here before reading.
    bool Has(std::size_t n) const { return at <= size && size - at >= n; }
    std::uint16_t U16() {
        std::uint16_t v = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        return v;
    }
    std::uint32_t U32() {
        std::uint32_t v = U16();
        v |= static_cast<std::uint32_t>(U16()) << 16;
        return v;
    }
};

std::string counted(const std::vector<std::uint8_t> &data) {
    if (data.empty())
        return {};
    // The first byte is the length, clipped to the bytes that follow it: {5, 'a', 'b'} gives "ab".
    std::size_t n = std::min<std::size_t>(data[0], data.size() - 1);
    return std::string(reinterpret_cast<const char *>(data.data() + 1), n);
}

std::string zero_terminated(const std::vector<std::uint8_t> &data) {
    std::size_t n = 0;
    while (n < data.size() && data[n])
        ++n;
    return std::string(reinterpret_cast<const char *>(data.data()), n);
}

std::uint32_t le32(const std::vector<std::uint8_t> &data) {
    if (data.size() < 4)
        return 0;
    return static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
           static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
}

// Puts the first character in the top byte, so "kind" is 0x6B696E64. Since Reader takes the low
// byte first, that key lies in the list as the bytes "dnik".
constexpr std::uint32_t code(const char (&c)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(c[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c[3]));
}

} // namespace

std::string CodeText(std::uint32_t c) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char ch = static_cast<char>((c >> shift) & 0xFF);
        text += (ch >= 0x20 && ch < 0x7F) ? ch : '?';
    }
    return text;
}

// One bit per mode, highest bit first: mode 9 tests 0x40 in byte 1. With no mode data every mode
// passes; modes beyond the data do not.
bool PropertyList::SupportsMode(int imageMode) const {
    if (modes.empty())
        return true;
    if (imageMode < 0)
        return false;
    std::size_t byte = static_cast<std::size_t>(imageMode) / 8;
    return byte < modes.size() && (modes[byte] & (0x80 >> (imageMode % 8)));
}

bool PropertyList::SupportsCase(int filterCase) const {
    if (filterCaseInfo.empty())
        return true;
    // Cases count from 1 and take four bytes each, the first being tested: case 3 reads byte 8 and
    // needs 12 bytes. Below 1 this offset is meaningless, so the range test precedes its use.
    std::size_t at = static_cast<std::size_t>(filterCase - 1) * 4;
    return filterCase >= 1 && at + 4 <= filterCaseInfo.size() && filterCaseInfo[at] != 0;
}

bool ParsePropertyList(const std::uint8_t *bytes, std::size_t size, PropertyList &list, std::string &error) {
    list = PropertyList{};
    Reader r{bytes, size};
    if (!bytes || !r.Has(10)) {
        error = "the property list is too short";
        return false;
    }
    if (r.U16() != 1) {
        error = "the property list has an unknown signature";
        return false;
    }
    r.U32(); // version
    const std::uint32_t count = r.U32();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!r.Has(16)) {
            error = "the property list ends inside property " + std::to_string(i + 1);
            return false;
        }
        r.U32(); // vendor
        const std::uint32_t key = r.U32();
        r.U32(); // id
        const std::uint32_t length = r.U32();
        // Data is padded to a multiple of four, so a length of 5 advances by 8, while only the 5
        // real bytes are copied.
        const std::size_t padded = (static_cast<std::size_t>(length) + 3) / 4 * 4;
        if (!r.Has(padded)) {
            error = "property '" + CodeText(key) + "' runs past the end of the list";
            return false;
        }
        std::vector<std::uint8_t> data(bytes + r.at, bytes + r.at + length);
        r.at += padded;
        // Unknown keys are skipped, and a repeated key replaces the earlier value.
        if (key == code("kind"))
            list.kind = le32(data);
        else if (key == code("name"))
            list.name = counted(data);
        else if (key == code("catg"))
            list.category = counted(data);
        else if (key == code("vers"))
            list.version = le32(data);
        else if (key == code("wx86"))
            list.entryName = zero_terminated(data);
        else if (key == code("mode"))
            list.modes = data;
        else if (key == code("fici"))
            list.filterCaseInfo = data;
    }
    return true;
}

// Unloading invalidates entry_, which points into the library, so it must not be called after this
// object is gone.
PluginLibrary::~PluginLibrary() {
    if (handle_)
        dlclose(handle_);
}

bool PluginLibrary::Open(const std::string &path, std::string &error) {
    if (path.empty() || path[0] != '/') {
        error = path + ": a filter library is loaded by absolute path only";
        return false;
    }
    // RTLD_NOW makes unresolved symbols fail here instead of during a later call. If a later step
    // fails, handle_ stays set and the destructor closes it.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char *why = dlerror();
        error = why ? why : (path + ": cannot be loaded");
        return false;
    }
    auto list = reinterpret_cast<PropertyListProc>(dlsym(handle_, PI_PROPERTY_LIST_FUNCTION));
    if (!list) {
        error = path + ": no property list (" PI_PROPERTY_LIST_FUNCTION " is missing)";
        return false;
    }
    std::uint32_t size = 0;
    const std::uint8_t *bytes = list(&size);
    std::string why;
    if (!ParsePropertyList(bytes, size, properties_, why)) {
        error = path + ": " + why;
        return false;
    }
    if (properties_.kind != kKindFilter) {
        error = path + ": not a filter (kind '" + CodeText(properties_.kind) + "', a filter is '8BFM')";
        return false;
    }
    if (properties_.entryName.empty()) {
        error = path + ": the property list names no entry (no 'wx86' property)";
        return false;
    }
    entry_ = reinterpret_cast<FilterEntryProc>(dlsym(handle_, properties_.entryName.c_str()));
    if (!entry_) {
        error = path + ": no entry " + properties_.entryName;
        return false;
    }
    return true;
}

} // namespace host
