/*
 * Checks the host's buffer, resource and handle suites before use, forwards calls to them, and
 * supplies the filter's own strings, resources and message boxes. The test functions are silent;
 * the warning functions run the same test and pass its two answers, passed and newer, to
 * WarnUnlessPassed, which puts up the alert. The call wrappers repeat the silent test each time,
 * so they work without an earlier warning call and keep no state between calls. The counted-string
 * and append helpers are built on the handle wrappers and pair each successful lock with an
 * unlock.
 */
#include "app/host/HostServices.h"

#include "app/host/CountedStrings.h"
#include "app/host/HostMemory.h"
#include "app/host/SuiteCheck.h"
#include "win32/win_dialogs.h"
#include "win32/win_memory.h"
#include "win32/win_resources.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Stands in for the host's result when no allocation was attempted, so callers see a missing suite
// and a lack of memory as the same failure.
constexpr OSErr kMemoryFull = -108;

struct LayerText {
    unsigned id;
    const char* text;
};

constexpr LayerText kLayerTexts[] = {
    {kStringRealRange, "Please enter a number between ^0 and ^1."},
    {kStringHostLacksService,
     "This host does not offer a service that this plug-in needs. It needs a host of "
     "version ^0 or later."},
    {kStringHostServiceNewer,
     "This host offers a newer version of a service than this plug-in knows (version ^0)."},
};

} // namespace

// A null instance skips the string table and goes straight to the layer's own texts. The buffer is
// emptied before that search, so an id found in neither place leaves an empty string and answers
// 0.
int LoadHostString(HINSTANCE instance, unsigned id, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    const int length = instance != nullptr ? LoadStringA(instance, id, buffer, size) : 0;
    if (length > 0) return length;
    buffer[0] = '\0';
    for (const LayerText& entry : kLayerTexts)
        if (entry.id == id)
            return std::snprintf(buffer, static_cast<std::size_t>(size), "%s", entry.text);
    return 0;
}

bool TestHostProc(const void* procedure, HINSTANCE instance, const char* requiredVersion) {
    return WarnUnlessPassed(procedure != nullptr, false, instance, requiredVersion);
}

// Both kinds of test end here: TestHostProc with newer fixed at false, the suite warnings with the
// flag their test filled in. The version becomes a counted string because the alert substitutes
// counted strings for ^0.
bool WarnUnlessPassed(bool passed, bool newer, HINSTANCE instance, const char* version) {
    if (passed) return true;
    std::uint8_t parameter[256];
    SetCounted(parameter, version);
    ShowParamAlert(instance, nullptr, true,
                   newer ? kStringHostServiceNewer : kStringHostLacksService, parameter, nullptr);
    return false;
}

bool TestBufferProcs(const BufferProcs* procs, bool* newer) {
    // The version argument is computed before SuiteAtVersion runs, hence the null check inside it.
    // The routine count is read only after that call has answered true, and it must be at least 5
    // to cover the five pointers checked below.
    if (!SuiteAtVersion(procs, procs ? procs->bufferProcsVersion : 0, 2, newer) ||
        procs->numBufferProcs <= 4)
        return false;
    return procs->allocateProc && procs->lockProc && procs->unlockProc && procs->freeProc &&
           procs->spaceProc;
}

bool TestResourceProcs(const ResourceProcs* procs, bool* newer) {
    if (!SuiteAtVersion(procs, procs ? procs->resourceProcsVersion : 0, 3, newer) ||
        procs->numResourceProcs <= 3)
        return false;
    return procs->countProc && procs->getProc && procs->deleteProc && procs->addProc;
}

// Four routines are enough to pass. The lock pair is left out on purpose of this test:
// HasLockRoutines looks for it separately and the lock wrappers have a fallback.
bool TestHandleProcs(const HandleProcs* procs, bool* newer) {
    if (!SuiteAtVersion(procs, procs ? procs->handleProcsVersion : 0, 1, newer) ||
        procs->numHandleProcs <= 3)
        return false;
    return procs->newProc && procs->disposeProc && procs->getSizeProc && procs->setSizeProc;
}

bool WarnBufferProcs(const BufferProcs* procs, HINSTANCE instance) {
    bool newer = false;
    const bool passed = TestBufferProcs(procs, &newer);
    return WarnUnlessPassed(passed, newer, instance, kHostVersion25);
}

bool WarnResourceProcs(const ResourceProcs* procs, HINSTANCE instance) {
    bool newer = false;
    const bool passed = TestResourceProcs(procs, &newer);
    return WarnUnlessPassed(passed, newer, instance, kHostVersion30);
}

bool WarnHandleProcs(const HandleProcs* procs, HINSTANCE instance) {
    bool newer = false;
    const bool passed = TestHandleProcs(procs, &newer);
    return WarnUnlessPassed(passed, newer, instance, kHostVersion30);
}

// --- Buffer suite ------------------------------------------------------------

OSErr BufferAllocate(const BufferProcs* procs, std::int32_t size, BufferID* buffer) {
    // The test is made without a newer flag and shows nothing. When it fails, the buffer id is
    // left as the caller had it.
    if (!TestBufferProcs(procs)) return kMemoryFull;
    return procs->allocateProc(size, buffer);
}

void* BufferLock(const BufferProcs* procs, BufferID buffer, bool moveHigh) {
    if (!TestBufferProcs(procs)) return nullptr;
    return procs->lockProc(buffer, moveHigh ? 1 : 0);
}

void BufferUnlock(const BufferProcs* procs, BufferID buffer) {
    if (TestBufferProcs(procs)) procs->unlockProc(buffer);
}

void BufferFree(const BufferProcs* procs, BufferID buffer) {
    if (TestBufferProcs(procs)) procs->freeProc(buffer);
}

std::int32_t BufferSpace(const BufferProcs* procs) {
    if (!TestBufferProcs(procs)) return 0;
    return procs->spaceProc();
}

// The planes value only divides the available space; each request is for r * rowBytes, the size of
// one plane. With 1,000,000 bytes of space, 4 planes, 1,000 bytes a row and maxRows 200, the space
// allows 250 rows, the cap makes it 200, and the first request is for 200,000 bytes.
OSErr BufferAllocateFit(const BufferProcs* procs, std::int32_t rowBytes, std::int32_t minRows,
                        std::int32_t maxRows, std::int32_t planes, std::int32_t* rows,
                        BufferID* buffer) {
    // Cleared before the other checks, so a caller that passed a row count reads 0 after any
    // failure.
    if (rows != nullptr) *rows = 0;
    if (!TestBufferProcs(procs) || rowBytes <= 0 || planes <= 0 || rows == nullptr ||
        buffer == nullptr)
        return kMemoryFull;
    const std::int64_t space = procs->spaceProc();
    std::int64_t r = std::min<std::int64_t>(space / planes / rowBytes, maxRows);
    OSErr result = kMemoryFull;
    for (; r > minRows; --r) {
        const std::int64_t bytes = r * rowBytes;
        // The host takes a 32-bit size, so larger products are stepped over without a request. At
        // 1,000,000 bytes a row, 2,148 rows are skipped and 2,147 rows are the first that can be
        // asked for.
        if (bytes > INT32_MAX) continue;
        result = procs->allocateProc(static_cast<std::int32_t>(bytes), buffer);
        if (result == 0) {
            *rows = static_cast<std::int32_t>(r);
            break;
        }
    }
    return result;
}

// --- Resource suite ----------------------------------------------------------

std::int16_t ResourceCount(const ResourceProcs* procs, std::uint32_t type) {
    return TestResourceProcs(procs) ? procs->countProc(type) : 0;
}

HostHandle ResourceGet(const ResourceProcs* procs, std::uint32_t type, std::int16_t index) {
    return TestResourceProcs(procs) ? procs->getProc(type, index) : nullptr;
}

void ResourceDelete(const ResourceProcs* procs, std::uint32_t type, std::int16_t index) {
    if (TestResourceProcs(procs)) procs->deleteProc(type, index);
}

OSErr ResourceAdd(const ResourceProcs* procs, std::uint32_t type, HostHandle data) {
    // The failure value here is -1, whereas the buffer and handle wrappers that return a result
    // code answer -108.
    return TestResourceProcs(procs) ? procs->addProc(type, data) : OSErr{-1};
}

// --- Handle suite ------------------------------------------------------------

HostHandle HandleNew(const HandleProcs* procs, std::int32_t size) {
    return TestHandleProcs(procs) ? procs->newProc(size) : nullptr;
}

void HandleDispose(const HandleProcs* procs, HostHandle handle) {
    if (TestHandleProcs(procs)) procs->disposeProc(handle);
}

std::int32_t HandleGetSize(const HandleProcs* procs, HostHandle handle) {
    return TestHandleProcs(procs) ? procs->getSizeProc(handle) : 0;
}

OSErr HandleSetSize(const HandleProcs* procs, HostHandle handle, std::int32_t size) {
    return TestHandleProcs(procs) ? procs->setSizeProc(handle, size) : kMemoryFull;
}

namespace {
// Call this only after TestHandleProcs has passed, since the record is read without a null check.
// Both routines must be present, so that a lock and its unlock take the same path.
bool HasLockRoutines(const HandleProcs* procs) {
    return procs->numHandleProcs >= 6 && procs->lockProc != nullptr && procs->unlockProc != nullptr;
}
} // namespace

void* HandleLock(const HandleProcs* procs, HostHandle handle, bool moveHigh) {
    if (!TestHandleProcs(procs) || handle == nullptr) return nullptr;
    if (HasLockRoutines(procs)) return procs->lockProc(handle, moveHigh ? 1 : 0);
    // The moveHigh wish has no counterpart in GlobalLock and is dropped on this path.
    return GlobalLock(handle);
}

void HandleUnlock(const HandleProcs* procs, HostHandle handle) {
    if (!TestHandleProcs(procs) || handle == nullptr) return;
    if (HasLockRoutines(procs))
        procs->unlockProc(handle);
    else
        GlobalUnlock(handle);
}

// The output needs room for the count byte and up to kCountedMax bytes of text; longer contents
// are cut to that length.
bool HandleToCountedString(const HandleProcs* procs, HostHandle handle, std::uint8_t* out) {
    // Two zeros make the output empty both as a counted string and as a C string starting at out +
    // 1, which is what a caller finds when the lock fails.
    out[0] = 0;
    out[1] = 0;
    const std::int32_t size = HandleGetSize(procs, handle);
    const auto* data = static_cast<const std::uint8_t*>(HandleLock(procs, handle, false));
    if (data == nullptr) return false;
    out[0] = static_cast<std::uint8_t>(std::min<std::int32_t>(size, kCountedMax));
    CopyBytes(data, out + 1, out[0]);
    // The closing zero is not counted. Five bytes of data give out[0] = 5, text in 1 to 5 and a
    // zero in 6; a text of full length gets no zero, as it would fall beyond the last text byte.
    if (out[0] < kCountedMax) out[out[0] + 1] = 0;
    HandleUnlock(procs, handle);
    return true;
}

// The handle receives the text bytes alone, without the count, so its size is the length;
// HandleToCountedString turns that back into a count. The caller owns the result.
HostHandle CountedStringToHandle(const HandleProcs* procs, const std::uint8_t* text) {
    if (text == nullptr) return nullptr;
    HostHandle handle = HandleNew(procs, text[0]);
    if (handle == nullptr) return nullptr;
    void* data = HandleLock(procs, handle, false);
    // The new handle has not reached the caller yet, so it must be disposed of here or nobody
    // could free it.
    if (data == nullptr) {
        HandleDispose(procs, handle);
        return nullptr;
    }
    CopyBytes(text + 1, data, text[0]);
    HandleUnlock(procs, handle);
    return handle;
}

bool AppendHandle(const HandleProcs* procs, HostHandle target, HostHandle source) {
    const std::int32_t targetSize = HandleGetSize(procs, target);
    const std::int32_t sourceSize = HandleGetSize(procs, source);
    // An empty source is a success with nothing to do; a negative size is a failure.
    if (sourceSize <= 0) return sourceSize == 0;
    // The sum is formed in 64 bits because two valid 32-bit sizes can add up to more than the size
    // argument can carry.
    if (static_cast<std::int64_t>(targetSize) + sourceSize > INT32_MAX) return false;
    // The target is resized before it is locked, since growing may move its data. The old size,
    // read earlier, is the offset at which the new bytes go.
    if (HandleSetSize(procs, target, targetSize + sourceSize) != 0) return false;
    auto* to = static_cast<std::uint8_t*>(HandleLock(procs, target, false));
    const void* from = HandleLock(procs, source, false);
    const bool copied = to != nullptr && from != nullptr;
    if (copied) CopyBytes(from, to + targetSize, static_cast<std::size_t>(sourceSize));
    if (from != nullptr) HandleUnlock(procs, source);
    if (to != nullptr) HandleUnlock(procs, target);
    return copied;
}

// --- Resources and alerts ----------------------------------------------------

HostResource ReadHostResource(HINSTANCE instance, std::uint32_t type, std::int16_t id) {
    HostResource resource;
    std::uint8_t code[4];
    CodeToBytes(type, code);
    if (std::memcmp(code, "STR ", 4) == 0) {
        char text[256];
        const int length = LoadStringA(instance, static_cast<UINT>(id), text, sizeof text);
        // A missing string and an empty one look alike here: both give back the empty record, with
        // no handle to dispose of.
        if (length <= 0) return resource;
        // One byte more than the text, for the count. LoadStringA stores at most 255 characters in
        // this 256-byte array, so the length fits in that byte.
        resource.handle = NewHandle(length + 1);
        if (resource.handle == nullptr) return resource;
        // Dereferencing the handle yields the data address. No lock call is needed, because
        // NewHandle's blocks stay locked until DisposeHandle, after which resource.data is invalid
        // too.
        auto* counted = reinterpret_cast<std::uint8_t*>(*resource.handle);
        counted[0] = static_cast<std::uint8_t>(length);
        std::memcpy(counted + 1, text, static_cast<std::size_t>(length));
        resource.data = counted;
        resource.size = length + 1;
        return resource;
    }
    char typeName[5] = {static_cast<char>(code[0]), static_cast<char>(code[1]),
                        static_cast<char>(code[2]), static_cast<char>(code[3]), '\0'};
    char name[16];
    // The resource functions read a name of the form "#128" as the integer id 128, which lets a
    // numeric id go through the name parameter.
    std::snprintf(name, sizeof name, "#%d", id);
    HRSRC found = FindResourceA(instance, name, typeName);
    if (found == nullptr) return resource;
    HGLOBAL loaded = LoadResource(instance, found);
    // This data belongs to the loaded module: handle stays null, there is nothing to free, and the
    // pointer holds only while the module is loaded.
    resource.data = loaded != nullptr ? LockResource(loaded) : nullptr;
    resource.size =
        resource.data != nullptr ? static_cast<std::int32_t>(SizeofResource(instance, found)) : 0;
    return resource;
}

int ShowParamAlertKind(HINSTANCE instance, HWND owner, bool show, int stringId,
                       const std::uint8_t* p0, const std::uint8_t* p1, int kind) {
    if (!show) return 0;
    char text[256] = {};
    if (stringId > 0) LoadHostString(instance, static_cast<unsigned>(stringId), text, sizeof text);
    std::uint8_t counted[256];
    SetCounted(counted, text);
    // Substitution works on the counted string in place, so the text is converted before this call
    // and converted back after it for MessageBoxA.
    ParamText(counted, p0, p1, nullptr);
    CountedToC(counted, text, sizeof text);
    const UINT icon = kind == 1 ? MB_ICONHAND : MB_ICONEXCLAMATION;
    return MessageBoxA(owner, text, nullptr, MB_OK | icon);
}

int ShowParamAlert(HINSTANCE instance, HWND owner, bool show, int stringId, const std::uint8_t* p0,
                   const std::uint8_t* p1) {
    return ShowParamAlertKind(instance, owner, show, stringId, p0, p1, 0);
}

int ShowStringPairAlert(const AboutRecord* about, HINSTANCE instance, int stringId) {
    HWND owner = nullptr;
    if (about != nullptr && about->platformData != nullptr)
        owner = reinterpret_cast<HWND>(static_cast<const PlatformData*>(about->platformData)->hwnd);
    char text[256] = {};
    char caption[256] = {};
    LoadHostString(instance, static_cast<unsigned>(stringId), text, sizeof text);
    // The caption must sit directly after the text in the string table; string 100 takes its
    // caption from 101. Either one comes out empty if it cannot be found.
    LoadHostString(instance, static_cast<unsigned>(stringId + 1), caption, sizeof caption);
    return MessageBoxA(owner, text, caption, MB_OK | MB_ICONINFORMATION);
}

void ShowHostStatus(const FilterRecord* filter, const char* line) {
    if (filter == nullptr || line == nullptr || filter->hostSig != kEmberlineHostSignature ||
        filter->hostProc == nullptr)
        return;
    // The host gets the address of this local, which holds the line's address, and not the line
    // pointer itself.
    auto data = reinterpret_cast<std::intptr_t>(line);
    filter->hostProc(kHostProcStatusText, &data);
}
