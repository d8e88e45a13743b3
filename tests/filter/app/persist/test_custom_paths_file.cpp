// The custom paths file (checksummed chunks, written and read back, damaged
// in the ways a file can be) and the custom texture records.
#include "block_bytes.h"
#include "scratch_folder.h"

#include "app/persist/VKestrelWorkspace.h"
#include "app/persist/VPreferences.h"
#include "model/pathedit/VCustomPathData.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr const char* kPathsFile = "Quintara 3D Emberline Custom Paths";

void PutU32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

// A chunk: length, data, the data's sum of signed bytes.
Bytes Chunk(const Bytes& data) {
    Bytes c;
    PutU32(c, std::uint32_t(data.size()));
    c.insert(c.end(), data.begin(), data.end());
    std::int32_t sum = 0;
    for (std::uint8_t v : data) sum += std::int8_t(v);
    PutU32(c, std::uint32_t(sum));
    return c;
}

Bytes Header(std::int32_t points, std::int32_t knots, bool closed, const std::string& name,
             std::uint8_t editKind) {
    Bytes h;
    PutU32(h, std::uint32_t(points));
    PutU32(h, std::uint32_t(knots));
    h.push_back(closed ? 1 : 0);
    Bytes field(299, 0);
    std::memcpy(field.data(), name.data(), name.size());
    h.insert(h.end(), field.begin(), field.end());
    h.push_back(editKind);
    h.insert(h.end(), 3, 0);
    return h;
}

Bytes Points(std::initializer_list<std::array<float, 4>> points) {
    Bytes b;
    for (const auto& p : points) {
        PutU32(b, 0);
        for (float v : p) PutU32(b, std::bit_cast<std::uint32_t>(v));
    }
    return b;
}

Bytes Knots(std::initializer_list<double> knots) {
    Bytes b;
    for (double k : knots) {
        const auto bits = std::bit_cast<std::uint64_t>(k);
        PutU32(b, std::uint32_t(bits));
        PutU32(b, std::uint32_t(bits >> 32));
    }
    return b;
}

Bytes Magic() {
    return Chunk({'P', 'C', 'L', 'E'});
}

Bytes Count(std::int32_t n) {
    Bytes b;
    PutU32(b, std::uint32_t(n));
    return Chunk(b);
}

// A straight cubic path of four points, as the file holds it.
Bytes StraightPath(const std::string& name, float x = 0.0f) {
    return Concat(
        {Chunk(Header(4, 8, false, name, 1)),
         Chunk(Points({{x - 6, 0, 0, 1}, {x - 4, 0, 0, 1}, {x + 4, 0, 0, 1}, {x + 6, 0, 0, 1}})),
         Chunk(Knots({0, 0, 0, 0, 1, 1, 1, 1}))});
}

std::unique_ptr<VCustomPathData> Record(const char* name, bool closed, std::uint8_t editKind,
                                        std::initializer_list<KVector3D> points,
                                        std::initializer_list<double> knots) {
    auto r = std::make_unique<VCustomPathData>();
    const std::vector<KVector3D> p(points);
    const std::vector<double> k(knots);
    EXPECT_TRUE(r->Set(std::int32_t(p.size()), p.data(), std::int32_t(k.size()), k.data(), closed,
                       KVector3D(1, 0, 0, 1), KVector3D(0, 1, 0, 1)));
    std::strncpy(r->name, name, VCustomPathData::kNameSize - 1);
    r->editKind = editKind;
    return r;
}

class CustomPathsFile : public ScratchFolderTest {
protected:
    // The paths a fresh workspace loads from the folder.
    std::unique_ptr<VKestrelWorkspace> Loaded() {
        return std::make_unique<VKestrelWorkspace>(true);
    }
    std::vector<std::string> NamesOf(const VKestrelWorkspace& w) {
        std::vector<std::string> names;
        for (std::int32_t i = 1; i <= w.CustomPathCount(); ++i)
            names.push_back(w.GetCustomPath(i)->name);
        return names;
    }
};

TEST_F(CustomPathsFile, PathsAreWrittenChunkByChunkAndReadBack) {
    {
        VKestrelWorkspace w(false);
        w.AddCustomPath(Record("Loop", true, 1,
                               {KVector3D(0, 0, 0, 1), KVector3D(2, 4, 0, 2), KVector3D(4, 0, 0, 1),
                                KVector3D(0, 0, 0, 1)},
                               {0, 0, 0, 0, 1, 1, 1, 1})
                            .release());
        w.AddCustomPath(
            Record("Custom Path  2", false, 0,
                   {KVector3D(-1, 0, 0, 1), KVector3D(0, 1, 0, 1), KVector3D(1, 0, 0, 1)},
                   {0, 0, 0.5, 1, 1})
                .release());
        EXPECT_TRUE(w.SaveCustomPaths());
    }
    const Bytes expected = Concat(
        {Magic(), Count(2), Chunk(Header(4, 8, true, "Loop", 1)),
         Chunk(Points({{0, 0, 0, 1}, {2, 4, 0, 2}, {4, 0, 0, 1}, {0, 0, 0, 1}})),
         Chunk(Knots({0, 0, 0, 0, 1, 1, 1, 1})), Chunk(Header(3, 5, false, "Custom Path  2", 0)),
         Chunk(Points({{-1, 0, 0, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}})),
         Chunk(Knots({0, 0, 0.5, 1, 1}))});
    EXPECT_EQ(ReadAll(kPathsFile), expected);

    VKestrelWorkspace back(false);
    ASSERT_TRUE(back.LoadCustomPaths());
    ASSERT_EQ(back.CustomPathCount(), 2);
    const VCustomPathData& loop = *back.GetCustomPath(1);
    EXPECT_STREQ(loop.name, "Loop");
    EXPECT_TRUE(loop.closed);
    EXPECT_EQ(loop.editKind, 1);
    ASSERT_EQ(loop.pointCount, 4);
    EXPECT_EQ(loop.points[1].y, 4.0f);
    EXPECT_EQ(loop.points[1].w, 2.0f);
    ASSERT_EQ(loop.knotCount, 8);
    EXPECT_EQ(loop.knots[4], 1.0);
    // The file holds no start frame.
    EXPECT_EQ(loop.startTangent.x, 0.0f);
    EXPECT_EQ(loop.startTangent.w, 1.0f);
    const VCustomPathData& open = *back.GetCustomPath(2);
    EXPECT_FALSE(open.closed);
    EXPECT_EQ(open.editKind, 0);
    EXPECT_EQ(open.knots[2], 0.5);
}

TEST_F(CustomPathsFile, DamageDropsThePathAndThoseAfterIt) {
    const Bytes badKnots =
        Concat({Chunk(Header(4, 8, false, "Bad", 1)),
                Chunk(Points({{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}})),
                Chunk(Knots({0, 0, 0, 0, 1, 1, 1}))});
    Bytes badSum = StraightPath("Summed");
    badSum[20] ^= 0x01;
    const Bytes otherMagic = Chunk({'P', 'L', 'C', 'E'}); // same bytes, same sum, other order
    struct Case {
        const char* what;
        Bytes file;
        std::vector<std::string> names;
        bool complete;
    } cases[] = {
        {"a knot chunk of the wrong length",
         Concat({Magic(), Count(3), StraightPath("A"), badKnots, StraightPath("C")}),
         {"A"},
         false},
        {"a header with a wrong sum",
         Concat({Magic(), Count(2), StraightPath("A"), badSum}),
         {"A"},
         false},
        {"other magic bytes of the right length and sum",
         Concat({otherMagic, Count(1), StraightPath("A")}),
         {"A"},
         true},
        {"a magic chunk of another length",
         Concat({Chunk({'P', 'C', 'L'}), Count(1), StraightPath("A")}),
         {},
         false},
        {"fewer paths than counted", Concat({Magic(), Count(3), StraightPath("A")}), {"A"}, false},
        {"an empty file", {}, {}, false},
        {"P = -1", Concat({Magic(), Count(1), Chunk(Header(-1, 8, false, "N", 1))}), {}, false},
        {"P = 2^30",
         Concat({Magic(), Count(1), Chunk(Header(1 << 30, (1 << 30) + 4, false, "H", 1))}),
         {},
         false},
        {"K = 2^30 with a short file",
         Concat({Magic(), Count(1), Chunk(Header(4, 1 << 30, false, "K", 1))}),
         {},
         false},
        {"K <= P",
         Concat({Magic(), Count(1), Chunk(Header(4, 4, false, "E", 1)),
                 Chunk(Points({{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}})),
                 Chunk(Knots({0, 0, 1, 1}))}),
         {},
         false},
        {"K = P + 1 (degree 0)",
         Concat({Magic(), Count(1), Chunk(Header(2, 3, false, "Z", 1)),
                 Chunk(Points({{0, 0, 0, 1}, {1, 0, 0, 1}})), Chunk(Knots({0, 0.5, 1}))}),
         {},
         false},
        {"one point", Concat({Magic(), Count(1), Chunk(Header(1, 3, false, "O", 1))}), {}, false},
    };
    for (const Case& c : cases) {
        WriteAll(kPathsFile, c.file);
        VKestrelWorkspace w(false);
        EXPECT_EQ(w.LoadCustomPaths(), c.complete) << c.what;
        EXPECT_EQ(NamesOf(w), c.names) << c.what;
        EXPECT_EQ(w.CustomPathCount(), std::int32_t(c.names.size())) << c.what;
    }
}

TEST_F(CustomPathsFile, AShorterSaveOverALongerFileLoadsTheNewCount) {
    WriteAll(kPathsFile,
             Concat({Magic(), Count(3), StraightPath("A"), StraightPath("B"), StraightPath("C")}));
    {
        VKestrelWorkspace w(false);
        ASSERT_TRUE(w.LoadCustomPaths());
        ASSERT_EQ(w.CustomPathCount(), 3);
        auto* kept = new VCustomPathData();
        const VCustomPathData& first = *w.GetCustomPath(1);
        ASSERT_TRUE(kept->Set(first.pointCount, first.points, first.knotCount, first.knots,
                              first.closed, first.startTangent, first.startNormal));
        std::strcpy(kept->name, "Only");
        kept->editKind = first.editKind;
        w.ClearCustomPaths();
        w.AddCustomPath(kept);
        w.SaveCustomPaths();
    }
    EXPECT_EQ(ReadAll(kPathsFile), Concat({Magic(), Count(1), StraightPath("Only")}))
        << "the new file replaces the old one whole, without its tail";
    VKestrelWorkspace w(false);
    EXPECT_TRUE(w.LoadCustomPaths());
    EXPECT_EQ(NamesOf(w), std::vector<std::string>{"Only"});
}

TEST_F(CustomPathsFile, ALongNameIsCutToTheRecordsField) {
    const std::string name(298, 'n');
    WriteAll(kPathsFile, Concat({Magic(), Count(1), StraightPath(name)}));
    VKestrelWorkspace w(false);
    ASSERT_TRUE(w.LoadCustomPaths());
    EXPECT_EQ(std::strlen(w.GetCustomPath(1)->name), std::size_t(VCustomPathData::kNameSize - 1));
}

TEST_F(CustomPathsFile, AWorkspaceLoadBringsItsPathsAndTextures) {
    {
        VKestrelWorkspace w(false);
        w.fApp.storedFlag = 1;
        w.AddCustomTexture(0, "/textures/granite.bmp");
        w.AddCustomPath(Record("Arc", false, 1,
                               {KVector3D(0, 0, 0, 1), KVector3D(1, 1, 0, 1), KVector3D(2, 1, 0, 1),
                                KVector3D(3, 0, 0, 1)},
                               {0, 0, 0, 0, 1, 1, 1, 1})
                            .release());
        w.Save();
    }
    auto w = Loaded();
    ASSERT_EQ(w->CustomTextureCount(), 1);
    std::uint16_t id = 9;
    char path[256];
    ASSERT_TRUE(w->GetCustomTexture(1, id, path));
    EXPECT_EQ(id, 0);
    EXPECT_STREQ(path, "/textures/granite.bmp");
    EXPECT_FALSE(w->GetCustomTexture(2, id, path));
    EXPECT_EQ(NamesOf(*w), std::vector<std::string>{"Arc"});

    // The texture record as stored: identifier, then the path in 256 bytes.
    VPreferences store(VKestrelWorkspace::kFamily, VKestrelWorkspace::kProduct,
                       VKestrelWorkspace::kSection);
    std::uint8_t record[300] = {};
    EXPECT_EQ(store.GetValue("CT 1", record, sizeof record), 258u);
    EXPECT_STREQ(reinterpret_cast<char*>(record + 2), "/textures/granite.bmp");
}

// A damaged record sends the records and the texture choice back to their
// defaults, but the custom paths, kept in their own file, still load, and
// the save that follows writes them back whole.
TEST_F(CustomPathsFile, ADamagedRecordKeepsTheCustomPathsOfTheirOwnFile) {
    for (const char* damaged : {"App", "Camera", "Analytic Prefs"}) {
        SCOPED_TRACE(damaged);
        {
            VKestrelWorkspace w(false);
            w.fApp.storedFlag = 1;
            w.fCamera.viewIndex = 3;
            w.AddCustomTexture(0, "/textures/granite.bmp");
            for (const char* name : {"My Wave", "Loop"})
                w.AddCustomPath(Record(name, false, 1,
                                       {KVector3D(0, 0, 0, 1), KVector3D(1, 1, 0, 1),
                                        KVector3D(2, 1, 0, 1), KVector3D(3, 0, 0, 1)},
                                       {0, 0, 0, 0, 1, 1, 1, 1})
                                    .release());
            w.Save();
        }
        const Bytes pathsFile = ReadAll(kPathsFile);
        Bytes file = ReadAll(kPreferences);
        const std::string key = std::string(damaged) + '\0';
        const auto at = std::search(file.begin(), file.end(), key.begin(), key.end());
        ASSERT_NE(at, file.end());
        at[std::ptrdiff_t(key.size()) + 2] ^= 0x10; // a bit inside the record
        WriteAll(kPreferences, file);

        auto w = Loaded();
        EXPECT_EQ(w->fCamera.viewIndex, -1) << "the records fall back";
        EXPECT_EQ(w->CustomTextureCount(), 0);
        EXPECT_EQ(NamesOf(*w), (std::vector<std::string>{"My Wave", "Loop"}));
        w->Save();
        EXPECT_EQ(ReadAll(kPathsFile), pathsFile) << "saved back unchanged";
        EXPECT_EQ(NamesOf(*Loaded()), (std::vector<std::string>{"My Wave", "Loop"}));
    }
}

TEST_F(CustomPathsFile, ATextureCountedButMissingGivesAnEmptyPath) {
    {
        VPreferences store(VKestrelWorkspace::kFamily, VKestrelWorkspace::kProduct,
                           VKestrelWorkspace::kSection);
        const std::int32_t two = 2;
        store.SetLong("Num Custom Texture", &two);
        std::uint8_t record[258] = {7, 0};
        std::strcpy(reinterpret_cast<char*>(record + 2), "/t/one.bmp");
        store.SetValue("CT 1", record, sizeof record);
        const std::int32_t huge = 0x7fffffff;
        store.SetLong("Other", &huge);
    }
    VKestrelWorkspace w(false);
    {
        const VPreferences store(VKestrelWorkspace::kFamily, VKestrelWorkspace::kProduct,
                                 VKestrelWorkspace::kSection);
        w.LoadCustomTextures(store);
    }
    ASSERT_EQ(w.CustomTextureCount(), 2);
    std::uint16_t id = 0;
    char path[256];
    ASSERT_TRUE(w.GetCustomTexture(1, id, path));
    EXPECT_EQ(id, 7);
    EXPECT_STREQ(path, "/t/one.bmp");
    ASSERT_TRUE(w.GetCustomTexture(2, id, path));
    EXPECT_STREQ(path, "");
}

} // namespace
