/*
 * Blends one 32-bit pixel map over another in memory, and answers open-file requests from
 * gOpenFileDialog, which a test fills before the call and reads afterwards. The blend keeps no
 * state between calls, while the dialog's queue, counter and recorded arguments carry over from
 * one call to the next.
 */
#include "ServiceDoubles.h"

#include <cstring>

OpenFileDialogDouble gOpenFileDialog;
HINSTANCE gFilterModuleInstance = nullptr;
std::uint8_t gBackViewUsesHostBuffers = 0;

namespace {
bool SameBounds(const PIRect& a, const PIRect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
} // namespace

// Nothing is scaled or clipped: maps whose bounds differ leave the destination as it was.
void CompositePixMapOver(const PixMapRecord& source, const PixMapRecord& destination) {
    if (!SameBounds(source.bounds, destination.bounds)) return;
    const int width = source.bounds.right - source.bounds.left;
    const int height = source.bounds.bottom - source.bounds.top;
    for (int y = 0; y < height; ++y) {
        const auto* s = reinterpret_cast<const std::uint32_t*>(
            reinterpret_cast<const std::uint8_t*>(source.baseAddr) +
            y * (source.rowBytes & 0x7FFF));
        auto* d =
            reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(destination.baseAddr) +
                                             y * (destination.rowBytes & 0x7FFF));
        for (int x = 0; x < width; ++x) {
            const std::uint32_t a = s[x] >> 24;
            if (a == 0) continue;
            if (a == 255) {
                d[x] = s[x];
                continue;
            }
            std::uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const double sc = (s[x] >> shift) & 0xFF, dc = (d[x] >> shift) & 0xFF;
                // The source channel is added unweighted, so it must already be multiplied by its
                // alpha: 64 at alpha 128 over 200 gives 64 + 99.6, stored as 163. The clamp keeps
                // a larger sum out of the next channel.
                const double v = sc + dc * (1.0 - a / 255.0);
                out |= static_cast<std::uint32_t>(v > 255.0 ? 255.0 : v) << shift;
            }
            d[x] = out;
        }
    }
}

bool ShowOpenFileDialog(HWND owner, char* fileBuffer, const char* filter) {
    ++gOpenFileDialog.calls;
    gOpenFileDialog.lastOwner = owner;
    gOpenFileDialog.lastFilter.clear();
    // The filter is a run of terminated strings closed by an empty one; "A", "*.a" is recorded as
    // "A|*.a|".
    for (const char* p = filter; *p != '\0'; p += std::strlen(p) + 1) {
        gOpenFileDialog.lastFilter += p;
        gOpenFileDialog.lastFilter += '|';
    }
    if (gOpenFileDialog.answers.empty()) return false;
    std::optional<std::string> answer = gOpenFileDialog.answers.front();
    gOpenFileDialog.answers.pop_front();
    if (!answer) return false;
    // The caller's buffer must hold 256 bytes; a cancel returns earlier and leaves it untouched.
    std::strncpy(fileBuffer, answer->c_str(), 255);
    fileBuffer[255] = '\0';
    return true;
}
