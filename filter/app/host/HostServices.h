// Tests of the services the host offers, calls through them, host
// resources and the parameter alerts of the host utility layer.
//
// A procedure test answers whether the host set the procedure; a suite test
// whether the suite record exists, has the version the filter was written
// for and the routines it needs (a newer version is refused and flagged, as
// its routines may have changed meaning). The warnings name the host version
// the filter needs: string 16992 for a missing or older service, 16993 for a
// newer one, with the version as ^0. Calls through a suite first test it and
// answer the routine's failure value when the test fails.
#pragma once

#include "host/filter_record.h"
#include "win32/win_base.h"

#include <cstdint>

inline constexpr unsigned kStringRealRange = 16991;
inline constexpr unsigned kStringHostLacksService = 16992;
inline constexpr unsigned kStringHostServiceNewer = 16993;
inline constexpr const char* kHostVersion30 = "3.0";
inline constexpr const char* kHostVersion25 = "2.5";

// The string of the filter's table, or, for the three strings above when
// the table lacks them, the layer's own text. Answers the length.
int LoadHostString(HINSTANCE instance, unsigned id, char* buffer, int size);

// True when the procedure is set; otherwise a warning naming the version
// and false.
bool TestHostProc(const void* procedure, HINSTANCE instance,
                  const char* requiredVersion = kHostVersion30);

bool TestBufferProcs(const BufferProcs* procs, bool* newer = nullptr);
bool TestResourceProcs(const ResourceProcs* procs, bool* newer = nullptr);
bool TestHandleProcs(const HandleProcs* procs, bool* newer = nullptr);
// The test, then on failure the warning (16993 when the host's suite is
// newer, else 16992) with "2.5" for the buffer suite and "3.0" for the
// others as ^0.
bool WarnBufferProcs(const BufferProcs* procs, HINSTANCE instance);
bool WarnResourceProcs(const ResourceProcs* procs, HINSTANCE instance);
bool WarnHandleProcs(const HandleProcs* procs, HINSTANCE instance);

// Calls through the suites.
OSErr BufferAllocate(const BufferProcs* procs, std::int32_t size, BufferID* buffer);
void* BufferLock(const BufferProcs* procs, BufferID buffer, bool moveHigh);
void BufferUnlock(const BufferProcs* procs, BufferID buffer);
void BufferFree(const BufferProcs* procs, BufferID buffer);
std::int32_t BufferSpace(const BufferProcs* procs);
// Allocates the largest buffer of whole rows the host's space allows: for
// r from min(space / planes / rowBytes, maxRows) down to minRows + 1 it
// asks for r rows; the first success sets `rows`. Answers the last
// allocation's result (-108 when none was tried).
OSErr BufferAllocateFit(const BufferProcs* procs, std::int32_t rowBytes, std::int32_t minRows,
                        std::int32_t maxRows, std::int32_t planes, std::int32_t* rows,
                        BufferID* buffer);

std::int16_t ResourceCount(const ResourceProcs* procs, std::uint32_t type);
HostHandle ResourceGet(const ResourceProcs* procs, std::uint32_t type, std::int16_t index);
void ResourceDelete(const ResourceProcs* procs, std::uint32_t type, std::int16_t index);
OSErr ResourceAdd(const ResourceProcs* procs, std::uint32_t type, HostHandle data);

HostHandle HandleNew(const HandleProcs* procs, std::int32_t size);
void HandleDispose(const HandleProcs* procs, HostHandle handle);
std::int32_t HandleGetSize(const HandleProcs* procs, HostHandle handle);
OSErr HandleSetSize(const HandleProcs* procs, HostHandle handle, std::int32_t size);
// Through the suite's lock and unlock when it has both, else GlobalLock and
// GlobalUnlock.
void* HandleLock(const HandleProcs* procs, HostHandle handle, bool moveHigh);
void HandleUnlock(const HandleProcs* procs, HostHandle handle);

// Counted strings in host handles.
bool HandleToCountedString(const HandleProcs* procs, HostHandle handle, std::uint8_t* out);
HostHandle CountedStringToHandle(const HandleProcs* procs, const std::uint8_t* text);
// Appends the source handle's bytes to the target handle.
bool AppendHandle(const HandleProcs* procs, HostHandle target, HostHandle source);

// Hands the host a line about the work under way (a renderer's routine
// note), which it shows with that work's progress: the host that signs its
// record kEmberlineHostSignature takes it through its hostProc; any other
// host hears nothing.
void ShowHostStatus(const FilterRecord* filter, const char* line);

// A resource of the filter: type 'STR ' loads string `id` into a new handle
// (HostMemory.h) as a counted string; any other type is the resource named
// "#id" of that four-character type, locked.
struct HostResource {
    HostHandle handle = nullptr; // 'STR ' only; the caller disposes of it
    const void* data = nullptr;
    std::int32_t size = 0;
};
HostResource ReadHostResource(HINSTANCE instance, std::uint32_t type, std::int16_t id);

// When `show` is set: string `stringId` (when positive, else an empty text)
// with ^0 and ^1 substituted, in an exclamation box without caption (a stop
// box for kind 1); the box's result, else 0.
int ShowParamAlert(HINSTANCE instance, HWND owner, bool show, int stringId, const std::uint8_t* p0,
                   const std::uint8_t* p1);
int ShowParamAlertKind(HINSTANCE instance, HWND owner, bool show, int stringId,
                       const std::uint8_t* p0, const std::uint8_t* p1, int kind);
// String `stringId` as the text and `stringId` + 1 as the caption, with the
// information icon, owned by the host's window.
int ShowStringPairAlert(const AboutRecord* about, HINSTANCE instance, int stringId);
