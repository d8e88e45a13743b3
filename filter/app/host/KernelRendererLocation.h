// The kernel renderer library beside the filter: the filter does not link
// it, it loads it from the folder the filter library itself was loaded from,
// so that the renderer list offers the system's own renderer.
#pragma once

// The renderer library's file name, beside the filter.
inline constexpr const char* kKernelRendererLibraryName = "libCorvaneBrisa.so";

// Binds the kernel renderer from the filter's folder unless a renderer is
// bound already (by an earlier Start, or by a test's doubles). False when
// the library is missing there or lacks an entry; the filter then runs with
// the 3D system's own renderers only.
bool BindKernelRendererBesideFilter();
