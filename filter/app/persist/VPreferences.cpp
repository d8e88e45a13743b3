// The preferences section: finding, adding and removing keyed entries in a
// chain of blocks, and loading and saving the section's blocks.
#include "app/persist/VPreferences.h"

#include "app/persist/LittleEndianBytes.h"
#include "app/persist/VPreferencesFile.h"
#include "framework/FailureCodes.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A block's header: byte 0 is the index of the chain's next block, bytes 1 and 2 count the bytes
// its entries take, byte 3 tells whether byte 0 is meant, and the section name follows from byte
// 4.
constexpr std::size_t kNextOffset = 0;
constexpr std::size_t kUsedOffset = 1;
constexpr std::size_t kContinuedOffset = 3;
constexpr std::size_t kNameOffset = 4;

// A null text becomes an empty string, so the names can always be joined and compared.
std::string Cut(const char* text, std::size_t maximum) {
    std::string s(text ? text : "");
    if (s.size() > maximum) s.resize(maximum);
    return s;
}

} // namespace

VPreferences::VPreferences(const char* family, const char* product, const char* section)
    : fFamily(Cut(family, 255)),
      fProduct(Cut(product, 255)),
      fSection(Cut(section, kNameField - 1)) {
    try {
        fImage.reserve(kBlockSize);
    } catch (const std::bad_alloc&) {
        ThrowFailure(kFailNil);
    }
    // Load needs the names set above. A section not found gets one empty block, because FindKey
    // and AddEntry start at block 0 without asking whether it exists.
    Load();
    if (fImage.empty()) NewSection();
}

VPreferences::~VPreferences() {
    // A failure here goes unreported; a caller that wants the reason calls Store first.
    if (!fDone) Save();
}

std::string VPreferences::Store() {
    // Set before the save, so the destructor does not try again even when this save fails, and
    // changes made after Store are not written by it.
    fDone = true;
    return Save();
}

std::string VPreferences::FileName() const {
    // Family "Quintara 3D" and product "EmberlineFilter" give "Quintara 3D EmberlineFilter
    // Preferences".
    return fFamily + " " + fProduct + " Preferences";
}

bool VPreferences::IsSectionName(const std::uint8_t* name) const {
    // The comparison takes in the closing NUL, so a section "Set" does not match a block of
    // "Settings". The constructor's cut leaves room for that NUL in the name field.
    return std::memcmp(name, fSection.c_str(), fSection.size() + 1) == 0;
}

// An entry is a 16-bit length, the key, its NUL and the data; the length leaves out its own two
// bytes. Key "App" with 4 data bytes has length 3 + 1 + 4 = 8 and takes 10 bytes. A zero length,
// or one running past the block, ends the entries.
bool VPreferences::EntryAt(std::size_t block, std::size_t at, Entry& entry) const {
    const std::size_t end = block + kBlockSize;
    if (at + 2 > end) return false;
    const std::uint16_t length = LoadU16(&fImage[at]);
    if (length == 0 || at + 2 + length > end) return false;
    const auto* key = reinterpret_cast<const char*>(&fImage[at + 2]);
    const std::size_t keyLength = strnlen(key, length);
    if (keyLength == length) // no NUL inside the entry
        return false;
    entry = {at, length, keyLength};
    return true;
}

std::size_t VPreferences::EntriesEnd(std::size_t block) const {
    std::size_t at = block + kHeaderSize;
    Entry e;
    while (EntryAt(block, at, e)) at += 2 + e.length;
    return at;
}

// Indices count the section's own blocks, not those of the file. A link must point forward, so a
// damaged chain cannot loop: block 2 naming block 1 or itself ends the chain.
long VPreferences::NextBlock(std::uint32_t index) const {
    const std::uint8_t* b = &fImage[std::size_t(index) * kBlockSize];
    const std::uint32_t next = b[kNextOffset];
    if (b[kContinuedOffset] == 0 || next <= index || next >= BlockCount()) return -1;
    return next;
}

std::uint32_t VPreferences::FreeRoom(std::uint32_t index) const {
    const std::size_t block = std::size_t(index) * kBlockSize;
    const std::uint32_t used = LoadU16(&fImage[block + kUsedOffset]);
    // Without this test a damaged count above the room would wrap round in the subtraction below
    // and look like a huge free space.
    if (used > kEntryRoom) return 0;
    // A damaged count may claim less than the entries hold.
    const auto tail = static_cast<std::uint32_t>(block + kBlockSize - EntriesEnd(block));
    return std::min(kEntryRoom - used, tail);
}

bool VPreferences::FindKey(const char* key, Entry& entry) const {
    for (long index = 0; index >= 0; index = NextBlock(static_cast<std::uint32_t>(index))) {
        const std::size_t block = std::size_t(index) * kBlockSize;
        std::size_t at = block + kHeaderSize;
        Entry e;
        while (EntryAt(block, at, e)) {
            // EntryAt has already found a NUL inside the entry, so the comparison stays within it.
            if (std::strcmp(reinterpret_cast<const char*>(&fImage[at + 2]), key) == 0) {
                entry = e;
                return true;
            }
            at += 2 + e.length;
        }
    }
    return false;
}

std::uint32_t VPreferences::AppendBlock() {
    try {
        // The zero fill gives the new block no link, a used count of 0, a NUL after the name and a
        // zero length where its first entry will go.
        fImage.resize(fImage.size() + kBlockSize, 0);
    } catch (const std::bad_alloc&) {
        ThrowFailure(kFailNil);
    }
    const std::uint32_t index = BlockCount() - 1;
    std::memcpy(&fImage[std::size_t(index) * kBlockSize + kNameOffset], fSection.c_str(),
                fSection.size());
    return index;
}

// Does not look for an existing entry with the same key; SetValue removes that first.
bool VPreferences::AddEntry(const char* key, const void* data, std::uint32_t length) {
    const std::size_t keyLength = std::strlen(key);
    // The 3 is the two length bytes and the key's NUL. An entry is not split, so one larger than a
    // block's room is refused.
    const std::size_t needed = keyLength + 3 + std::size_t(length);
    if (needed > kEntryRoom) return false;
    const auto n = static_cast<std::uint32_t>(needed);

    std::uint32_t index = 0;
    // Takes the first block of the chain with enough room, or stops at the last one, which then
    // gets the link to a new block.
    for (long next; FreeRoom(index) < n && (next = NextBlock(index)) >= 0;)
        index = static_cast<std::uint32_t>(next);
    if (FreeRoom(index) < n) {
        if (BlockCount() >= kMaxBlocks) return false;
        const std::uint32_t added = AppendBlock();
        // Taken only after AppendBlock, whose resize may move the image and leave earlier pointers
        // dangling.
        std::uint8_t* full = &fImage[std::size_t(index) * kBlockSize];
        full[kNextOffset] = static_cast<std::uint8_t>(added);
        full[kContinuedOffset] = 1;
        index = added;
    }

    const std::size_t block = std::size_t(index) * kBlockSize;
    StoreU16(&fImage[block + kUsedOffset],
             static_cast<std::uint16_t>(LoadU16(&fImage[block + kUsedOffset]) + n));
    const std::size_t at = EntriesEnd(block);
    StoreU16(&fImage[at], static_cast<std::uint16_t>(keyLength + 1 + length));
    std::memcpy(&fImage[at + 2], key, keyLength + 1);
    if (length) std::memcpy(&fImage[at + 3 + keyLength], data, length);
    // Whatever a damaged block held after its last sound entry is not an entry.
    if (at + n + 2 <= block + kBlockSize) StoreU16(&fImage[at + n], 0);
    return true;
}

void VPreferences::RemoveEntry(const Entry& entry) {
    // Blocks start at multiples of the block size in the image, so the remainder is the entry's
    // offset within its block.
    const std::size_t block = entry.at - (entry.at % kBlockSize);
    const std::size_t size = 2 + std::size_t(entry.length);
    const std::size_t blockEnd = block + kBlockSize;
    // Closes the gap within this block only; later entries move down, so an Entry found earlier in
    // it may no longer be right. The freed bytes are zeroed to end the entries, and a block left
    // empty stays in the chain.
    std::memmove(&fImage[entry.at], &fImage[entry.at + size], blockEnd - entry.at - size);
    std::memset(&fImage[blockEnd - size], 0, size);
    const std::uint16_t used = LoadU16(&fImage[block + kUsedOffset]);
    StoreU16(&fImage[block + kUsedOffset],
             static_cast<std::uint16_t>(used > size ? used - size : 0));
}

std::uint32_t VPreferences::GetValue(const char* key, void* destination,
                                     std::uint32_t maximum) const {
    Entry e;
    if (!key || !FindKey(key, e)) return 0;
    const std::uint32_t valueLength = e.length - static_cast<std::uint32_t>(e.keyLength) - 1;
    // A longer record is cut to the maximum; a shorter or absent one leaves the rest of the
    // destination as it was, so callers can put defaults there first. The result is the number of
    // bytes copied, not the stored length.
    const std::uint32_t count = std::min(valueLength, maximum);
    if (count) std::memcpy(destination, &fImage[e.at + 3 + e.keyLength], count);
    return count;
}

bool VPreferences::SetValue(const char* key, const void* data, std::uint32_t length) {
    if (!key || std::strlen(key) + 3 + std::size_t(length) > kEntryRoom) return false;
    Entry e;
    if (FindKey(key, e)) {
        // Keep the old record when the new one finds no room.
        const std::vector<std::uint8_t> before = fImage;
        // The old entry goes first so that its room can serve the new one, which may still land in
        // another block.
        RemoveEntry(e);
        if (!AddEntry(key, data, length)) {
            fImage = before;
            return false;
        }
        return true;
    }
    return AddEntry(key, data, length);
}

std::uint32_t VPreferences::GetByte(const char* key, std::uint8_t* value) const {
    return GetValue(key, value, 1);
}

bool VPreferences::SetByte(const char* key, const std::uint8_t* value) {
    return SetValue(key, value, 1);
}

std::uint32_t VPreferences::GetLong(const char* key, std::int32_t* value) const {
    std::uint8_t bytes[4];
    // The caller's value is the default: bytes the record lacks keep it. A one-byte record 7 over
    // a default of 256 gives 263.
    StoreU32(bytes, static_cast<std::uint32_t>(*value));
    const std::uint32_t count = GetValue(key, bytes, 4);
    *value = static_cast<std::int32_t>(LoadU32(bytes));
    return count;
}

bool VPreferences::SetLong(const char* key, const std::int32_t* value) {
    std::uint8_t bytes[4];
    StoreU32(bytes, static_cast<std::uint32_t>(*value));
    return SetValue(key, bytes, 4);
}

std::uint32_t VPreferences::Get8Bytes(const char* key, void* value) const {
    // The bytes are copied as they lie in memory, without the byte order conversion GetLong makes.
    return GetValue(key, value, 8);
}

bool VPreferences::Set8Bytes(const char* key, const void* value) {
    return SetValue(key, value, 8);
}

std::uint32_t VPreferences::GetBytes(const char* key, void* destination,
                                     std::uint32_t count) const {
    return GetValue(key, destination, count);
}

bool VPreferences::SetString(const char* key, const char* text) {
    // The closing NUL is stored as part of the value.
    return SetValue(key, text, static_cast<std::uint32_t>(std::strlen(text) + 1));
}

void VPreferences::Load() {
    VPreferencesFile file(FileName().c_str(), VPreferencesFile::Access::kRead);
    std::uint32_t block = 0;
    std::uint8_t name[kNameField];
    // Only the name is read at each step, and the whole block when it matches. The section's
    // blocks are gathered in file order, so those at file places 1 and 3 become indices 0 and 1,
    // which the chain's links refer to.
    while (BlockCount() < kMaxBlocks && file.Seek(block + kNameOffset) &&
           file.Read(kNameField, name)) {
        if (IsSectionName(name)) {
            std::uint8_t bytes[kBlockSize];
            if (!file.Seek(block) || !file.Read(kBlockSize, bytes))
                break; // a block cut short by the end of the file is not the section's
            try {
                fImage.insert(fImage.end(), bytes, bytes + kBlockSize);
            } catch (const std::bad_alloc&) {
                ThrowFailure(kFailNil);
            }
        }
        block += kBlockSize;
    }
}

void VPreferences::NewSection() {
    AppendBlock();
}

std::string VPreferences::Save() const {
    // The whole file as it is: the other sections' blocks go back unchanged.
    std::vector<std::uint8_t> file;
    {
        VPreferencesFile old(FileName().c_str(), VPreferencesFile::Access::kRead);
        std::uint32_t size = 0;
        // A missing file counts as empty, but one that exists and cannot be read stops the save,
        // since replacing it would lose the other sections.
        if (!old.IsMissing() && (!old.IsOpen() || !old.Size(size)))
            return old.Failure().empty() ? "it cannot be read" : old.Failure();
        try {
            file.resize(size);
        } catch (const std::bad_alloc&) {
            return "Cannot allocate memory"; // the file stays as it was
        }
        if (size != 0 && !old.Read(size, file.data())) return "it cannot be read";
    }
    // The section's blocks in the places it holds, in file order.
    std::size_t written = 0;
    // Keeping the file order matters: the links are indices in that order, and the next Load
    // numbers the blocks the same way.
    for (std::size_t block = 0; written < fImage.size() && block + kBlockSize <= file.size();
         block += kBlockSize) {
        if (!IsSectionName(&file[block + kNameOffset])) continue;
        std::memcpy(&file[block], &fImage[written], kBlockSize);
        written += kBlockSize;
    }
    // New blocks start on a block boundary even after a cut-short tail.
    if (written < fImage.size()) {
        try {
            // Rounds up to whole blocks: two blocks and 5 bytes become three. Load steps by whole
            // blocks and would not find a block starting elsewhere.
            file.resize((file.size() + kBlockSize - 1) / kBlockSize * kBlockSize, 0);
            file.insert(file.end(), fImage.begin() + static_cast<std::ptrdiff_t>(written),
                        fImage.end());
        } catch (const std::bad_alloc&) {
            return "Cannot allocate memory"; // the file stays as it was
        }
    }
    VPreferencesFile replacement(FileName().c_str(), VPreferencesFile::Access::kReplace);
    // An empty string means success; otherwise the answer is the reason in words.
    if (replacement.Write(static_cast<std::uint32_t>(file.size()), file.data()) &&
        replacement.Commit())
        return {};
    return replacement.Failure().empty() ? "it could not be written" : replacement.Failure();
}
