/*
 * Turns a Windows bitmap into a 3D system pixmap and attaches it to groups as a texture. Loading
 * runs from LoadResource or LoadFile through ConvertBitmap, which sets up a DC, to Convert, which
 * packs the pixels, and Take, which stores them. Applying wraps the pixmap in a texture, then
 * swaps it into an existing texture shader or puts a new shader in the group. The holder is
 * emptied at the start of Convert, so a load that fails earlier leaves the previous picture in
 * place.
 */
#include "framework/DTextureStorage.h"

#include <cstring>
#include <new>
#include <vector>

#include "framework/ApplicationServices.h"
#include "framework/FailureCodes.h"
#include "win32/win_gdi_bitmaps.h"
#include "win32/win_gdi_dc.h"
#include "win32/win_gdi_objects.h"
#include "win32/win_gdi_text.h"
#include "win32/win_windows.h"

namespace {

// Pairs of label and pattern, each ended by a null; the literal's own terminator supplies the
// second null that closes the list.
constexpr char kBitmapFilter[] = "Bitmap files (*.bmp)\0*.bmp\0All Files (*.*)\0*.*\0";

// Converts the bitmap through a memory DC compatible with the model's; the
// DC calls' failures are reported through fail (a throw for files).
template <class Fail>
bool ConvertBitmap(HBITMAP bitmap, HWND model, DTextureStorage* holder, Fail fail) {
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    HDC modelDC = GetDC(model);
    if (modelDC == nullptr) return fail();
    HDC memory = CreateCompatibleDC(modelDC);
    if (memory == nullptr) {
        ReleaseDC(model, modelDC);
        return fail();
    }
    // The previous object is kept so that it can be selected back: a bitmap must be out of the DC
    // before the caller deletes it.
    HGDIOBJ previous = SelectObject(memory, bitmap);
    const bool converted =
        WPictureLoader::Convert(memory, static_cast<std::uint32_t>(info.bmWidth),
                                static_cast<std::uint32_t>(info.bmHeight), holder);
    SelectObject(memory, previous);
    const bool deleted = DeleteDC(memory) != FALSE;
    const bool released = ReleaseDC(model, modelDC) != 0;
    // The answer of fail is dropped here: for a resource a cleanup failure does not change the
    // result, while for a file the throw leaves even though the holder may already have the new
    // picture.
    if (!deleted || !released) fail();
    return converted;
}

void DisposeIfSet(TQ3Object object) {
    if (object != nullptr) Q3Object_Dispose(object);
}

// The shader takes the texture; the texture it held goes.
void SwapTexture(TQ3ShaderObject shader, TQ3TextureObject texture) {
    TQ3TextureObject old = nullptr;
    Q3TextureShader_GetTexture(shader, &old);
    // GetTexture handed out an extra reference, and this gives it back; the shader keeps its own
    // until SetTexture replaces it.
    DisposeIfSet(old);
    Q3TextureShader_SetTexture(shader, texture);
}

bool IsTextureShader(TQ3Object object) {
    return object != nullptr && Q3Object_IsType(object, kQ3SurfaceShaderTypeTexture) == kQ3True;
}

// Looks at the first member alone: [transform, mesh] becomes [shader, transform, mesh], and
// applying again finds that shader and just swaps its texture, so shaders do not pile up.
bool ApplyToDisplayGroup(TQ3GroupObject group, TQ3TextureObject texture) {
    TQ3GroupPosition position = nullptr;
    Q3Group_GetFirstPosition(group, &position);
    TQ3Object first = nullptr;
    if (position != nullptr) Q3Group_GetPositionObject(group, position, &first);
    const bool swapped = IsTextureShader(first);
    if (swapped) SwapTexture(first, texture);
    DisposeIfSet(first);
    if (swapped) return true;
    TQ3ShaderObject shader = Q3TextureShader_New(texture);
    if (shader == nullptr) return false;
    if (position != nullptr) {
        Q3Group_AddObjectBefore(group, position, shader);
    } else {
        Q3Group_AddObject(group, shader);
    }
    // The group holds its own reference by now, so the one from New is given up.
    Q3Object_Dispose(shader);
    return true;
}

// Searches by type, since an ordered group sorts its members by kind. A shader of another kind,
// such as an illumination shader, is replaced rather than kept beside the new one.
bool ApplyToOrderedGroup(TQ3GroupObject group, TQ3TextureObject texture) {
    TQ3GroupPosition position = nullptr;
    Q3Group_GetFirstPositionOfType(group, kQ3ShapeTypeShader, &position);
    TQ3Object found = nullptr;
    if (position != nullptr) Q3Group_GetPositionObject(group, position, &found);
    const bool swapped = IsTextureShader(found);
    if (swapped) SwapTexture(found, texture);
    DisposeIfSet(found);
    if (swapped) return true;
    TQ3ShaderObject shader = Q3TextureShader_New(texture);
    if (shader == nullptr) return false;
    if (position != nullptr) {
        Q3Group_SetPositionObject(group, position, shader);
    } else {
        Q3Group_AddObject(group, shader);
    }
    Q3Object_Dispose(shader);
    return true;
}

} // namespace

DTextureStorage::DTextureStorage() : TQ3StoragePixmap{} {}

DTextureStorage::~DTextureStorage() {
    Release();
}

void DTextureStorage::Release() {
    DisposeIfSet(image);
    // Resets the whole pixmap part, so image is null again, IsLoaded answers false and a second
    // Release does nothing.
    static_cast<TQ3StoragePixmap&>(*this) = TQ3StoragePixmap{};
}

// Expects an empty holder, because image is overwritten without disposing of the old storage;
// Convert calls Release first. A picture of 256 by 128 takes 131072 bytes with rows of 1024.
bool DTextureStorage::Take(const std::uint32_t* words, std::uint32_t w, std::uint32_t h) {
    const std::uint64_t size = std::uint64_t{w} * h * 4;
    // The storage size is a 32-bit count: 65536 by 16384 needs 4294967296 bytes, one more than
    // fits, and is refused.
    if (size > 0xFFFFFFFFu) return false;
    TQ3StorageObject storage = Q3MemoryStorage_New(reinterpret_cast<const unsigned char*>(words),
                                                   static_cast<TQ3Uns32>(size));
    if (storage == nullptr) {
        Q3Error_Get(nullptr);
        return false;
    }
    image = storage;
    width = w;
    height = h;
    rowBytes = w * 4;
    pixelSize = 32;
    pixelType = kQ3PixelTypeRGB32;
    bitOrder = kQ3EndianBig;
    byteOrder = kQ3EndianBig;
    return true;
}

bool DTextureStorage::LoadBitmapResource(std::uint16_t id) {
    return WPictureLoader::LoadResource(this, id);
}

bool DTextureStorage::LoadBitmapFile(char* path) {
    return WPictureLoader::LoadFile(this, path);
}

void DTextureStorage::ApplyToGroup(TQ3GroupObject group) {
    if (IsLoaded()) ApplyPixmapTexture(group, this);
}

bool WPictureLoader::Convert(HDC dc, std::uint32_t width, std::uint32_t height,
                             DTextureStorage* holder) {
    holder->Release();
    std::vector<std::uint32_t> words;
    try {
        words.resize(std::size_t{width} * height);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::size_t next = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const COLORREF c = GetPixel(dc, static_cast<INT>(x), static_cast<INT>(y));
            // COLORREF keeps red in its low byte, so the channels are reordered: 0x00563412
            // becomes 0xFF123456.
            words[next++] = 0xFF000000u | std::uint32_t{GetRValue(c)} << 16 |
                            std::uint32_t{GetGValue(c)} << 8 | std::uint32_t{GetBValue(c)};
        }
    }
    return holder->Take(words.data(), width, height);
}

bool WPictureLoader::LoadResource(DTextureStorage* holder, std::uint16_t id) {
    HBITMAP bitmap = LoadBitmapA(gFilterModuleInstance, MAKEINTRESOURCEA(id));
    if (bitmap == nullptr) return false;
    // Without an active window the handle is null, for which GetDC gives the screen's DC. A DC
    // that cannot be had makes the load answer false.
    const bool converted = ConvertBitmap(bitmap, GetActiveWindow(), holder, [] { return false; });
    DeleteObject(bitmap);
    return converted;
}

bool WPictureLoader::LoadFile(DTextureStorage* holder, char* path) {
    if (path == nullptr || std::strlen(path) > kMaxTexturePath) return false;
    char name[kMaxTexturePath + 1] = {};
    if (path[0] != '\0') {
        std::strcpy(name, path);
    } else if (!ShowOpenFileDialog(nullptr, name, kBitmapFilter)) {
        return false;
    }
    // Written back before the file is opened, so the caller has the chosen name even when loading
    // then fails.
    std::strcpy(path, name);
    auto* bitmap =
        static_cast<HBITMAP>(LoadImageA(nullptr, name, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (bitmap == nullptr) return false;
    HWND top = GetTopWindow(nullptr);
    bool converted = false;
    try {
        FailIfNil(top);
        // Unlike the resource path, DC trouble throws kFailNil here, and the handler frees the
        // bitmap before passing it on.
        converted = ConvertBitmap(bitmap, top, holder, []() -> bool { ThrowFailure(kFailNil); });
    } catch (...) {
        DeleteObject(bitmap);
        throw;
    }
    DeleteObject(bitmap);
    return converted;
}

bool ApplyPixmapTexture(TQ3GroupObject group, const TQ3StoragePixmap* pixmap) {
    TQ3TextureObject texture = Q3PixmapTexture_New(pixmap);
    if (texture == nullptr) return false;
    bool applied = true;
    // Tested first because an ordered display group is also a display group and would match the
    // second test too.
    if (Q3Object_IsType(group, kQ3DisplayGroupTypeOrdered) == kQ3True) {
        applied = ApplyToOrderedGroup(group, texture);
    } else if (Q3Object_IsType(group, kQ3GroupTypeDisplay) == kQ3True) {
        applied = ApplyToDisplayGroup(group, texture);
    }
    Q3Object_Dispose(texture);
    return applied;
}
