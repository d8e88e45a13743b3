// VPreferences: one named section of the preferences file, held in memory as
// a chain of 512-byte blocks of keyed records, loaded when constructed and
// written back when destroyed: the file is written whole beside itself, the
// other sections' blocks as they were, and put in its own place in one step.
//
// The file is a plain sequence of 512-byte blocks shared by all sections. A
// block starts with the index of the block that continues it (counted among
// the section's blocks in file order), the bytes its entries use (u16), a
// continuation flag and the section name in 20 bytes; 488 bytes of entries
// follow. An entry is a u16 length L, the key with its NUL and the value.
// New blocks always go to the end of the section and of the file, so the
// section's order in the file stays its order in memory and the indexes stay
// valid across saves.
//
// Nothing read from the file is trusted: a continuation index is followed
// only forwards and inside the section, a bytes-used count over 488 makes a
// block full, and the walk over a block's entries stops at an entry that does
// not end inside the block. A record that cannot fit in one block is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class VPreferences {
public:
    static constexpr std::uint32_t kBlockSize = 512;
    static constexpr std::uint32_t kHeaderSize = 24;
    static constexpr std::uint32_t kEntryRoom = kBlockSize - kHeaderSize; // 488
    static constexpr std::uint32_t kNameField = 20;
    static constexpr std::uint32_t kMaxBlocks = 256; // the next index is one byte

    // Loads the section from the file "<family> <product> Preferences" in the
    // Windows folder; a section the file does not hold starts as one empty
    // block. The name is cut to 19 characters, the texts to 255.
    VPreferences(const char* family, const char* product, const char* section);
    // Writes the section back to the file (as it was when memory fails).
    virtual ~VPreferences();
    VPreferences(const VPreferences&) = delete;
    VPreferences& operator=(const VPreferences&) = delete;

    // Copies at most `maximum` value bytes of the record and answers how many
    // it copied; a missing key answers 0 and leaves the destination as it was.
    std::uint32_t GetValue(const char* key, void* destination, std::uint32_t maximum) const;
    // Replaces or adds the record. Answers false, changing nothing, when the
    // entry would not fit in one block or the section has no block left.
    bool SetValue(const char* key, const void* data, std::uint32_t length);

    // Typed records. A getter reads over the caller's value, so a missing or
    // shorter record leaves the bytes it lacks as they were; it answers the
    // bytes read.
    std::uint32_t GetByte(const char* key, std::uint8_t* value) const;
    bool SetByte(const char* key, const std::uint8_t* value);
    std::uint32_t GetLong(const char* key, std::int32_t* value) const;
    bool SetLong(const char* key, const std::int32_t* value);
    std::uint32_t Get8Bytes(const char* key, void* value) const;
    bool Set8Bytes(const char* key, const void* value);
    std::uint32_t GetBytes(const char* key, void* destination, std::uint32_t count) const;
    // Stores the text's characters with their NUL.
    bool SetString(const char* key, const char* text);

    // The section image, its blocks in file order.
    const std::vector<std::uint8_t>& Image() const { return fImage; }
    std::uint32_t BlockCount() const {
        return static_cast<std::uint32_t>(fImage.size() / kBlockSize);
    }
    // "<family> <product> Preferences".
    std::string FileName() const;

    // Writes the section back now, not when destroyed: "" when the new file
    // took the old one's place, else why not (the file left as it was).
    std::string Store();
    // The section is not written back: the file stays as it is.
    void Drop() { fDone = true; }

private:
    struct Entry {
        std::size_t at;        // offset of the length word in the image
        std::uint16_t length;  // L
        std::size_t keyLength; // characters before the key's NUL
    };

    // The entry after the one at `at` (the first when `at` is the block's
    // entry start) in the block at `block`, or false at the end of the
    // entries or at one that does not lie inside the block.
    bool EntryAt(std::size_t block, std::size_t at, Entry& entry) const;
    // Offset just past the block's last sound entry.
    std::size_t EntriesEnd(std::size_t block) const;
    // The block that continues block `index`, or -1.
    long NextBlock(std::uint32_t index) const;
    // Free room of the block for new entries.
    std::uint32_t FreeRoom(std::uint32_t index) const;

    bool FindKey(const char* key, Entry& entry) const;
    bool AddEntry(const char* key, const void* data, std::uint32_t length);
    void RemoveEntry(const Entry& entry);
    // Appends a zeroed block named for the section; answers its index.
    std::uint32_t AppendBlock();
    bool IsSectionName(const std::uint8_t* name) const;

    void Load();
    void NewSection();
    std::string Save() const;

    std::vector<std::uint8_t> fImage;
    bool fDone = false; // stored or dropped: not written back again
    std::string fFamily;
    std::string fProduct;
    std::string fSection;
};
