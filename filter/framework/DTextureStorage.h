// DTextureStorage: one picture held as a 3D system pixmap (32-bit words
// 0xFF000000 | R << 16 | G << 8 | B in machine order, top row first, no row
// padding) in a memory storage, and put on a group as a texture shader. The
// picture comes from a bitmap resource of the filter module or from a .bmp
// file the caller names or picks in the open-file dialog; WPictureLoader
// reads it through GDI one pixel at a time.
//
// The storage keeps its own copy of the pixels, so a texture made from the
// holder stays valid after the holder reloads, fails to reload, or goes.
#pragma once

#include <cstdint>

#include "qd3d.h"
#include "win32/win_base.h"

class DTextureStorage : public TQ3StoragePixmap {
public:
    DTextureStorage();
    ~DTextureStorage();
    DTextureStorage(const DTextureStorage&) = delete;
    DTextureStorage& operator=(const DTextureStorage&) = delete;

    bool LoadBitmapResource(std::uint16_t id);
    // path (in and out, at least 261 bytes): an empty path asks the user, and
    // the chosen name is written back; a path longer than 260 characters is
    // refused (false).
    bool LoadBitmapFile(char* path);
    // Puts the picture on the group; nothing when none is loaded.
    void ApplyToGroup(TQ3GroupObject group);

    bool IsLoaded() const { return image != nullptr; }
    // Drops the picture; the holder is empty afterwards.
    void Release();
    // Takes a picture of width x height words (top row first).
    bool Take(const std::uint32_t* words, std::uint32_t width, std::uint32_t height);
};

class WPictureLoader {
public:
    static bool LoadResource(DTextureStorage* holder, std::uint16_t id);
    static bool LoadFile(DTextureStorage* holder, char* path);
    // Reads width x height pixels of the DC into the holder; false (and the
    // holder empty) when memory or the storage cannot be had.
    static bool Convert(HDC dc, std::uint32_t width, std::uint32_t height, DTextureStorage* holder);
};

// The longest path LoadBitmapFile takes.
inline constexpr std::size_t kMaxTexturePath = 260;

// Puts a texture of the pixmap on the group: in a display group the first
// member, when it is a texture shader, takes the new texture, else a new
// texture shader goes first; in an ordered display group the first shader
// takes it or is replaced by a texture shader (or one is added). Other groups
// are left alone. False only when the 3D system refuses the texture or a
// shader.
bool ApplyPixmapTexture(TQ3GroupObject group, const TQ3StoragePixmap* pixmap);
