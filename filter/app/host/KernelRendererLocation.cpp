/*
 * Finds the folder of the shared library that contains this very function by passing the
 * function's own address to dladdr, then binds the renderer from there.
 */
#include "app/host/KernelRendererLocation.h"

#include "framework/KernelRendererBinding.h"

#include <dlfcn.h>

#include <string>

bool BindKernelRendererBesideFilter() {
    if (GetKernelRendererEntries().registerClass != nullptr) return true;
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&BindKernelRendererBesideFilter), &info) == 0 ||
        info.dli_fname == nullptr)
        return false;
    std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    // A name without a slash becomes "./libCorvaneBrisa.so", which the check below rejects.
    path = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" +
           kKernelRendererLibraryName;
    if (path.front() != '/') return false; // the binding wants an absolute path
    return BindKernelRendererLibrary(path.c_str());
}
