// DPixmapDrawContext: a draw context over a 32-bit offscreen pixel buffer
// (ARGB, little-endian, cleared to transparent black), which a view renders
// into before the picture is shown or composited. The buffer is the caller's:
// it must outlive the context and is never freed here.
//
// Row bytes are an unsigned 32-bit count, so a wide buffer keeps its true
// stride; a buffer whose rows are shorter than width x 4 bytes is refused
// before the 3D system sees it, since the renderers would write past each row.
#pragma once

#include <cstdint>

#include "framework/DDrawContext.h"

class WGWorld;

class DPixmapDrawContext : public DDrawContext {
public:
    // Over an offscreen buffer's pixels, bounds and row bytes ('nilP' for a
    // null buffer).
    explicit DPixmapDrawContext(const WGWorld* world);
    // Throws 'nilP' for a null buffer, rows shorter than width x 4 bytes or a
    // context the 3D system does not make.
    DPixmapDrawContext(void* pixels, std::uint32_t width, std::uint32_t height,
                       std::uint32_t rowBytes);

    // Points the context at another buffer of the same size (and stride, when
    // rowBytes is 0). Nothing happens for a null image or the buffer already
    // installed; never throws (a refused pixmap leaves the old one).
    void SetImage(void* image, std::uint32_t rowBytes);
};
