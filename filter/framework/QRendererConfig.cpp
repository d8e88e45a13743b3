/*
 * Works on a private copy of the renderer's block: Load fetches it, the getters test bits in the
 * flags word, and a change edits that word and sends the whole block back. IsLoaded guards each
 * access to the words, so a foreign renderer, a short block or a wrong code word leads to false
 * answers and ignored changes. Bytes other than the flags go back as they were read.
 */
#include "framework/QRendererConfig.h"

#include <cstring>

#include "framework/DRendererObject.h"
#include "framework/FailureCodes.h"
#include "framework/KernelRendererBinding.h"

namespace {

constexpr std::uint32_t kMagic = static_cast<std::uint32_t>(FourCharCode("CrVn"));
constexpr std::uint32_t kMagicOffset = 0;
constexpr std::uint32_t kFlagsOffset = 12;
// The block must reach past the flags word.
constexpr std::uint32_t kMinimumSize = kFlagsOffset + 4;

} // namespace

QRendererConfig::QRendererConfig(DRendererObject* renderer) : fRenderer(renderer) {
    Load();
}

QRendererConfig::~QRendererConfig() {
    delete[] fBuffer;
}

void QRendererConfig::Load() {
    if (fRenderer == nullptr) return;
    if (std::strcmp(fRenderer->GetNickName(), kKernelRendererNickname) != 0) return;
    delete[] fBuffer;
    fBuffer = new unsigned char[fBufferSize]();
    fActualSize = 0;
    fRenderer->GetConfigurationData(fBuffer, fBufferSize, &fActualSize);
    // With the initial 128 bytes and a reported size of 200, a 200-byte buffer is made and the
    // block read again. There is no third attempt; a size that still exceeds the buffer fails
    // IsLoaded.
    if (fActualSize > fBufferSize) {
        delete[] fBuffer;
        fBuffer = nullptr;
        fBufferSize = fActualSize;
        fBuffer = new unsigned char[fBufferSize]();
        fActualSize = 0;
        fRenderer->GetConfigurationData(fBuffer, fBufferSize, &fActualSize);
    }
    Q3Error_Get(nullptr);
}

void QRendererConfig::Store() {
    if (fBuffer == nullptr || fRenderer == nullptr) return;
    // Sends the size the renderer reported, not the buffer's, which may be larger.
    fRenderer->SetConfigurationData(fBuffer, fActualSize);
    Q3Error_Get(nullptr);
}

bool QRendererConfig::IsLoaded() const {
    // The size tests must precede the code word, which is read from the buffer.
    return fBuffer != nullptr && fActualSize >= kMinimumSize && fActualSize <= fBufferSize &&
           Word(kMagicOffset) == kMagic;
}

std::uint32_t QRendererConfig::Word(std::uint32_t offset) const {
    const unsigned char* p = fBuffer + offset;
    // Assembled byte by byte, so neither the host's byte order nor alignment matters: 05 00 00 00
    // gives 5.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void QRendererConfig::SetWord(std::uint32_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) fBuffer[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

bool QRendererConfig::HasFlags(std::uint32_t flags) const {
    // All the asked bits must be set: a flags word of 4 has transparency without anti-aliasing,
    // and 4 & 6 is not 6, so transparency reads false.
    return IsLoaded() && (Word(kFlagsOffset) & flags) == flags;
}

void QRendererConfig::ChangeFlags(std::uint32_t set, std::uint32_t clear) {
    if (!IsLoaded()) return;
    SetWord(kFlagsOffset, (Word(kFlagsOffset) & ~clear) | set);
    Store();
}

void QRendererConfig::SetShadows(bool on) {
    if (GetShadows() == on) return;
    on ? ChangeFlags(kFlagShadows, 0) : ChangeFlags(0, kFlagShadows);
}

void QRendererConfig::SetAntiAliasing(bool on) {
    if (GetAntiAliasing() == on) return;
    on ? ChangeFlags(kFlagAntiAliasing, 0) : ChangeFlags(0, kFlagAntiAliasing);
}

void QRendererConfig::SetTransparency(bool on) {
    if (GetTransparency() == on) return;
    // From flags 1, switching on gives 7; switching off again gives 3, with anti-aliasing still
    // set.
    on ? ChangeFlags(kFlagAntiAliasing | kFlagTransparency, 0) : ChangeFlags(0, kFlagTransparency);
}
