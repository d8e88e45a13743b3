/*
 * Wraps pixels owned by the caller in a 3D system draw context and can later swap the buffer
 * underneath it. The WGWorld constructor only unpacks its buffer and delegates, so both
 * constructors pass the same null and stride checks before the 3D system is called.
 */
#include "framework/DPixmapDrawContext.h"

#include "framework/FailureCodes.h"
#include "framework/WGWorld.h"

namespace {
constexpr std::uint32_t kBytesPerPixel = 4;
}

DPixmapDrawContext::DPixmapDrawContext(void* pixels, std::uint32_t width, std::uint32_t height,
                                       std::uint32_t rowBytes) {
    CheckNil(pixels);
    // The product is taken in 64 bits because width x 4 can wrap in 32: a width of 0x40000001
    // would come out as 4 and let a 4-byte row pass.
    if (std::uint64_t{rowBytes} < std::uint64_t{width} * kBytesPerPixel) ThrowFailure(kFailNil);
    fData.clearImageColor = {0.0f, 0.0f, 0.0f, 0.0f};
    TQ3PixmapDrawContextData pixmapData{};
    pixmapData.drawContextData = fData;
    pixmapData.pixmap = {
        pixels,          width,          height, rowBytes, kBytesPerPixel * 8, kQ3PixelTypeARGB32,
        kQ3EndianLittle, kQ3EndianLittle};
    fObject = Q3PixmapDrawContext_New(&pixmapData);
    CheckNil(fObject);
}

DPixmapDrawContext::DPixmapDrawContext(const WGWorld* world)
    : DPixmapDrawContext(world != nullptr ? world->GetBaseAddress() : nullptr,
                         world != nullptr ? static_cast<std::uint32_t>(world->GetWidth()) : 0,
                         world != nullptr ? static_cast<std::uint32_t>(world->GetHeight()) : 0,
                         world != nullptr ? static_cast<std::uint32_t>(world->GetRowBytes()) : 0) {}

void DPixmapDrawContext::SetImage(void* image, std::uint32_t rowBytes) {
    if (image == nullptr) return;
    TQ3Pixmap pixmap{};
    // Starting from the installed pixmap carries its size, pixel type and byte order over; only
    // the address and a non-zero stride are replaced.
    if (Q3PixmapDrawContext_GetPixmap(fObject, &pixmap) != kQ3Success || pixmap.image == image)
        return;
    pixmap.image = image;
    if (rowBytes != 0) pixmap.rowBytes = rowBytes;
    Q3PixmapDrawContext_SetPixmap(fObject, &pixmap);
}
