// QRendererConfig: the kernel renderer's three settings (shadows,
// anti-aliasing, transparency) read and changed through its configuration
// data. The block belongs to the renderer: its first 32-bit word is the code
// 'CrVn' and the flags word at byte 12 holds 1 shadows, 2 anti-aliasing,
// 4 transparency (words little-endian). Only a renderer nicknamed as the
// kernel renderer has its data loaded; any other reads false everywhere and
// ignores every change. A block too short to hold the flags word counts as
// not loaded.
//
// A value object on the stack: it loads on construction and frees its buffer
// when it goes; each change writes the whole block back at once.
#pragma once

#include <cstdint>

class DRendererObject;

class QRendererConfig {
public:
    static constexpr std::uint32_t kInitialSize = 128;
    static constexpr std::uint32_t kFlagShadows = 1;
    static constexpr std::uint32_t kFlagAntiAliasing = 2;
    static constexpr std::uint32_t kFlagTransparency = 4;

    explicit QRendererConfig(DRendererObject* renderer);
    ~QRendererConfig();
    QRendererConfig(const QRendererConfig&) = delete;
    QRendererConfig& operator=(const QRendererConfig&) = delete;

    // Reads the block of the kernel renderer, regrowing the buffer once when
    // the renderer reports more than it holds.
    void Load();
    // Writes the block back, when one is loaded.
    void Store();

    bool GetShadows() const { return HasFlags(kFlagShadows); }
    bool GetAntiAliasing() const { return HasFlags(kFlagAntiAliasing); }
    // Transparency needs anti-aliasing: both flags.
    bool GetTransparency() const { return HasFlags(kFlagAntiAliasing | kFlagTransparency); }
    void SetShadows(bool on);
    // Clearing anti-aliasing leaves the transparency flag as it is.
    void SetAntiAliasing(bool on);
    // On sets anti-aliasing too; off clears the transparency flag only.
    void SetTransparency(bool on);

    // A block of the kernel renderer is loaded.
    bool IsLoaded() const;
    const unsigned char* GetData() const { return fBuffer; }
    std::uint32_t GetBufferSize() const { return fBufferSize; }
    std::uint32_t GetActualSize() const { return fActualSize; }

private:
    bool HasFlags(std::uint32_t flags) const;
    std::uint32_t Word(std::uint32_t offset) const;
    void SetWord(std::uint32_t offset, std::uint32_t value);
    // Sets or clears the flags, then stores, unless the block is not loaded.
    void ChangeFlags(std::uint32_t set, std::uint32_t clear);

    unsigned char* fBuffer = nullptr;
    std::uint32_t fBufferSize = kInitialSize;
    std::uint32_t fActualSize = 0;
    DRendererObject* fRenderer;
};
