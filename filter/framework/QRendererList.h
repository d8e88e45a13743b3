// The renderer lists: one DRendererObject per renderer class the 3D system
// knew when the list was built, at the index of its class among the
// subclasses of 'rddr'. A class whose renderer cannot be made leaves a null
// entry; lookups skip those and find the first match in index order.
//
// QRendererList is the list of the renderer choice. Building it also gives
// the kernel renderer, recognised by its nickname alone, the switch that lets
// transparency reach the pixels' alpha, and the interactive renderer its
// preferences once more. DRendererList is built the same way without that
// step; nothing in the filter makes one.
#pragma once

#include <cstdint>

#include "qd3d.h"

class DRendererObject;

class QRendererList {
public:
    // Builds the list; an empty list when that fails.
    QRendererList();
    ~QRendererList();
    QRendererList(const QRendererList&) = delete;
    QRendererList& operator=(const QRendererList&) = delete;

    // Builds the entries from the last class to the first; true when at least
    // one renderer was made. Any failure leaves the list empty.
    bool Build();

    DRendererObject* Find(TQ3ObjectType type) const;
    bool IsInteractive(TQ3ObjectType type) const;
    bool HasModalConfigure(TQ3ObjectType type) const;
    // Copies the nickname buffer of the first entry of the type.
    bool GetNickName(TQ3ObjectType type, char* out) const;
    // Exact, case-sensitive comparison; type is left untouched when no entry
    // matches.
    bool FindTypeByName(const char* nickname, TQ3ObjectType& type) const;
    // The kernel-renderer step for one entry.
    void ConfigureKernelRenderer(std::int32_t index);

    std::int32_t GetCount() const { return fCount; }
    DRendererObject* GetEntry(std::int32_t index) const { return fEntries[index]; }

private:
    void Clear();
    void ConfigureKernelRenderer(DRendererObject* entry);

    DRendererObject** fEntries = nullptr;
    std::int32_t fCount = 0;
};

class DRendererList {
public:
    // Throws 'asrt' when the 3D system lists no renderer class.
    DRendererList();
    virtual ~DRendererList();
    DRendererList(const DRendererList&) = delete;
    DRendererList& operator=(const DRendererList&) = delete;

    // A new renderer of the class of that name ('q3Fl' for an unknown name).
    DRendererObject* NewRenderer(const char* className);

    std::int32_t GetCount() const { return fCount; }
    DRendererObject* GetEntry(std::int32_t index) const { return fEntries[index]; }

private:
    DRendererObject** fEntries = nullptr;
    std::int32_t fCount = 0;
};
