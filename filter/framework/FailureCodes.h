// Failure codes of the filter and the helpers that throw them.
//
// The filter reports every failure by throwing a 32-bit signed integer by
// value; a few places catch the codes, clean up and throw the same code again,
// and the filter entry turns whatever reaches it into the host's error result.
// Four-character codes pack their characters with the first one in the most
// significant byte, which FourCharCode computes at compile time (multi-character
// literals are implementation-defined, so they are not used).
#pragma once

#include <cstdint>

// The 32-bit value of a four-character code, first character most significant.
constexpr std::int32_t FourCharCode(const char (&code)[5]) {
    return static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
        (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
        (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
        static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])));
}

// A 3D system call answered failure.
inline constexpr std::int32_t kFailQ3Status = FourCharCode("q3Fl");
// A required object, handle, pointer or allocation is null.
inline constexpr std::int32_t kFailNil = FourCharCode("nilP");
// An internal condition failed (no renderer object, no renderer to select,
// a list used against its item size).
inline constexpr std::int32_t kFailAssert = FourCharCode("asrt");
// A polygon wrapper was given more vertices than it holds.
inline constexpr std::int32_t kFailTooManyVertices = 10;

// Throws the code by value.
[[noreturn]] void ThrowFailure(std::int32_t code);

// Throws kFailNil when p is null; returns otherwise.
void FailIfNil(const void* p);

// Throws kFailAssert when the condition is false; returns otherwise.
void FailUnless(bool condition);
