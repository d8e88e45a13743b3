// Win32 stand-in: libraries loaded at run time, over the dynamic loader.
//
// A module handle is the address of a record that holds the loader's handle
// and a load count; records are found again by the loader's handle, so that
// loading a library twice answers the same module.
#include "system_modules.h"
#include "win32/win_gdi_bitmaps.h"
#include "win32/win_headless.h"

#include <dlfcn.h>

#include <cstdint>
#include <mutex>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <strings.h>
#include <unordered_map>

namespace {

// Its address is the module handle. count is the number of loads not yet freed, while the loader
// itself is held by a single dlopen reference however high the count goes.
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
    // Compares addresses without following the handle, so a freed or made-up value is simply not
    // found instead of being read.
    for (auto &[handle, library] : libraries())
        if (reinterpret_cast<HMODULE>(library) == module)
            return library;
    return nullptr;
}

} // namespace

// ---- system libraries ----
namespace w32 {
namespace {

struct SystemFunction {
    const char *name;
    FARPROC function;
};

// The address of a table entry serves as the module handle, so the entries must stay put for the
// life of the program.
struct SystemLibrary {
    const char *name;
    const SystemFunction *functions;
    size_t count;
};

const SystemFunction kGdi32[] = {
    {"CreateDIBSection", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)(void)>(&CreateDIBSection))},
    {"GdiFlush", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)(void)>(&GdiFlush))},
};

const SystemLibrary kSystemLibraries[] = {
    {"gdi32", kGdi32, sizeof kGdi32 / sizeof kGdi32[0]},
};

// Keys have the form library!name, such as gdi32!GdiFlush.
std::set<std::string> &hidden_functions() {
    static std::set<std::string> hidden;
    return hidden;
}

} // namespace

HMODULE system_module(LPCSTR name) {
    if (!name)
        return nullptr;
    for (const SystemLibrary &l : kSystemLibraries) {
        const size_t n = strlen(l.name);
        // The name must match in any case and be followed by nothing or .dll: GDI32.DLL matches
        // with its last four characters as the suffix, gdi32x does not. Reading name[n] is within
        // the string because the first n characters have already matched.
        if (strncasecmp(name, l.name, n) == 0 && (name[n] == 0 || strcasecmp(name + n, ".dll") == 0))
            return reinterpret_cast<HMODULE>(const_cast<SystemLibrary *>(&l));
    }
    return nullptr;
}

// found tells whether the module is a system library, not whether the function exists. It lets
// GetProcAddress stop at a missing system function instead of searching the loaded libraries.
FARPROC system_function(HMODULE module, LPCSTR name, bool *found) {
    *found = false;
    for (const SystemLibrary &l : kSystemLibraries) {
        if (reinterpret_cast<HMODULE>(const_cast<SystemLibrary *>(&l)) != module)
            continue;
        *found = true;
        // The ordinal test has to come first: a value below 0x10000 is not a pointer, and building
        // the key would read through it. A hidden function falls through to the same error as an
        // unknown one.
        if (reinterpret_cast<std::uintptr_t>(name) >= 0x10000 &&
            !hidden_functions().count(std::string(l.name) + "!" + name))
            for (size_t i = 0; i < l.count; ++i)
                if (strcmp(l.functions[i].name, name) == 0)
                    return l.functions[i].function;
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    // Not a system module: the last error is left alone for the caller to decide.
    return nullptr;
}

} // namespace w32

namespace w32::headless {

void HideSystemFunction(const std::string &library, const std::string &name, bool hidden) {
    // The library must be spelled as in the table, without a suffix and in lower case, since the
    // set compares exactly.
    const std::string key = library + "!" + name;
    if (hidden)
        hidden_functions().insert(key);
    else
        hidden_functions().erase(key);
}

} // namespace w32::headless

extern "C" HMODULE LoadLibraryA(LPCSTR path) {
    // Only absolute paths are taken, so the loader's search path is never consulted.
    if (!path || path[0] != '/') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // RTLD_NOW makes unresolved functions fail here rather than at their first call. The mutex is
    // not yet held, so a library whose start-up code calls LoadLibraryA does not deadlock.
    void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(libraries_mutex());
    // dlopen answers the same handle for a library already open, so a second load finds the
    // existing record.
    auto [at, added] = libraries().try_emplace(handle, nullptr);
    if (added) {
        at->second = new (std::nothrow) LoadedLibrary{handle, 0};
        // Without a record both the empty entry and the new loader reference are undone, or
        // find_module would later meet a null record.
        if (!at->second) {
            libraries().erase(at);
            dlclose(handle);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    } else {
        dlclose(handle); // the record already holds one reference
    }
    // Two loads of one library leave a count of 2 and one loader reference, and two FreeLibrary
    // calls are needed to close it.
    ++at->second->count;
    return reinterpret_cast<HMODULE>(at->second);
}

extern "C" FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    bool system = false;
    FARPROC function = w32::system_function(module, name, &system);
    if (system)
        return function;
    // The loader's handle is copied out under the mutex, so that the lock is not held during the
    // symbol lookup.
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
    // A symbol whose value is null is treated as missing too.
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
    // Only the last release closes the library. The entry is erased and the handle closed before
    // the record is deleted, because both steps read the handle from it.
    if (--library->count == 0) {
        libraries().erase(library->handle);
        dlclose(library->handle);
        delete library;
    }
    return TRUE;
}
