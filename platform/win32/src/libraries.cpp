// Win32 stand-in: libraries loaded at run time, over the dynamic loader.
//
// A module handle is the address of a record that holds the loader's handle
// and a load count; records are found again by the loader's handle, so that
// loading a library twice answers the same module.
#include "win32/win_modules.h"

#include <dlfcn.h>

#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

struct LoadedLibrary {
    void *handle;
    unsigned count;
};

std::mutex &libraries_mutex() {
    static std::mutex m;
    return m;
}

// By the loader's handle.
std::unordered_map<void *, LoadedLibrary *> &libraries() {
    static std::unordered_map<void *, LoadedLibrary *> loaded;
    return loaded;
}

// The record behind a module handle, or null; the caller holds the mutex.
LoadedLibrary *find_module(HMODULE module) {
    for (auto &[handle, library] : libraries())
        if (reinterpret_cast<HMODULE>(library) == module)
            return library;
    return nullptr;
}

} // namespace

extern "C" HMODULE LoadLibraryA(LPCSTR path) {
    if (!path || path[0] != '/') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(libraries_mutex());
    auto [at, added] = libraries().try_emplace(handle, nullptr);
    if (added) {
        at->second = new (std::nothrow) LoadedLibrary{handle, 0};
        if (!at->second) {
            libraries().erase(at);
            dlclose(handle);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    } else {
        dlclose(handle); // the record already holds one reference
    }
    ++at->second->count;
    return reinterpret_cast<HMODULE>(at->second);
}

extern "C" FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    void *handle = nullptr;
    {
        std::lock_guard<std::mutex> lock(libraries_mutex());
        if (LoadedLibrary *library = find_module(module))
            handle = library->handle;
    }
    if (!handle) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Names only: a value below 0x10000 would be an ordinal.
    if (reinterpret_cast<std::uintptr_t>(name) < 0x10000) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void *symbol = dlsym(handle, name);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

extern "C" BOOL FreeLibrary(HMODULE module) {
    std::lock_guard<std::mutex> lock(libraries_mutex());
    LoadedLibrary *library = find_module(module);
    if (!library) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (--library->count == 0) {
        libraries().erase(library->handle);
        dlclose(library->handle);
        delete library;
    }
    return TRUE;
}
