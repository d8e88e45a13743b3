// Binary file primitives over memory storage: little-endian numbers and
// NUL-terminated strings padded to 4 bytes. Enough for custom elements'
// read and write methods; there is no scene file format here.
#include "q3_storage.h"

#include <cstring>
#include <type_traits>

namespace {

// Reads and writes binary values at a moving byte position inside a memory storage object. Storage
// is attached while the file is closed; opening for read or write then sets the state and puts the
// position back to zero. Numbers are read through one template that takes bytes from the buffer
// and assembles them, while strings are found by scanning the buffer directly. Reads need the
// Reading state and writes the Writing state, and a failed operation leaves the position where it
// was.
enum class Q3FileState { Closed, Reading, Writing };

// The file holds its own reference to the storage and drops it on destruction. The position counts
// bytes from the start of the storage buffer; Close leaves it alone and both open calls reset it.
struct Q3File : OpaqueTQ3Object {
    TQ3StorageObject storage = nullptr;
    Q3FileState state = Q3FileState::Closed;
    TQ3Uns32 position = 0;
    ~Q3File() override { q3_release(storage); }
};

Q3File *fl_get(TQ3FileObject file) { return q3_as<Q3File>(file, kQ3SharedTypeFile); }

// n bytes at the read position, or null (nothing consumed) past the end.
const unsigned char *fl_take(TQ3FileObject file, TQ3Uns32 n) {
    Q3File *f = fl_get(file);
    if (!f)
        return nullptr;
    if (f->state != Q3FileState::Reading) {
        q3_post(kQ3ErrorFileNotOpen);
        return nullptr;
    }
    Q3MemoryStorage *s = q3_storage(f->storage);
    // The sum is taken in 64 bits so that a large n cannot wrap round and pass the test. With
    // position 6 and validSize 8, two bytes are granted and four are refused.
    if (!s || uint64_t(f->position) + n > s->validSize) {
        q3_post(kQ3ErrorEndOfFile);
        return nullptr;
    }
    // The result points into the storage's own buffer rather than at a copy, so it must be used
    // before the buffer can change.
    const unsigned char *p = s->buffer + f->position;
    f->position += n;
    return p;
}

// Serves integer and floating-point types of 1, 2, 4 or 8 bytes. A failed read leaves *out
// untouched.
template <class T> TQ3Status fl_read(T *out, TQ3FileObject file) {
    if (!out) {
        q3_post(kQ3ErrorNULLParameter);
        return kQ3Failure;
    }
    const unsigned char *p = fl_take(file, sizeof(T));
    if (!p)
        return kQ3Failure;
    uint64_t bits = 0;
    // The first byte is the least significant whatever the host's byte order: bytes 34 12 (hex)
    // become 0x1234 for a 16-bit T.
    for (size_t i = 0; i < sizeof(T); ++i)
        bits |= uint64_t(p[i]) << (8 * i);
    if constexpr (sizeof(T) == 8) {
        std::memcpy(out, &bits, 8);
    } else {
        // Narrowing to an unsigned integer of T's width keeps the memcpy right on big-endian
        // hosts, where the low bytes of bits are not at its start. The memcpy moves a float's bit
        // pattern without converting its value.
        auto narrow = static_cast<std::conditional_t<sizeof(T) == 4, uint32_t, std::conditional_t<sizeof(T) == 2, uint16_t, uint8_t>>>(bits);
        std::memcpy(out, &narrow, sizeof(T));
    }
    return kQ3Success;
}

} // namespace

extern "C" {

TQ3FileObject Q3File_New(void) { return q3_make<Q3File>(kQ3SharedTypeFile); }

TQ3Status Q3File_SetStorage(TQ3FileObject theFile, TQ3StorageObject storage) {
    Q3File *f = fl_get(theFile);
    // A null storage is accepted and detaches the current one.
    if (!f || (storage && !q3_storage(storage)))
        return kQ3Failure;
    // The position belongs to the current storage, so it cannot be exchanged while the file is
    // open.
    if (f->state != Q3FileState::Closed) {
        q3_post(kQ3ErrorAccessRestricted);
        return kQ3Failure;
    }
    q3_assign(f->storage, storage);
    return kQ3Success;
}

// The caller gets a reference of its own to release; the file keeps the one it holds.
TQ3Status Q3File_GetStorage(TQ3FileObject theFile, TQ3StorageObject *storage) {
    Q3File *f = fl_get(theFile);
    if (!f || !q3_nonnull(storage))
        return kQ3Failure;
    *storage = q3_ref(f->storage);
    return kQ3Success;
}

TQ3Status Q3File_OpenRead(TQ3FileObject theFile, TQ3FileMode *mode) {
    Q3File *f = fl_get(theFile);
    if (!f)
        return kQ3Failure;
    if (!f->storage || f->state != Q3FileState::Closed) {
        // A missing storage is reported as a bad parameter, an already open file as restricted
        // access.
        q3_post(f->storage ? kQ3ErrorAccessRestricted : kQ3ErrorInvalidParameter);
        return kQ3Failure;
    }
    f->state = Q3FileState::Reading;
    f->position = 0;
    if (mode)
        *mode = kQ3FileModeNormal;
    return kQ3Success;
}

// The mode argument is ignored; it is unnamed because nothing reads it.
TQ3Status Q3File_OpenWrite(TQ3FileObject theFile, TQ3FileMode) {
    Q3File *f = fl_get(theFile);
    if (!f)
        return kQ3Failure;
    if (!f->storage || f->state != Q3FileState::Closed) {
        q3_post(f->storage ? kQ3ErrorAccessRestricted : kQ3ErrorInvalidParameter);
        return kQ3Failure;
    }
    f->state = Q3FileState::Writing;
    f->position = 0;
    // The old contents stop counting as valid data, so a shorter rewrite does not leave their tail
    // readable.
    q3_storage(f->storage)->validSize = 0;
    return kQ3Success;
}

// The storage stays attached, so the file can be opened again, for instance to read back what was
// just written.
TQ3Status Q3File_Close(TQ3FileObject theFile) {
    Q3File *f = fl_get(theFile);
    if (!f)
        return kQ3Failure;
    if (f->state == Q3FileState::Closed) {
        q3_post(kQ3ErrorFileNotOpen);
        return kQ3Failure;
    }
    f->state = Q3FileState::Closed;
    return kQ3Success;
}

// A bad handle or a file not open for reading also counts as at the end, so a loop that reads
// until the end stops.
TQ3Boolean Q3File_IsEndOfData(TQ3FileObject theFile) {
    Q3File *f = fl_get(theFile);
    if (!f || f->state != Q3FileState::Reading)
        return kQ3True;
    Q3MemoryStorage *s = q3_storage(f->storage);
    return !s || f->position >= s->validSize ? kQ3True : kQ3False;
}

TQ3Status Q3Uns8_Read(TQ3Uns8 *data, TQ3FileObject theFile) { return fl_read(data, theFile); }
TQ3Status Q3Uns16_Read(TQ3Uns16 *data, TQ3FileObject theFile) { return fl_read(data, theFile); }
TQ3Status Q3Uns32_Read(TQ3Uns32 *data, TQ3FileObject theFile) { return fl_read(data, theFile); }
TQ3Status Q3Int32_Read(TQ3Int32 *data, TQ3FileObject theFile) { return fl_read(data, theFile); }
TQ3Status Q3Float32_Read(TQ3Float32 *data, TQ3FileObject theFile) { return fl_read(data, theFile); }
TQ3Status Q3Float64_Read(TQ3Float64 *data, TQ3FileObject theFile) { return fl_read(data, theFile); }

// On entry *length is the size of data including the terminator, with 0 standing for
// kQ3StringMaximumLength; on success it becomes the number of characters stored, without the
// terminator.
TQ3Status Q3String_Read(char *data, TQ3Uns32 *length, TQ3FileObject theFile) {
    Q3File *f = fl_get(theFile);
    if (!f)
        return kQ3Failure;
    if (!data || !length) {
        q3_post(kQ3ErrorNULLParameter);
        return kQ3Failure;
    }
    if (f->state != Q3FileState::Reading) {
        q3_post(kQ3ErrorFileNotOpen);
        return kQ3Failure;
    }
    const TQ3Uns32 capacity = *length ? *length : kQ3StringMaximumLength;
    Q3MemoryStorage *s = q3_storage(f->storage);
    const unsigned char *start = s->buffer + f->position;
    const TQ3Uns32 available = s->validSize - f->position;
    // The search stops at the end of the valid data, so an unterminated string fails instead of
    // running on.
    const void *nul = available ? std::memchr(start, 0, available) : nullptr;
    if (!nul) {
        q3_post(kQ3ErrorEndOfFile);
        return kQ3Failure;
    }
    const TQ3Uns32 textLength = TQ3Uns32(static_cast<const unsigned char *>(nul) - start);
    // Rounds text plus terminator up to a multiple of 4: 3 characters take 4 bytes, 4 or 5
    // characters take 8.
    TQ3Uns32 padded = (textLength + 1 + 3) & ~3u;
    if (padded > available)
        padded = available; // a final string need not be padded
    // Text that is too long is cut to leave room for the terminator: with a capacity of 4, "hello"
    // is stored as "hel".
    const TQ3Uns32 kept = textLength < capacity - 1 ? textLength : capacity - 1;
    std::memcpy(data, start, kept);
    data[kept] = '\0';
    *length = kept;
    // Skips the whole padded string even if the text was cut, so the next read starts on the next
    // item.
    f->position += padded;
    return kQ3Success;
}

// Reads a type word followed by its contents; C strings are the one type supported. On a failed
// read the position goes back to the type word, so the caller can try to read the same bytes
// another way.
TQ3Object Q3File_ReadObject(TQ3FileObject theFile) {
    Q3File *f = fl_get(theFile);
    if (!f)
        return nullptr;
    const TQ3Uns32 start = f->position;
    TQ3Uns32 type = 0;
    if (Q3Uns32_Read(&type, theFile) != kQ3Success)
        return nullptr;
    if (type != TQ3Uns32(kQ3StringTypeCString)) {
        f->position = start;
        q3_post(kQ3ErrorUnsupportedFunctionality);
        return nullptr;
    }
    char text[kQ3StringMaximumLength];
    TQ3Uns32 length = sizeof text;
    if (Q3String_Read(text, &length, theFile) != kQ3Success) {
        f->position = start;
        return nullptr;
    }
    return Q3CString_New(text);
}

TQ3Status Q3Int32_Write(TQ3Int32 data, TQ3FileObject theFile) {
    Q3File *f = fl_get(theFile);
    if (!f)
        return kQ3Failure;
    if (f->state != Q3FileState::Writing) {
        q3_post(kQ3ErrorFileNotOpen);
        return kQ3Failure;
    }
    const uint32_t bits = uint32_t(data);
    // Least significant byte first, matching fl_read: 0x01020304 is stored as 04 03 02 01.
    const unsigned char bytes[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
    if (!q3_storage_write(q3_storage(f->storage), f->position, bytes, 4)) {
        q3_post(kQ3ErrorEndOfFile);
        return kQ3Failure;
    }
    f->position += 4;
    return kQ3Success;
}

} // extern "C"
