// What the framework calls of the application. Declared here, defined by the
// application (tests link doubles of their own):
// - the 32-bit pixel map that offscreen buffers and the application's pixel
//   transfer share, and the compositing of a rendered pixel map over another;
// - the system open-file dialog with the application's process-wide record;
// - the module instance whose resources (the built-in textures) are loaded;
// - the back view's external-background switch, set by the start handler
//   before the 3D system is created: while it is 1 the application paints
//   and presents the background itself.
#pragma once

#include <cstdint>

#include "host/filter_record.h"
#include "win32/win_base.h"

// 32-bit pixels alpha << 24 | red << 16 | green << 8 | blue, 16-bit row
// bytes whose top bit is a flag, and the bounds.
struct PixMapRecord {
    std::uint32_t* baseAddr;
    std::int16_t rowBytes;
    PIRect bounds;
};

// Lays the premultiplied source over the destination, pixel by pixel; does
// nothing unless the two bounds are equal.
void CompositePixMapOver(const PixMapRecord& source, const PixMapRecord& destination);

// The open-file dialog over the owner (or none) with the file buffer (at
// least 256 bytes; it also gives the initial name) and the double-zero
// terminated filter list. True when a file was chosen; its path is then in
// the buffer.
bool ShowOpenFileDialog(HWND owner, char* fileBuffer, const char* filter);

// The filter module's instance, kept by the library's entry.
extern HINSTANCE gFilterModuleInstance;

// 1 while the application's view composites and shows the picture itself.
extern std::uint8_t gBackViewUsesHostBuffers;
