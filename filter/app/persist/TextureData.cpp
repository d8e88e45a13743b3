/*
 * Copies texture file paths into fixed fields, cutting and ending both kinds alike.
 */
#include "app/persist/TextureData.h"

#include <cstring>

namespace {

void CopyPath(char* field, const char* path) {
    // One byte stays free for the NUL; a null path becomes empty text.
    const std::size_t length = path != nullptr ? strnlen(path, TextureData::kPathField - 1) : 0;
    if (length != 0) std::memcpy(field, path, length);
    field[length] = '\0';
}

} // namespace

TextureData::TextureData(std::uint16_t id, const char* file) : identifier(id) {
    CopyPath(path, file);
}

VTextureFileName::VTextureFileName(const char* file) {
    CopyPath(path, file);
}
