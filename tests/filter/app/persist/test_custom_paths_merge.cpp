// A save's custom paths merged with what another run saved since this run
// read the file: over seeded random edits of both runs, every path ends as
// the edits say whoever saved first; two workspaces saving through one
// folder keep each other's paths and their chosen path; the settings
// folder's lock keeps a second save waiting.
#include "app/persist/CustomPathsMerge.h"
#include "app/persist/VKestrelWorkspace.h"
#include "app/persist/VSettingsLock.h"
#include "model/pathedit/VCustomPathData.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A straight path named `name` whose points tell its version.
VCustomPathData* Path(const std::string& name, int version) {
    auto* path = new VCustomPathData();
    const float x = static_cast<float>(version);
    const KVector3D points[] = {KVector3D(x - 6, 0, 0, 1), KVector3D(x - 4, 0, 0, 1),
                                KVector3D(x + 4, 0, 0, 1), KVector3D(x + 6, 0, 0, 1)};
    const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    EXPECT_TRUE(
        path->Set(4, points, 8, knots, false, KVector3D(1, 0, 0, 1), KVector3D(0, 1, 0, 1)));
    std::strncpy(path->name, name.c_str(), VCustomPathData::kNameSize - 1);
    path->editKind = 1;
    return path;
}

int VersionOf(const VCustomPathData& path) {
    return static_cast<int>(path.points[0].x + 6);
}

// A list of named versions, in order.
using Versions = std::vector<std::pair<std::string, int>>;

void Fill(KList& list, const Versions& paths) {
    for (const auto& [name, version] : paths) list.Append(Path(name, version));
}

Versions Read(const KList& list) {
    Versions paths;
    for (std::uint32_t i = 1; i <= list.GetCount(); ++i) {
        const auto& path = *static_cast<const VCustomPathData*>(list.GetAt(i));
        paths.emplace_back(path.name, VersionOf(path));
    }
    return paths;
}

// One run's edits of the file as both read it: each path of it kept,
// changed or deleted, and some added.
enum class Edit { kKept, kChanged, kDeleted };

TEST(CustomPathsMerge, EveryPathEndsAsTheEditsOfBothRunsSay) {
    std::mt19937 random(20261216);
    for (int trial = 0; trial < 400; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const int count = static_cast<int>(random() % 6);
        Versions base;
        for (int i = 0; i < count; ++i) base.emplace_back("P" + std::to_string(i), 0);
        // Versions: 0 as read, 1 changed here, 2 changed there; additions
        // 3 here, 4 there, or both 3 (the same path added by both).
        std::vector<Edit> mine, theirs;
        Versions own, disk;
        for (const auto& [name, version] : base) {
            mine.push_back(static_cast<Edit>(random() % 3));
            theirs.push_back(static_cast<Edit>(random() % 3));
            if (mine.back() != Edit::kDeleted)
                own.emplace_back(name, mine.back() == Edit::kChanged ? 1 : version);
            if (theirs.back() != Edit::kDeleted)
                disk.emplace_back(name, theirs.back() == Edit::kChanged ? 2 : version);
        }
        const int both = static_cast<int>(random() % 3), sameBoth = static_cast<int>(random() % 2);
        for (int i = 0; i < both; ++i) {
            own.emplace_back("New " + std::to_string(i), 3);
            disk.emplace_back("New " + std::to_string(i), i < sameBoth ? 3 : 4);
        }
        for (int i = 0; i < static_cast<int>(random() % 3); ++i)
            own.emplace_back("Mine " + std::to_string(i), 3);
        for (int i = 0; i < static_cast<int>(random() % 3); ++i)
            disk.emplace_back("Theirs " + std::to_string(i), 4);
        std::shuffle(own.begin(), own.end(), random);

        KList ownList, diskList, baseList;
        Fill(ownList, own);
        Fill(diskList, disk);
        Fill(baseList, base);
        const std::vector<std::int32_t> numbers =
            MergeCustomPaths(ownList, StoredPathsOf(baseList), diskList);
        const Versions merged = Read(ownList);
        EXPECT_EQ(diskList.GetCount(), 0u);

        // What each name must hold: the version, or -1 for none.
        std::map<std::string, int> expected;
        for (std::size_t i = 0; i < base.size(); ++i) {
            const std::string& name = base[i].first;
            if (mine[i] == Edit::kDeleted)
                expected[name] = -1;
            else if (mine[i] == Edit::kChanged)
                expected[name] = 1;
            else
                expected[name] = theirs[i] == Edit::kDeleted   ? -1
                                 : theirs[i] == Edit::kChanged ? 2
                                                               : 0;
        }
        for (const auto& [name, version] : own)
            if (version == 3) expected[name] = 3;
        for (const auto& entry : disk)
            if (entry.second == 4) {
                // Added there under a name added here too: kept under "<name> 2".
                const std::string& name = entry.first;
                const bool clash = std::any_of(own.begin(), own.end(),
                                               [&](const auto& p) { return p.first == name; });
                expected[clash ? name + " 2" : name] = 4;
            }
        std::map<std::string, int> got;
        for (const auto& [name, version] : merged) {
            EXPECT_EQ(got.count(name), 0u) << "twice: " << name;
            got[name] = version;
        }
        for (const auto& [name, version] : expected) {
            if (version < 0)
                EXPECT_EQ(got.count(name), 0u) << name;
            else
                EXPECT_EQ(got.count(name) ? got[name] : -1, version) << name;
        }
        EXPECT_EQ(got.size(), static_cast<std::size_t>(
                                  std::count_if(expected.begin(), expected.end(),
                                                [](const auto& e) { return e.second >= 0; })));

        // This run's paths keep their order and their numbers follow them;
        // the other run's additions come after them.
        ASSERT_EQ(numbers.size(), own.size());
        std::int32_t last = 0;
        for (std::size_t i = 0; i < own.size(); ++i) {
            if (numbers[i] == 0) {
                EXPECT_EQ(got.count(own[i].first), 0u) << own[i].first;
                continue;
            }
            EXPECT_GT(numbers[i], last);
            last = numbers[i];
            ASSERT_LE(numbers[i], static_cast<std::int32_t>(merged.size()));
            EXPECT_EQ(merged[static_cast<std::size_t>(numbers[i] - 1)].first, own[i].first);
        }
        for (std::size_t i = static_cast<std::size_t>(last); i < merged.size(); ++i)
            EXPECT_EQ(merged[i].second, 4) << merged[i].first;

        ownList.DeleteAll();
        baseList.DeleteAll();
    }
}

class CustomPathsSaves : public ScratchFolderTest {
protected:
    // A workspace as a run's window saves it: a fresh one that merges from
    // what `loaded` read.
    static std::unique_ptr<VKestrelWorkspace> SavedFrom(const VKestrelWorkspace& loaded,
                                                        const Versions& paths,
                                                        std::int32_t chosen) {
        auto w = std::make_unique<VKestrelWorkspace>(false);
        w->KeepCustomPathsBase(loaded);
        for (const auto& [name, version] : paths) w->AddCustomPath(Path(name, version));
        w->fApp.storedFlag = 1;
        w->fPaths.index = chosen;
        return w;
    }
    static Versions Stored() {
        VKestrelWorkspace w(true);
        Versions paths;
        for (std::int32_t i = 1; i <= w.CustomPathCount(); ++i)
            paths.emplace_back(w.GetCustomPath(i)->name, VersionOf(*w.GetCustomPath(i)));
        return paths;
    }
    static constexpr std::int32_t kBase = WorkspacePaths::kCustomPathBase;
};

TEST_F(CustomPathsSaves, TwoRunsKeepEachOthersPathsAndTheirChoice) {
    {
        VKestrelWorkspace first(false);
        first.AddCustomPath(Path("X", 0));
        first.AddCustomPath(Path("Y", 0));
        ASSERT_TRUE(first.Save());
    }
    const VKestrelWorkspace a(true), b(true);
    // A deletes X and adds A, choosing A; B adds B, choosing Y.
    auto savedA = SavedFrom(a, {{"Y", 0}, {"A", 3}}, kBase + 2);
    auto savedB = SavedFrom(b, {{"X", 0}, {"Y", 0}, {"B", 4}}, kBase + 2);
    ASSERT_TRUE(savedA->Save());
    EXPECT_EQ(Stored(), (Versions{{"Y", 0}, {"A", 3}}));
    EXPECT_EQ(VKestrelWorkspace(true).fPaths.index, kBase + 2);
    ASSERT_TRUE(savedB->Save());
    EXPECT_EQ(Stored(), (Versions{{"Y", 0}, {"B", 4}, {"A", 3}}));
    EXPECT_EQ(VKestrelWorkspace(true).fPaths.index, kBase + 1) << "Y, one place up";

    // A chosen path the other run deleted gives Line.
    const VKestrelWorkspace c(true), d(true);
    auto savedC = SavedFrom(c, {{"B", 4}, {"A", 3}}, kBase + 1);
    auto savedD = SavedFrom(d, {{"Y", 0}, {"B", 4}, {"A", 3}}, kBase + 1);
    ASSERT_TRUE(savedC->Save());
    ASSERT_TRUE(savedD->Save());
    EXPECT_EQ(Stored(), (Versions{{"B", 4}, {"A", 3}}));
    EXPECT_EQ(VKestrelWorkspace(true).fPaths.index, 1);
}

TEST_F(CustomPathsSaves, ASecondLockWaitsForTheFirst) {
    auto first = std::make_unique<VSettingsLock>();
    ASSERT_TRUE(first->IsHeld()) << first->Failure();
    EXPECT_EQ(first->Path(), PathOf(VSettingsLock::kFileName));
    const VSettingsLock refused(std::chrono::milliseconds(100));
    EXPECT_FALSE(refused.IsHeld());
    EXPECT_NE(refused.Failure().find("another run saving its settings held it"), std::string::npos)
        << refused.Failure();
    first.reset();
    const VSettingsLock second(std::chrono::milliseconds(100));
    EXPECT_TRUE(second.IsHeld()) << second.Failure();
}

} // namespace
