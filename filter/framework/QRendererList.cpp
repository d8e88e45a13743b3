/*
 * Both lists take the renderer classes from the 3D system through RendererClasses and make their
 * entries with BuildEntries, which tolerates single classes that fail. They differ in what happens
 * to a failure of the whole: QRendererList empties itself and answers false, while DRendererList
 * throws from its constructor. The entry array and its objects belong to the list, so pointers
 * handed out by Find or GetEntry end with it or with the next Build.
 */
#include "framework/QRendererList.h"

#include <cstring>

#include "framework/DRendererObject.h"
#include "framework/FailureCodes.h"
#include "framework/KernelRendererBinding.h"

namespace {

// The renderer subclasses of 'rddr', released when it goes.
class RendererClasses {
public:
    // 'q3Fl' when the hierarchy cannot be read, 'asrt' when it lists none.
    RendererClasses() {
        CheckStatus(Q3ObjectHierarchy_GetSubClassData(kQ3SharedTypeRenderer, &fData));
        if (fData.numClasses == 0) {
            // A constructor that throws gets no destructor call, so the data is released here
            // first.
            Q3ObjectHierarchy_EmptySubClassData(&fData);
            ThrowFailure(kFailAssert);
        }
    }
    ~RendererClasses() {
        if (fData.classTypes != nullptr) Q3ObjectHierarchy_EmptySubClassData(&fData);
    }
    RendererClasses(const RendererClasses&) = delete;
    RendererClasses& operator=(const RendererClasses&) = delete;

    // Releases the data now ('q3Fl' when the 3D system refuses).
    void Release() { CheckStatus(Q3ObjectHierarchy_EmptySubClassData(&fData)); }

    // Signed, because BuildEntries counts down until the index is -1.
    std::int32_t Count() const { return static_cast<std::int32_t>(fData.numClasses); }
    TQ3ObjectType Type(std::int32_t index) const { return fData.classTypes[index]; }

private:
    TQ3SubClassData fData{};
};

// Fills one entry per class (entries holds classes.Count() nulls), from the
// last class to the first; a class whose renderer cannot be made stays null.
// Calls perEntry on each entry made.
template <class PerEntry>
void BuildEntries(const RendererClasses& classes, DRendererObject** entries, PerEntry perEntry) {
    for (std::int32_t i = classes.Count() - 1; i >= 0; --i) {
        // Only the making of the renderer is guarded. A failure in perEntry passes to the caller,
        // and by then the entry is stored in the array, where the caller's cleanup can reach it.
        try {
            entries[i] = new DRendererObject(classes.Type(i));
        } catch (...) {
            Q3Error_Get(nullptr);
            continue;
        }
        perEntry(entries[i]);
    }
}

void DeleteEntries(DRendererObject** entries, std::int32_t count) {
    // Null entries are fine here, since deleting a null pointer does nothing.
    for (std::int32_t i = 0; i < count; ++i) delete entries[i];
    delete[] entries;
}

} // namespace

QRendererList::QRendererList() {
    Build();
}

QRendererList::~QRendererList() {
    Clear();
}

void QRendererList::Clear() {
    DeleteEntries(fEntries, fCount);
    // Reset so that a second Clear, from Build or the destructor, does not free the array again.
    fEntries = nullptr;
    fCount = 0;
}

bool QRendererList::Build() {
    Clear();
    try {
        RendererClasses classes;
        // The entries start as nulls and the count is set before any is made, so Clear can free a
        // partly filled array at any point.
        fEntries = new DRendererObject*[classes.Count()]();
        fCount = classes.Count();
        BuildEntries(classes, fEntries, [this](DRendererObject* entry) {
            ConfigureKernelRenderer(entry);
            if (entry->GetType() == kInteractiveRendererType)
                Q3InteractiveRenderer_SetPreferences(entry->GetQ3Object(), -1, 0);
        });
        // Released explicitly so that a refusal makes the build fail; the destructor would ignore
        // the status.
        classes.Release();
    } catch (...) {
        Clear();
        return false;
    }
    // When every class failed, the answer is false although the count and its null entries stay;
    // lookups then find nothing.
    for (std::int32_t i = 0; i < fCount; ++i)
        if (fEntries[i] != nullptr) return true;
    return false;
}

void QRendererList::ConfigureKernelRenderer(std::int32_t index) {
    if (index < 0 || index >= fCount || fEntries[index] == nullptr) return;
    ConfigureKernelRenderer(fEntries[index]);
}

void QRendererList::ConfigureKernelRenderer(DRendererObject* entry) {
    // Expects an entry that is not null; the public overload checks index and entry before coming
    // here.
    if (std::strcmp(entry->GetNickName(), kKernelRendererNickname) != 0) return;
    const KernelRendererEntries& kernel = GetKernelRendererEntries();
    // The kernel renderer's entry point may be absent, in which case the step is skipped.
    if (kernel.setTransparencyAffectsAlpha != nullptr)
        kernel.setTransparencyAffectsAlpha(entry->GetQ3Object(), 1);
}

DRendererObject* QRendererList::Find(TQ3ObjectType type) const {
    for (std::int32_t i = 0; i < fCount; ++i)
        if (fEntries[i] != nullptr && fEntries[i]->GetType() == type) return fEntries[i];
    return nullptr;
}

bool QRendererList::IsInteractive(TQ3ObjectType type) const {
    const DRendererObject* entry = Find(type);
    return entry != nullptr && entry->IsInteractive();
}

bool QRendererList::HasModalConfigure(TQ3ObjectType type) const {
    const DRendererObject* entry = Find(type);
    return entry != nullptr && entry->HasModalConfigure();
}

bool QRendererList::GetNickName(TQ3ObjectType type, char* out) const {
    const DRendererObject* entry = Find(type);
    if (entry == nullptr) return false;
    // The length is not passed, so out must be large enough for the whole copy; the renderer menu
    // gives 1024 bytes.
    entry->GetNickName(out);
    return true;
}

bool QRendererList::FindTypeByName(const char* nickname, TQ3ObjectType& type) const {
    if (nickname == nullptr) return false;
    for (std::int32_t i = 0; i < fCount; ++i) {
        if (fEntries[i] != nullptr && std::strcmp(fEntries[i]->GetNickName(), nickname) == 0) {
            type = fEntries[i]->GetType();
            return true;
        }
    }
    return false;
}

DRendererList::DRendererList() {
    RendererClasses classes;
    fEntries = new DRendererObject*[classes.Count()]();
    fCount = classes.Count();
    BuildEntries(classes, fEntries, [](DRendererObject*) {});
    try {
        classes.Release();
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the entries must be freed
        // here.
        DeleteEntries(fEntries, fCount);
        throw;
    }
}

DRendererList::~DRendererList() {
    DeleteEntries(fEntries, fCount);
}

DRendererObject* DRendererList::NewRenderer(const char* className) {
    TQ3ObjectType type = 0;
    CheckStatus(Q3ObjectHierarchy_GetTypeFromString(className, &type));
    // The new renderer belongs to the caller and is not entered in the list.
    return new DRendererObject(type);
}
