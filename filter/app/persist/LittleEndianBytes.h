// Little-endian reading and writing of the numbers in the preferences file's
// blocks and the workspace records, byte by byte, so that the stored layout
// does not depend on the host's byte order or on how C++ lays out a struct.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

inline std::uint16_t LoadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t LoadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void StoreU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void StoreU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Writes a record field by field from its start.
class ByteWriter {
public:
    explicit ByteWriter(std::uint8_t* bytes) : fBytes(bytes) {}

    void U8(std::uint8_t v) { fBytes[fAt++] = v; }
    void U16(std::uint16_t v) {
        StoreU16(fBytes + fAt, v);
        fAt += 2;
    }
    void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
    void U32(std::uint32_t v) {
        StoreU32(fBytes + fAt, v);
        fAt += 4;
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void Float(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
    void Zeros(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) U8(0);
    }
    std::size_t Offset() const { return fAt; }

private:
    std::uint8_t* fBytes;
    std::size_t fAt = 0;
};

// Reads a record field by field from its start.
class ByteReader {
public:
    explicit ByteReader(const std::uint8_t* bytes) : fBytes(bytes) {}

    std::uint8_t U8() { return fBytes[fAt++]; }
    std::uint16_t U16() {
        const std::uint16_t v = LoadU16(fBytes + fAt);
        fAt += 2;
        return v;
    }
    std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
    std::uint32_t U32() {
        const std::uint32_t v = LoadU32(fBytes + fAt);
        fAt += 4;
        return v;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    float Float() { return std::bit_cast<float>(U32()); }
    void Skip(std::size_t count) { fAt += count; }
    std::size_t Offset() const { return fAt; }

private:
    const std::uint8_t* fBytes;
    std::size_t fAt = 0;
};
