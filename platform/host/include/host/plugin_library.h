// A filter library as the host finds it: loaded by absolute path, its
// property list read and checked, its entry looked up by the name the list
// gives.
#pragma once

#include "host/filter_record.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// What the host reads of a property list.
struct PropertyList {
    std::uint32_t kind = 0;
    std::string name;
    std::string category;
    std::uint32_t version = 0;
    std::string entryName;
    std::vector<std::uint8_t> modes;          // the supported-modes bits, high bit first
    std::vector<std::uint8_t> filterCaseInfo; // 4 bytes a case, cases 1 to 7
    bool SupportsMode(int imageMode) const;   // no mode list, or the mode's bit is set
    bool SupportsCase(int filterCase) const;  // no case list, or the case's input is handled
};

// The four-character code as text ('8BFM').
std::string CodeText(std::uint32_t code);
constexpr std::uint32_t kKindFilter = 0x3842464D; // '8BFM'

// False with a message when the bytes are not a well-formed property list.
bool ParsePropertyList(const std::uint8_t *bytes, std::size_t size, PropertyList &list, std::string &error);

class PluginLibrary {
public:
    PluginLibrary() = default;
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary &) = delete;
    PluginLibrary &operator=(const PluginLibrary &) = delete;

    // Loads an absolute path (a relative one is refused), reads the property
    // list, checks it is a filter's and finds the entry. False with a message
    // naming the library and what is missing.
    bool Open(const std::string &absolutePath, std::string &error);

    const PropertyList &Properties() const { return properties_; }
    FilterEntryProc Entry() const { return entry_; }

private:
    void *handle_ = nullptr;
    PropertyList properties_;
    FilterEntryProc entry_ = nullptr;
};

} // namespace host
