// Binary file primitives over memory storage: little-endian values,
// strings bounded by the caller's buffer, and writing into growable
// storage.
#include "q3_test_support.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using FilesTest = Q3Test;

// Shifts put the low byte first whatever the host's order: 0xCAFE becomes FE CA 00 00.
void Put32(std::vector<unsigned char> &bytes, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(v >> (8 * i)));
}

// Writes the characters, a terminator and zeros up to a multiple of 4. Padding is counted from the
// start of the buffer, so the string should begin on a 4-byte boundary: "colour" takes 6 + 1 bytes
// and one of padding.
void PutString(std::vector<unsigned char> &bytes, const std::string &s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    bytes.push_back(0);
    while (bytes.size() % 4)
        bytes.push_back(0);
}

// Returns a file already open for reading, which the caller must dispose of.
TQ3FileObject OpenOver(const std::vector<unsigned char> &bytes) {
    TQ3StorageObject storage = Q3MemoryStorage_New(bytes.data(), TQ3Uns32(bytes.size()));
    TQ3FileObject file = Q3File_New();
    Q3File_SetStorage(file, storage);
    // The file keeps its own reference to the storage, so the one from creation is given up here.
    Q3Object_Dispose(storage);
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one.
    EXPECT_EQ(Q3File_OpenRead(file, nullptr), kQ3Success);
    return file;
}

TEST_F(FilesTest, ValuesAreReadInOrderAsLittleEndian) {
    std::vector<unsigned char> bytes;
    Put32(bytes, 2);                    // Uns32
    PutString(bytes, "colour");         // String
    Put32(bytes, uint32_t(-5));         // Int32
    float f = 0.75f;
    uint32_t fbits;
    // Copying the bits gives the exact stored pattern, where a cast would convert the number.
    std::memcpy(&fbits, &f, 4);
    Put32(bytes, fbits);                // Float32
    double d = -2.5;
    uint64_t dbits;
    std::memcpy(&dbits, &d, 8);
    // The low half goes first, so the eight bytes together are little-endian too.
    Put32(bytes, uint32_t(dbits));
    Put32(bytes, uint32_t(dbits >> 32)); // Float64
    bytes.push_back(0x34);
    bytes.push_back(0x12);               // Uns16
    bytes.push_back(0x7E);               // Uns8
    Q3Hold file(OpenOver(bytes));

    TQ3Uns32 u32 = 0;
    TQ3Int32 i32 = 0;
    TQ3Float32 f32 = 0;
    TQ3Float64 f64 = 0;
    TQ3Uns16 u16 = 0;
    TQ3Uns8 u8 = 0;
    char text[kQ3StringMaximumLength];
    // Length goes in as the buffer's capacity and comes back as the character count without the
    // terminator, 6 here.
    TQ3Uns32 length = sizeof text;
    ASSERT_EQ(Q3Uns32_Read(&u32, file), kQ3Success);
    ASSERT_EQ(Q3String_Read(text, &length, file), kQ3Success);
    ASSERT_EQ(Q3Int32_Read(&i32, file), kQ3Success);
    ASSERT_EQ(Q3Float32_Read(&f32, file), kQ3Success);
    ASSERT_EQ(Q3Float64_Read(&f64, file), kQ3Success);
    ASSERT_EQ(Q3Uns16_Read(&u16, file), kQ3Success);
    ASSERT_EQ(Q3Uns8_Read(&u8, file), kQ3Success);
    EXPECT_EQ(u32, 2u);
    EXPECT_STREQ(text, "colour");
    EXPECT_EQ(length, 6u);
    EXPECT_EQ(i32, -5);
    EXPECT_EQ(f32, 0.75f);
    EXPECT_EQ(f64, -2.5);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(u8, 0x7E);
    // All 31 bytes have been used: 4 + 8 + 4 + 4 + 8 + 2 + 1.
    EXPECT_EQ(Q3File_IsEndOfData(file), kQ3True);
    u32 = 99;
    EXPECT_EQ(Q3Uns32_Read(&u32, file), kQ3Failure);
    EXPECT_EQ(u32, 99u) << "a failed read leaves the value alone";
    Q3Error_Get(nullptr);
}

TEST_F(FilesTest, StringsAreCutToTheCallersBufferAndConsumedWhole) {
    std::vector<unsigned char> bytes;
    PutString(bytes, std::string(2000, 'x'));
    Put32(bytes, 0xCAFE);
    Q3Hold file(OpenOver(bytes));
    char small[16];
    // With every byte preset to '#', a string that ends after 15 characters must have had its
    // terminator written by the read.
    std::memset(small, '#', sizeof small);
    TQ3Uns32 length = sizeof small;
    ASSERT_EQ(Q3String_Read(small, &length, file), kQ3Success);
    EXPECT_EQ(length, 15u);
    EXPECT_EQ(std::string(small), std::string(15, 'x'));
    // The string fills 2000 + 1 bytes, padded to 2004, and the read must skip all of it although
    // only 15 characters were kept.
    TQ3Uns32 next = 0;
    ASSERT_EQ(Q3Uns32_Read(&next, file), kQ3Success);
    EXPECT_EQ(next, 0xCAFEu) << "the next value follows the whole string";
}

TEST_F(FilesTest, StringObjectsAreReadBackAsNewObjects) {
    std::vector<unsigned char> bytes;
    // An object is stored as its type word followed by its data.
    Put32(bytes, uint32_t(kQ3StringTypeCString));
    PutString(bytes, "handle 2");
    Put32(bytes, uint32_t(kQ3GeometryTypeBox));
    Q3Hold file(OpenOver(bytes));
    Q3Hold text(Q3File_ReadObject(file));
    ASSERT_NE(text.object, nullptr);
    char *copy = nullptr;
    Q3CString_GetString(text, &copy);
    EXPECT_STREQ(copy, "handle 2");
    // The string handed out is a copy for the caller, who frees it this way.
    Q3CString_EmptyData(&copy);
    EXPECT_EQ(Q3File_ReadObject(file), nullptr) << "no other kind is stored";
    TQ3Uns32 type = 0;
    // Reading the type word again shows that the refusal put the position back before it.
    ASSERT_EQ(Q3Uns32_Read(&type, file), kQ3Success) << "the refused object was not consumed";
    EXPECT_EQ(type, uint32_t(kQ3GeometryTypeBox));
    Q3Error_Get(nullptr);
}

TEST_F(FilesTest, WritingGrowsOwnedStorageAndStopsAtTheEndOfACallersBuffer) {
    // Null and zero give a storage with no buffer of its own yet, so every byte written has to
    // make it grow.
    TQ3StorageObject storage = Q3MemoryStorage_New(nullptr, 0);
    Q3Hold file(Q3File_New());
    ASSERT_EQ(Q3File_SetStorage(file, storage), kQ3Success);
    EXPECT_EQ(Q3Int32_Write(1, file), kQ3Failure) << "not open";
    ASSERT_EQ(Q3File_OpenWrite(file, kQ3FileModeNormal), kQ3Success);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(Q3Int32_Write(-i, file), kQ3Success);
    Q3File_Close(file);
    unsigned char *buffer = nullptr;
    TQ3Uns32 valid = 0;
    Q3MemoryStorage_GetBuffer(storage, &buffer, &valid, nullptr);
    ASSERT_EQ(valid, 400u);
    EXPECT_EQ(buffer[4 * 99 + 0], 0x9D); // -99 = 0xFFFFFF9D, low byte first
    EXPECT_EQ(buffer[4 * 99 + 3], 0xFF);
    // This reference was kept until now because the buffer is read through it after the file is
    // closed.
    Q3Object_Dispose(storage);

    unsigned char fixed[6] = {};
    // Nothing is valid yet and the capacity is 6 bytes: one 4-byte value fits, and the 2 bytes
    // left cannot take a second.
    TQ3StorageObject bounded = Q3MemoryStorage_NewBuffer(fixed, 0, sizeof fixed);
    Q3Hold out(Q3File_New());
    Q3File_SetStorage(out, bounded);
    Q3Object_Dispose(bounded);
    Q3File_OpenWrite(out, kQ3FileModeNormal);
    EXPECT_EQ(Q3Int32_Write(0x01020304, out), kQ3Success);
    EXPECT_EQ(Q3Int32_Write(5, out), kQ3Failure) << "no room for a second value";
    EXPECT_EQ(fixed[0], 0x04);
    Q3Error_Get(nullptr);
}

} // namespace
