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
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

namespace {

// Builds paths files byte by byte, has VKestrelWorkspace load them, and compares the paths that
// come back, the damage it reports and the files left after a save. A file is a magic chunk, a
// count chunk, then a header, a points and a knots chunk for each path; the helpers below write
// these independently of the code under test. Loading stops at the first path that fails, so
// several tests put a sound path before the bad one to see it survive. Tests near the end also
// store texture records in the preferences.
constexpr const char* kPathsFile = "Quintara 3D Emberline Custom Paths";

void PutU32(Bytes& b, std::uint32_t v) {
    // Low byte first whatever the machine: 0x01020304 goes out as 04 03 02 01.
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

// A chunk: length, data, the data's sum of signed bytes.
Bytes Chunk(const Bytes& data) {
    Bytes c;
    PutU32(c, std::uint32_t(data.size()));
    c.insert(c.end(), data.begin(), data.end());
    std::int32_t sum = 0;
    // Bytes from 0x80 up count as negative, so 0xFF adds -1. 'PCLE' sums to 80 + 67 + 76 + 69 =
    // 292. The sum ignores the order of the bytes, which the case with other magic bytes makes use
    // of.
    for (std::uint8_t v : data) sum += std::int8_t(v);
    PutU32(c, std::uint32_t(sum));
    return c;
}

// The data comes to 312 bytes: two counts of 4, the closed flag, 299 for the name, the edit kind
// and three zero bytes. With length and sum the chunk takes 320, a figure the offsets in the
// flipped byte test rest on. The name must not exceed the 299 bytes of its field.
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
        // Each point is 20 bytes: a zero word, then x, y, z and w as floats.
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
    // Eight knots for four points make degree 8 - 4 - 1 = 3, which edit kind 1 calls for. The
    // chunks take 320 + 88 + 72 = 480 bytes whatever the name, and x moves the path's middle.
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
    // The start tangent and normal are set to unit vectors here but are not part of the file, so a
    // path read back does not have them.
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
        // True makes the constructor load from the folder; a workspace made with false starts
        // empty and waits for LoadCustomPaths.
        return std::make_unique<VKestrelWorkspace>(true);
    }
    std::vector<std::string> NamesOf(const VKestrelWorkspace& w) {
        std::vector<std::string> names;
        for (std::int32_t i = 1; i <= w.CustomPathCount(); ++i)
            names.push_back(w.GetCustomPath(i)->name);
        return names;
    }
};

// Two unlike paths: one closed, weighted and cubic, the other open, of degree 5 - 3 - 1 = 1 and
// edit kind 0. The file must match to the byte before it is read back, so that a matching mistake
// in writing and reading cannot hide.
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
    // x, y and z are kept as given, not divided by the weight 2.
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

// A damaged file loads up to the damage; the save that follows keeps the
// file as it was beside the new one, so that nothing it held is lost.
TEST_F(CustomPathsFile, DamageDropsThePathAndThoseAfterItAndASaveKeepsTheOriginal) {
    // The header promises 8 knots, 64 bytes, while the chunk holds 7 with a correct length and sum
    // of its own. Only the comparison with the header's count can refuse it.
    const Bytes badKnots =
        Concat({Chunk(Header(4, 8, false, "Bad", 1)),
                Chunk(Points({{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}})),
                Chunk(Knots({0, 0, 0, 0, 1, 1, 1}))});
    Bytes badSum = StraightPath("Summed");
    // Byte 20 is data byte 16, in the zero padding behind the name, which starts at data byte 9
    // and is six characters long. The padding is part of the sum, so this flip alone spoils the
    // chunk.
    badSum[20] ^= 0x01;
    const Bytes otherMagic = Chunk({'P', 'L', 'C', 'E'}); // same bytes, same sum, other order
    // complete is the answer expected of LoadCustomPaths. The case with other magic bytes expects
    // true: the chunk's length and sum are checked, not its letters. The counts of 2^30 test the
    // size arithmetic: in 32 bits, 2^30 points of 20 bytes or 2^30 knots of 8 come to exactly 0,
    // the size of an empty chunk. Knots less points less 1 is the degree, so 3 knots for 2 points
    // give 0 and 4 for 4 give -1; both are refused.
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
        SCOPED_TRACE(c.what);
        WriteAll(kPathsFile, c.file);
        VKestrelWorkspace w(false);
        EXPECT_EQ(w.LoadCustomPaths(), c.complete);
        EXPECT_EQ(NamesOf(w), c.names);
        EXPECT_EQ(w.CustomPathCount(), std::int32_t(c.names.size()));
        // An empty file also fails to load but holds nothing worth keeping, so it does not count
        // as damaged and no copy is made.
        const bool damaged = !c.complete && !c.file.empty();
        EXPECT_EQ(w.CustomPaths().damaged, damaged);
        EXPECT_EQ(w.CustomPaths().pathsRead, std::int32_t(c.names.size()));

        ASSERT_TRUE(w.SaveCustomPaths());
        const std::string kept = std::string(kPathsFile) + ".damaged1";
        EXPECT_EQ(w.CustomPaths().keptAs, damaged ? PathOf(kept) : std::string());
        EXPECT_EQ(Exists(kept), damaged);
        if (damaged) {
            EXPECT_EQ(ReadAll(kept), c.file) << "the original, as it was";
        }
        VKestrelWorkspace back(false);
        EXPECT_TRUE(back.LoadCustomPaths());
        EXPECT_EQ(NamesOf(back), c.names);
        // Frees the number, so that the next case finds .damaged1 unused again. Where no copy was
        // made there is nothing to remove, which is no error.
        std::filesystem::remove(PathOf(kept));
    }
}

// One byte flipped anywhere in a file of two paths: in the magic or count
// chunk or the first path nothing loads, in the second path the first
// loads. Each save keeps the damaged file under the next free number.
TEST_F(CustomPathsFile, AFlippedByteLosesNothingOnceSaved) {
    const Bytes first = StraightPath("First"), second = StraightPath("Second", 20);
    const Bytes file = Concat({Magic(), Count(2), first, second});
    // head is 12 + 12 = 24 and secondAt 24 + 480 = 504, in a file of 984 bytes. Within a path the
    // header's data starts at 4, the points' at 324 and the knots' at 412; offset 330 is thus byte
    // 6 of the points data, in the x of the first point.
    const std::size_t head = Magic().size() + Count(2).size(), secondAt = head + first.size();
    struct Case {
        std::size_t at;
        std::vector<std::string> names;
    } cases[] = {
        {0, {}},                      // the magic chunk's length
        {6, {}},                      // the magic bytes
        {head - 1, {}},               // the count chunk's sum
        {head + 4, {}},               // the first header's point count
        {head + 13, {}},              // the first path's name
        {head + 330, {}},             // the first path's points
        {secondAt - 10, {}},          // the first path's knots
        {secondAt + 2, {"First"}},    // the second header's length
        {secondAt + 100, {"First"}},  // the second path's name field
        {secondAt + 340, {"First"}},  // the second path's points
        {file.size() - 1, {"First"}}, // the last sum
    };
    int saves = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        Bytes damaged = file;
        // One bit of one byte moves the signed sum by 32, up or down, so a flip in the data cannot
        // cancel out.
        damaged[c.at] ^= 0x20;
        WriteAll(kPathsFile, damaged);
        auto w = Loaded();
        EXPECT_EQ(NamesOf(*w), c.names);
        EXPECT_TRUE(w->CustomPaths().damaged);
        EXPECT_EQ(w->CustomPaths().pathsRead, std::int32_t(c.names.size()));
        ASSERT_TRUE(w->SaveCustomPaths());
        // Earlier copies stay in the folder here, so the number climbs with each case, from 1 to
        // 11.
        const std::string kept = std::string(kPathsFile) + ".damaged" + std::to_string(++saves);
        EXPECT_EQ(w->CustomPaths().keptAs, PathOf(kept));
        EXPECT_EQ(ReadAll(kept), damaged);
        EXPECT_EQ(NamesOf(*Loaded()), c.names) << "the new file holds what was read";
    }
}

// Paths whose chunks are sound but that cannot be built: the path and those
// after it are not loaded, as for a damaged chunk, and the reason is told.
TEST_F(CustomPathsFile, APathThatCannotBeBuiltIsDamage) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    using P = std::array<float, 4>;
    const std::initializer_list<P> good = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}, {3, 0, 0, 1}};
    // why is a piece of the reason the workspace must give. The empty range case has degree 6 - 3
    // - 1 = 2, so the curve runs from knots[2] to knots[3], both 1, although the knots as a whole
    // span 0 to 2. The repeated case has degree 7 - 5 - 1 = 1 and holds the inner knot 1 three
    // times. The last curve is sound by itself and fails only because edit kind 1 asks for degree
    // 3.
    struct Case {
        const char* what;
        std::uint8_t editKind;
        std::vector<P> points;
        std::vector<double> knots;
        const char* why;
    } cases[] = {
        {"knots all 0", 1, good, {0, 0, 0, 0, 0, 0, 0, 0}, "span no length"},
        {"knots reversed", 1, good, {1, 1, 1, 1, 0, 0, 0, 0}, "decrease"},
        {"one knot going back", 0, good, {0, 0, 0, 0, 1, 1, 0.5, 1}, "decrease"},
        {"a NaN knot", 1, good, {0, 0, 0, 0, nan, 1, 1, 1}, "finite"},
        {"an infinite knot", 1, good, {0, 0, 0, 0, inf, inf, inf, inf}, "finite"},
        {"an empty range inside sound knots",
         0,
         {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}},
         {0, 0, 1, 1, 1, 2},
         "span no length"},
        {"a knot repeated beyond the degree",
         0,
         {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}, {3, 0, 0, 1}, {4, 0, 0, 1}},
         {0, 0, 1, 1, 1, 2, 2},
         "repeats"},
        {"a weight of 0",
         1,
         {{0, 0, 0, 1}, {1, 1, 0, 0}, {2, 1, 0, 1}, {3, 0, 0, 1}},
         {0, 0, 0, 0, 1, 1, 1, 1},
         "weight"},
        {"a negative weight",
         1,
         {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, -1}, {3, 0, 0, 1}},
         {0, 0, 0, 0, 1, 1, 1, 1},
         "weight"},
        {"an infinite point",
         1,
         {{0, 0, 0, 1},
          {1, std::numeric_limits<float>::infinity(), 0, 1},
          {2, 1, 0, 1},
          {3, 0, 0, 1}},
         {0, 0, 0, 0, 1, 1, 1, 1},
         "finite"},
        {"a Bezier-edited path of degree 2",
         1,
         {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}},
         {0, 0, 0, 1, 1, 1},
         "cubic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes points, knots;
        for (const P& p : c.points) {
            const Bytes one = Points({p});
            points.insert(points.end(), one.begin(), one.end());
        }
        for (double k : c.knots) {
            const Bytes one = Knots({k});
            knots.insert(knots.end(), one.begin(), one.end());
        }
        // Lengths, counts and sums all agree, so that the refusal can come only from building the
        // curve.
        const Bytes bad =
            Concat({Chunk(Header(std::int32_t(c.points.size()), std::int32_t(c.knots.size()), false,
                                 "W", c.editKind)),
                    Chunk(points), Chunk(knots)});
        // A stands before the bad path and must load; C is sound but comes after it and must not.
        WriteAll(kPathsFile,
                 Concat({Magic(), Count(3), StraightPath("A"), bad, StraightPath("C")}));
        VKestrelWorkspace w(false);
        EXPECT_FALSE(w.LoadCustomPaths());
        EXPECT_EQ(NamesOf(w), std::vector<std::string>{"A"});
        EXPECT_TRUE(w.CustomPaths().damaged);
        EXPECT_NE(w.CustomPaths().why.find("path 2 of 3: it cannot be built"), std::string::npos)
            << w.CustomPaths().why;
        EXPECT_NE(w.CustomPaths().why.find(c.why), std::string::npos) << w.CustomPaths().why;
    }
}

TEST_F(CustomPathsFile, AShorterSaveOverALongerFileLoadsTheNewCount) {
    // Three paths take 24 + 3 * 480 = 1464 bytes and the later save 504, so a file written over in
    // place would keep 960 old bytes.
    WriteAll(kPathsFile,
             Concat({Magic(), Count(3), StraightPath("A"), StraightPath("B"), StraightPath("C")}));
    {
        VKestrelWorkspace w(false);
        ASSERT_TRUE(w.LoadCustomPaths());
        ASSERT_EQ(w.CustomPathCount(), 3);
        // The copy is made before ClearCustomPaths, since first refers to a record inside the
        // workspace.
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
    // Starts at another value, so that the 0 checked below must come from the record.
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
    // 2 bytes of identifier and 256 of path: the answer is the record's stored size, not the 300
    // the buffer offers.
    EXPECT_EQ(store.GetValue("CT 1", record, sizeof record), 258u);
    EXPECT_STREQ(reinterpret_cast<char*>(record + 2), "/textures/granite.bmp");
}

// A damaged record sends the records and the texture choice back to their
// defaults, but the custom paths, kept in their own file, still load, and
// the save that follows writes them back whole.
TEST_F(CustomPathsFile, ADamagedRecordKeepsTheCustomPathsOfTheirOwnFile) {
    // Each round spoils one record of the three and makes the same checks: the camera and the
    // textures fall back even when it is another record that is damaged.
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
        // The closing NUL belongs to the search, so that a longer key starting with the same
        // letters does not match.
        const std::string key = std::string(damaged) + '\0';
        const auto at = std::search(file.begin(), file.end(), key.begin(), key.end());
        ASSERT_NE(at, file.end());
        // The value starts right behind the key's NUL, so this hits its third byte and leaves the
        // entry's length and key whole.
        at[std::ptrdiff_t(key.size()) + 2] ^= 0x10; // a bit inside the record
        WriteAll(kPreferences, file);

        auto w = Loaded();
        EXPECT_EQ(w->fCamera.viewIndex, -1) << "the records fall back";
        EXPECT_EQ(w->CustomTextureCount(), 0);
        EXPECT_EQ(NamesOf(*w), (std::vector<std::string>{"My Wave", "Loop"}));
        // The textures are gone by now but the paths are not; a save that wrote an empty list here
        // would lose them.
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
        // Identifier 7, low byte first; the rest of the 258 bytes starts as zeros. The count above
        // says two, but this is the only texture record stored.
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
    // path still held the first texture's text, so the empty string shows that the call wrote to
    // it.
    EXPECT_STREQ(path, "");
}

} // namespace
