// The texture files the user chose: TextureData is one custom texture of the
// workspace (an identifier and a file path), VTextureFileName one texture
// file the window loaded in this run (its full path).
#pragma once

#include "framework/KList.h"

#include <cstddef>
#include <cstdint>

class TextureData : public KListEntry {
public:
    static constexpr std::size_t kPathField = 256; // 255 characters and a NUL

    // The path is cut to 255 characters.
    TextureData(std::uint16_t identifier, const char* path);

    std::uint16_t identifier = 0;
    char path[kPathField] = {};
};

class VTextureFileName : public KListEntry {
public:
    explicit VTextureFileName(const char* path);

    char path[TextureData::kPathField] = {};
};
