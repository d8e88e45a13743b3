// Merging a save's custom paths with those another run saved since this run
// read the custom paths file. Paths are matched by name, and a path counts as
// changed on a side when its stored bytes differ from the file as this run
// read it (`base`). The merged list holds:
// - this run's paths, in its order: its own version of a path it added or
//   changed; the file's present version of one it left alone, or nothing
//   when the other run deleted it;
// - then the paths the other run added, in the file's order; one whose name
//   this run gave a path of its own keeps its bytes under the first free
//   name of "<name> 2", "<name> 3", ...
// A path this run deleted stays deleted, whatever the other run did to it.
// Over a file nobody saved since it was read, the merge is this run's list.
#pragma once

#include "framework/KList.h"

#include <cstdint>
#include <string>
#include <vector>

class VCustomPathData;

// A custom path as the file stores it: its name and its bytes.
struct StoredPath {
    std::string name;
    std::vector<std::uint8_t> bytes;
};
using StoredPaths = std::vector<StoredPath>;

// The stored form of every path of a list of VCustomPathData entries.
StoredPaths StoredPathsOf(const KList& paths);

// Makes `own` the merged list; the entries of `disk` (the file as it lies
// now) it does not take are deleted, and `disk` is left empty. Answers, for
// each of own's paths in order, its number in the merged list (from 1), or 0
// when it went.
std::vector<std::int32_t> MergeCustomPaths(KList& own, const StoredPaths& base, KList& disk);
