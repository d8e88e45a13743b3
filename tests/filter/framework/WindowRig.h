// A headless top-level window with one child of the CS_OWNDC class "qd3d",
// as the application's main window holds its 3D view, and the pixels of a
// device context for the tests that look at what a view drew.
#pragma once

#include <cstdint>

#include "win32/win32.h"
#include "win32/win_headless.h"

struct WindowRig {
    static constexpr int kChildX = 20, kChildY = 30;

    WindowRig(int width, int height) {
        WNDCLASSA top{};
        top.lpfnWndProc = DefWindowProcA;
        top.lpszClassName = "FrameworkTestTop";
        RegisterClassA(&top);
        WNDCLASSA view{};
        view.style = CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        view.lpfnWndProc = DefWindowProcA;
        view.lpszClassName = "qd3d";
        RegisterClassA(&view);
        parent = CreateWindowExA(0, "FrameworkTestTop", "Framework test", WS_OVERLAPPEDWINDOW, 40,
                                 50, width + 2 * kChildX + 40, height + 2 * kChildY + 60, nullptr,
                                 nullptr, nullptr, nullptr);
        child = CreateWindowExA(0, "qd3d", "", WS_CHILD | WS_VISIBLE, kChildX, kChildY, width,
                                height, parent, nullptr, nullptr, nullptr);
    }
    ~WindowRig() {
        DestroyWindow(parent);
        w32::headless::Reset();
    }
    WindowRig(const WindowRig&) = delete;
    WindowRig& operator=(const WindowRig&) = delete;

    // The child's rectangle in the parent's client coordinates.
    RECT ChildInParent() const {
        RECT r{};
        GetWindowRect(child, &r);
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        ScreenToClient(parent, &a);
        ScreenToClient(parent, &b);
        return RECT{a.x, a.y, b.x, b.y};
    }

    // 0x00RRGGBB of the child's pixel.
    std::uint32_t Pixel(int x, int y) const { return PixelOf(GetDC(child), x, y); }

    static std::uint32_t PixelOf(HDC dc, int x, int y) {
        W32Pixels p{};
        if (!W32GetDCPixels(dc, &p)) return 0xDEADBEEFu;
        const auto* row = reinterpret_cast<const std::uint8_t*>(p.bits) +
                          static_cast<std::ptrdiff_t>(y) * p.rowBytes;
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0x00FFFFFFu;
    }

    HWND parent = nullptr;
    HWND child = nullptr;
};
