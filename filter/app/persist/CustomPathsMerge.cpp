// The three-way merge of custom path lists by name.
#include "app/persist/CustomPathsMerge.h"

#include "app/persist/VKestrelWorkspace.h"
#include "model/pathedit/VCustomPathData.h"
#include "win32/win_strings.h"

#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace {

VCustomPathData* PathAt(const KList& list, std::uint32_t i) {
    return static_cast<VCustomPathData*>(list.GetAt(i));
}

// Each name's first position (from 1) in a list.
template <class NameAt>
std::unordered_map<std::string, std::uint32_t> FirstPositions(std::uint32_t count, NameAt nameAt) {
    std::unordered_map<std::string, std::uint32_t> positions;
    for (std::uint32_t i = 1; i <= count; ++i) positions.emplace(nameAt(i), i);
    return positions;
}

// Gives `path` the first name of "<name> 2", "<name> 3", ... that `taken`
// lacks, the name cut at a whole character so that the number fits.
void Rename(VCustomPathData& path, const std::unordered_set<std::string>& taken) {
    const std::string name = path.name;
    for (int n = 2;; ++n) {
        const std::string suffix = " " + std::to_string(n);
        const std::size_t room =
            static_cast<std::size_t>(VCustomPathData::kNameSize) - 1 - suffix.size();
        const std::string candidate =
            name.substr(0, W32WholeCharacterBytes(name.c_str(), room)) + suffix;
        if (taken.count(candidate) != 0) continue;
        std::memcpy(path.name, candidate.c_str(), candidate.size() + 1);
        return;
    }
}

} // namespace

StoredPaths StoredPathsOf(const KList& paths) {
    StoredPaths stored;
    for (std::uint32_t i = 1; i <= paths.GetCount(); ++i) {
        const VCustomPathData& path = *PathAt(paths, i);
        stored.push_back({path.name, VKestrelWorkspace::StoredBytes(path)});
    }
    return stored;
}

std::vector<std::int32_t> MergeCustomPaths(KList& own, const StoredPaths& base, KList& disk) {
    const auto inBase = FirstPositions(static_cast<std::uint32_t>(base.size()),
                                       [&](std::uint32_t i) { return base[i - 1].name; });
    const auto onDisk = FirstPositions(
        disk.GetCount(), [&](std::uint32_t i) { return std::string(PathAt(disk, i)->name); });
    const auto owned = FirstPositions(
        own.GetCount(), [&](std::uint32_t i) { return std::string(PathAt(own, i)->name); });
    const auto same = [](const VCustomPathData& path, const std::vector<std::uint8_t>& bytes) {
        return VKestrelWorkspace::StoredBytes(path) == bytes;
    };

    KList merged;
    std::vector<std::int32_t> numbers;
    // Disk entries dealt with (moved into merged, or deleted: not to be
    // read again), and those of them kept under another name.
    std::vector<bool> taken(disk.GetCount() + 1, false), renamed(disk.GetCount() + 1, false);
    const std::uint32_t ownCount = own.GetCount();
    for (std::uint32_t i = 1; i <= ownCount; ++i) {
        VCustomPathData* mine = PathAt(own, i);
        const auto b = inBase.find(mine->name);
        const auto d = onDisk.find(mine->name);
        VCustomPathData* theirs =
            d != onDisk.end() && !taken[d->second] ? PathAt(disk, d->second) : nullptr;
        if (b != inBase.end() && same(*mine, base[b->second - 1].bytes)) {
            // Left alone here: the file's version, or none.
            if (theirs != nullptr) {
                taken[d->second] = true;
                merged.Append(theirs);
                numbers.push_back(static_cast<std::int32_t>(merged.GetCount()));
            } else {
                numbers.push_back(0);
            }
            delete mine;
            continue;
        }
        merged.Append(mine);
        numbers.push_back(static_cast<std::int32_t>(merged.GetCount()));
        if (theirs != nullptr && b == inBase.end() &&
            !same(*theirs, VKestrelWorkspace::StoredBytes(*mine))) {
            // Both runs added a path of this name.
            taken[d->second] = true;
            renamed[d->second] = true;
        } else if (theirs != nullptr) {
            taken[d->second] = true;
            delete theirs;
        }
    }

    // The other run's additions, in the file's order. A new name is one no
    // list holds.
    std::unordered_set<std::string> names, anywhere;
    for (std::uint32_t i = 1; i <= merged.GetCount(); ++i) names.insert(PathAt(merged, i)->name);
    for (const auto* list : {&inBase, &onDisk, &owned})
        for (const auto& [name, position] : *list) anywhere.insert(name);
    for (std::uint32_t i = 1; i <= disk.GetCount(); ++i) {
        const bool renamedOne = renamed[i];
        if (taken[i] && !renamedOne) continue;
        VCustomPathData* theirs = PathAt(disk, i);
        if (!renamedOne && (inBase.count(theirs->name) != 0 || owned.count(theirs->name) != 0 ||
                            names.count(theirs->name) != 0)) {
            delete theirs; // deleted here, or a second of a name
            continue;
        }
        if (renamedOne) {
            Rename(*theirs, anywhere);
            anywhere.insert(theirs->name);
        }
        names.insert(theirs->name);
        merged.Append(theirs);
    }
    disk.RemoveAll();
    own.RemoveAll();
    for (std::uint32_t i = 1; i <= merged.GetCount(); ++i) own.Append(merged.GetAt(i));
    merged.RemoveAll();
    return numbers;
}
