// The main view's list of saved custom paths, numbered from 1 in list order:
// records added from a source record (the custom paths file), found, copied,
// named and deleted. Saving the current path into the list and loading a
// record as the text's path come with the path operations of the view.
#include <cstdio>
#include <cstring>

#include "app/scene/VKestrelView.h"
#include "model/pathedit/VCustomPathData.h"

std::uint32_t VKestrelView::GetCustomPathCount() const {
    return fCustomPaths.GetCount();
}

VCustomPathData* VKestrelView::GetCustomPath(std::uint32_t index) const {
    if (index == 0 || index > fCustomPaths.GetCount()) return nullptr;
    return static_cast<VCustomPathData*>(fCustomPaths.GetAt(index));
}

bool VKestrelView::AddCustomPath(const VCustomPathData& source) {
    auto* record = new VCustomPathData();
    if (!CopyRecord(source, *record)) {
        delete record;
        return false;
    }
    fCustomPaths.Append(record);
    return true;
}

bool VKestrelView::CopyRecord(const VCustomPathData& from, VCustomPathData& to) {
    std::int32_t pointCount = 0, knotCount = 0;
    KVector3D* points = nullptr;
    double* knots = nullptr;
    bool closed = false;
    KVector3D tangent, normal;
    from.Get(pointCount, points, knotCount, knots, closed, tangent, normal);
    if (!to.Set(pointCount, points, knotCount, knots, closed, tangent, normal)) return false;
    std::memcpy(to.name, from.name, sizeof to.name);
    to.name[sizeof to.name - 1] = '\0';
    to.editKind = from.editKind;
    return true;
}

bool VKestrelView::CopyCustomPath(std::uint32_t index, VCustomPathData& record) const {
    const VCustomPathData* stored = GetCustomPath(index);
    return stored != nullptr && CopyRecord(*stored, record);
}

bool VKestrelView::CustomPathNameMatches(std::uint32_t index, const char* name) const {
    const VCustomPathData* stored = GetCustomPath(index);
    return stored != nullptr && name != nullptr && std::strncmp(stored->name, name, 256) == 0;
}

bool VKestrelView::DeleteCustomPath(std::uint32_t index) {
    VCustomPathData* stored = GetCustomPath(index);
    if (stored == nullptr) return false;
    fCustomPaths.Remove(stored);
    delete stored;
    return true;
}

std::int32_t VKestrelView::MakeCustomPathName(char* name) const {
    // The base is copied first (the candidate is formatted into the buffer
    // it came in), cut so that a blank and any number still fit: a number
    // cut off would make every candidate the same.
    char base[kCustomPathNameSize - 12];
    std::snprintf(base, sizeof base, "%s", name);
    char candidate[kCustomPathNameSize];
    std::int32_t n = 1;
    std::snprintf(candidate, sizeof candidate, "%s %d", base, n);
    for (std::uint32_t i = 1; i <= GetCustomPathCount(); ++i) {
        if (std::strcmp(GetCustomPath(i)->name, candidate) == 0) {
            ++n;
            std::snprintf(candidate, sizeof candidate, "%s %d", base, n);
            i = 0; // the walk starts again from the first record
        }
    }
    std::memcpy(name, candidate, sizeof candidate);
    return n;
}
