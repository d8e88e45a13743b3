// The workspace records: their stored sizes, the file a save of the defaults
// writes (worked out by hand), and what a load makes of damaged, partial and
// foreign records.
#include "block_bytes.h"
#include "scratch_folder.h"

#include "app/persist/VKestrelWorkspace.h"
#include "app/persist/VPreferences.h"
#include "framework/VCLight.h"
#include "qd3d.h"

#include <algorithm>
#include <bit>
#include <memory>

namespace {

// Little-endian appends for hand-made records.
struct Writer {
    // The bytes appended so far. Each append returns the writer itself, so a whole record can be
    // written as one chain and taken out through this member.
    Bytes b;
    Writer& U8(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // The low byte goes first, whatever the byte order of the machine running the test: 80 becomes
    // 50 00, and 34952 (0x8888) becomes 88 88.
    Writer& U16(std::uint16_t v) { return U8(std::uint8_t(v)).U8(std::uint8_t(v >> 8)); }
    Writer& U32(std::uint32_t v) { return U16(std::uint16_t(v)).U16(std::uint16_t(v >> 16)); }
    // Appends the float's bit pattern, not a converted number: 1.0f is 0x3F800000 and lands as 00
    // 00 80 3F.
    Writer& F(float v) { return U32(std::bit_cast<std::uint32_t>(v)); }
    Writer& Zeros(std::size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    // Twenty bytes: four zeros, then the floats 0, 0, 0, 1. The camera record holds four of these.
    Writer& Slot() { return Zeros(4).F(0).F(0).F(0).F(1); }
};

// The record followed by its sum of signed bytes.
Bytes WithSum(Bytes record) {
    std::int32_t sum = 0;
    // The cast makes bytes from 0x80 up count as negative, so four 0xff bytes add -4 rather than
    // 1020. The loop must finish before the record is moved into the writer below.
    for (std::uint8_t v : record) sum += std::int8_t(v);
    Writer w{std::move(record)};
    w.U32(std::uint32_t(sum));
    return w.b;
}

// The default records as the file holds them, the App record with stored flag 1.
Bytes DefaultApp() {
    // Twelve record bytes and their sum, written out so that this one does not lean on WithSum:
    // 0xF3 is -13, and -13 + 3 + 1 + 64 + 64 + 1 = 120 = 0x78.
    return {0xF3, 0x03, 0x01, 0x00, 0x00, 0x00, 0x40, 0x40,
            0x01, 0x00, 0x00, 0x00, 0x78, 0x00, 0x00, 0x00};
}
Bytes DefaultCamera() {
    // 200 + 20 + 20 + 4 + 20 + 20 = 284 bytes, the camera's kSize. The 0xffffffff is the default
    // view index of -1. Each slot's 1.0f adds -128 + 63 = -65, so the sum is 4 * -65 - 4 = -264, a
    // negative sum stored as its unsigned 32-bit pattern.
    return WithSum(Writer{}.Zeros(200).Slot().Slot().U32(0xffffffffu).Slot().Slot().b);
}
Bytes DefaultLighting() {
    return WithSum(Writer{}.Zeros(144).U16(80).U16(65535).U16(65535).U16(65535).b);
}
Bytes DefaultText() {
    Writer w;
    // Two 32-bit and six 16-bit values make 20 bytes, so the text starts at offset 20. Its field
    // is 256 bytes wide, zero-filled after the 11 characters, which gives the 276 of kSize.
    w.U32(0).U32(1).U16(0).U16(26214).U16(65535).U16(0).U16(0).U16(34952);
    const std::string text = "Quintara 3D";
    w.b.insert(w.b.end(), text.begin(), text.end());
    return WithSum(w.Zeros(256 - text.size()).b);
}
Bytes DefaultAlignment() {
    return WithSum(Writer{}.F(50).F(0).F(0).F(0).F(10).F(10).F(0).F(4).b);
}
Bytes DefaultAnalytic() {
    Writer w;
    // Eighteen 32-bit values, 72 bytes. All of them are below 128, so the byte sum is simply their
    // total, 597, stored as 55 02 00 00.
    for (std::uint32_t v : {0, 0, 0, 0, 40, 60, 30, 80, 45, 66, 40, 73, 40, 40, 11, 33, 12, 27})
        w.U32(v);
    return WithSum(w.b);
}

class Workspace : public ScratchFolderTest {};

// Works for a record type that has a kSize and a matching Pack and Unpack; only a
// default-constructed record is tried. Packing, unpacking and packing again must give the same
// bytes.
template <class Record>
void ExpectPacksExactly() {
    // Two packings over different fillings agree on every record byte and
    // leave the bytes after the record alone.
    Bytes a(Record::kSize + 8, 0xAB), b(Record::kSize + 8, 0x54);
    Record r;
    Pack(r, a.data());
    Pack(r, b.data());
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + Record::kSize, b.begin()));
    EXPECT_TRUE(std::all_of(a.begin() + Record::kSize, a.end(), [](auto v) { return v == 0xAB; }));
    Record back;
    Unpack(back, a.data());
    Bytes again(Record::kSize, 0);
    Pack(back, again.data());
    EXPECT_TRUE(std::equal(again.begin(), again.end(), a.begin()));
}

TEST(WorkspaceRecords, EachPacksToItsStoredSize) {
    static_assert(WorkspaceApp::kSize == 12 && WorkspaceCamera::kSize == 284 &&
                  WorkspaceLighting::kSize == 152 && WorkspaceText::kSize == 276);
    ExpectPacksExactly<WorkspaceApp>();
    ExpectPacksExactly<WorkspaceModel>();
    ExpectPacksExactly<WorkspaceModelPosition>();
    ExpectPacksExactly<WorkspaceCamera>();
    ExpectPacksExactly<WorkspaceLighting>();
    ExpectPacksExactly<WorkspaceFont>();
    ExpectPacksExactly<WorkspacePaths>();
    ExpectPacksExactly<WorkspaceText>();
    ExpectPacksExactly<WorkspaceTextAlignment>();
    ExpectPacksExactly<WorkspaceSwitches>();
    ExpectPacksExactly<WorkspaceRendering>();
    ExpectPacksExactly<WorkspaceAnalyticPrefs>();
}

TEST(WorkspaceRecords, ByteSumTakesBytesAsSigned) {
    const std::uint8_t bytes[] = {0xF3, 0x03, 0x01, 0x40, 0x40, 0x01, 0xFF};
    // -13 + 3 + 1 + 64 + 64 + 1 - 1 = 119; with unsigned bytes it would be 631. The check below
    // takes only the first six bytes, which leaves out the final -1 and gives 120.
    EXPECT_EQ(VKestrelWorkspace::ByteSum(bytes, sizeof bytes), 119);
    EXPECT_TRUE(VKestrelWorkspace::CheckSum(bytes, 6, 120));
}

TEST_F(Workspace, LoadingOverAnEmptyFolderWritesNothing) {
    // Passing true makes the constructor load from the settings folder, while false gives the
    // plain defaults; the other tests build on this difference.
    VKestrelWorkspace w(true);
    EXPECT_STREQ(w.GetText(), "Quintara 3D");
    EXPECT_EQ(w.fCamera.viewIndex, -1);
    EXPECT_EQ(w.fFont.index, -1);
    EXPECT_EQ(w.fPaths.index, 1);
    EXPECT_EQ(w.fText.surface, 1);
    EXPECT_STREQ(w.GetCustomPathsFileName(), "Quintara 3D Emberline Custom Paths");
    EXPECT_TRUE(ReadAll(kPreferences).empty()) << "a load writes nothing: only a save does";
}

TEST_F(Workspace, SavingTheDefaultsWritesThreeHandWorkedBlocks) {
    VKestrelWorkspace w(false);
    // Matches the flag in DefaultApp's bytes, which the comparison below expects. Entry order
    // counts too, because the file is compared as a whole, and the custom texture count is the one
    // entry here without a sum.
    w.fApp.storedFlag = 1;
    w.Save();
    const Bytes expected = Concat({
        Block(1, 469, 1, "Settings",
              {Entry("App", DefaultApp()), Entry("Model", WithSum(Bytes(264, 0))),
               Entry("Model Position", WithSum(Bytes(96, 0))),
               Entry("Font", WithSum({0xff, 0xff, 0xff, 0xff})),
               Entry("Paths", WithSum({1, 0, 0, 0})),
               Entry("Switches", WithSum({1, 1, 1, 1, 1, 0, 0, 0}))}),
        Block(2, 484, 1, "Settings",
              {Entry("Camera", DefaultCamera()), Entry("Lighting", DefaultLighting()),
               Entry("Rendering", WithSum({0xff, 0xff, 0, 0}))}),
        Block(0, 458, 0, "Settings",
              {Entry("Text", DefaultText()), Entry("Text Alignment", DefaultAlignment()),
               Entry("Analytic Prefs", DefaultAnalytic()),
               Entry("Num Custom Texture", {0, 0, 0, 0})}),
    });
    EXPECT_EQ(ReadAll(kPreferences), expected);
    EXPECT_EQ(expected.size(), 1536u);
    // No custom paths: the magic chunk and a count of 0.
    EXPECT_EQ(ReadAll("Quintara 3D Emberline Custom Paths"),
              Bytes({0x04, 0x00, 0x00, 0x00, 0x50, 0x43, 0x4C, 0x45, 0x24, 0x01, 0x00, 0x00,
                     0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

// A workspace with a value off its default in every record.
void SetEveryRecord(VKestrelWorkspace& w) {
    // Has to be 1 for a later load to take anything beyond the App record; with 0 the other
    // records come back as defaults.
    w.fApp.storedFlag = 1;
    w.fApp.linkFlag = 1;
    w.fApp.lightIconSize = 4.0f;
    w.fApp.toolTips = 0;
    w.fModel.reserved[7] = 3;
    w.fModelPosition.translation = {1, 2, 3, 1};
    w.fCamera.viewIndex = 4;
    w.fCamera.fieldOfView = 45.0f;
    // Stays within the limit of five lights, so the load's clamp does not alter it.
    w.fLighting.count = 2;
    w.fLighting.colors[1] = {0.5f, 0.25f, 1.0f};
    w.fFont.index = 3;
    w.fPaths.index = 6;
    w.SetText("Hello");
    w.fTextAlignment.rotate = 30.0f;
    w.fSwitches.grid = 0;
    w.fRendering.renderer = 2;
    w.fAnalyticPrefs.parameters[3] = {5, 6};
}

void ExpectEveryRecordRestored(const VKestrelWorkspace& w) {
    EXPECT_EQ(w.fApp.lightIconSize, 4.0f);
    EXPECT_EQ(w.fModel.reserved[7], 3);
    EXPECT_EQ(w.fModelPosition.translation[1], 2.0f);
    EXPECT_EQ(w.fCamera.viewIndex, 4);
    EXPECT_EQ(w.fLighting.count, 2);
    EXPECT_EQ(w.GetLightColor(1)[1], 0.25f);
    EXPECT_EQ(w.fFont.index, 3);
    EXPECT_EQ(w.fPaths.index, 6);
    EXPECT_STREQ(w.GetText(), "Hello");
    EXPECT_EQ(w.fTextAlignment.rotate, 30.0f);
    EXPECT_EQ(w.fSwitches.grid, 0);
    EXPECT_EQ(w.fRendering.renderer, 2);
    EXPECT_EQ(w.fAnalyticPrefs.parameters[3][1], 6);
}

void ExpectEveryDefault(const VKestrelWorkspace& w) {
    const VKestrelWorkspace d(false);
    // Compares two records by their packed form, so only bytes that reach the file count and
    // padding inside the structs cannot cause a false difference.
    const auto same = [](const auto& a, const auto& b) {
        using R = std::decay_t<decltype(a)>;
        Bytes x(R::kSize), y(R::kSize);
        Pack(a, x.data());
        Pack(b, y.data());
        return x == y;
    };
    EXPECT_TRUE(same(w.fApp, d.fApp));
    EXPECT_TRUE(same(w.fModel, d.fModel));
    EXPECT_TRUE(same(w.fModelPosition, d.fModelPosition));
    EXPECT_TRUE(same(w.fCamera, d.fCamera));
    EXPECT_TRUE(same(w.fLighting, d.fLighting));
    EXPECT_TRUE(same(w.fFont, d.fFont));
    EXPECT_TRUE(same(w.fPaths, d.fPaths));
    EXPECT_TRUE(same(w.fText, d.fText));
    EXPECT_TRUE(same(w.fTextAlignment, d.fTextAlignment));
    EXPECT_TRUE(same(w.fSwitches, d.fSwitches));
    EXPECT_TRUE(same(w.fRendering, d.fRendering));
    EXPECT_TRUE(same(w.fAnalyticPrefs, d.fAnalyticPrefs));
}

TEST_F(Workspace, ASavedWorkspaceLoadsBack) {
    {
        // The inner scope destroys the saving workspace first, so the values checked afterwards
        // can only have come from what was stored.
        VKestrelWorkspace w(false);
        SetEveryRecord(w);
        w.Save();
    }
    VKestrelWorkspace w(true);
    ExpectEveryRecordRestored(w);
}

// Runs once for each record key. One damaged record must send all twelve records back to their
// defaults, not just the damaged one.
class FlippedRecord : public Workspace, public ::testing::WithParamInterface<const char*> {};

TEST_P(FlippedRecord, RestoresEveryDefault) {
    {
        VKestrelWorkspace w(false);
        SetEveryRecord(w);
        w.Save();
    }
    Bytes file = ReadAll(kPreferences);
    // The terminating zero is part of the search, so "Model" does not match "Model Position" and
    // "Text" does not match "Text Alignment". It also makes key.size() the exact distance from the
    // match to the value.
    const std::string key = std::string(GetParam()) + '\0';
    const auto at = std::search(file.begin(), file.end(), key.begin(), key.end());
    ASSERT_NE(at, file.end());
    // Flipping the lowest bit changes the signed sum by exactly one either way, so the stored sum
    // can no longer match. For App, 0xF3 (-13) becomes 0xF2 (-14).
    at[std::ptrdiff_t(key.size())] ^= 0x01; // the record's first byte
    WriteAll(kPreferences, file);

    VKestrelWorkspace w(true);
    ExpectEveryDefault(w);
}

INSTANTIATE_TEST_SUITE_P(EachRecord, FlippedRecord,
                         ::testing::Values("App", "Model", "Model Position", "Camera", "Lighting",
                                           "Font", "Paths", "Text", "Text Alignment", "Switches",
                                           "Rendering", "Analytic Prefs"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, so "Model Position" becomes "ModelPosition".
                             std::erase(name, ' ');
                             return name;
                         });

TEST_F(Workspace, StoredFlagZeroRestoresOnlyTheApplicationOptions) {
    {
        VKestrelWorkspace w(false);
        SetEveryRecord(w);
        w.fApp.storedFlag = 0;
        w.Save();
    }
    VKestrelWorkspace w(true);
    EXPECT_EQ(w.fApp.linkFlag, 1);
    EXPECT_EQ(w.fApp.lightIconSize, 4.0f);
    EXPECT_EQ(w.fApp.toolTips, 0);
    EXPECT_EQ(w.fFont.index, -1);
    EXPECT_STREQ(w.GetText(), "Quintara 3D");
    EXPECT_EQ(w.fCamera.viewIndex, -1);
}

// Records written straight into the store, with correct sums.
class ForeignRecords : public Workspace {
protected:
    void Store(const char* key, const Bytes& value) {
        VPreferences p("Quintara 3D", "EmberlineFilter", "Settings");
        // A failed ASSERT returns from this helper only; the calling test is marked as failed but
        // carries on.
        ASSERT_TRUE(p.SetValue(key, value.data(), std::uint32_t(value.size())));
    }
};

TEST_F(ForeignRecords, TheLightCountIsClampedToFive) {
    // Supplies a stored flag of 1, without which the load would pass over the Lighting record.
    Store("App", DefaultApp());
    for (std::uint16_t count : {std::uint16_t(9), std::uint16_t(0xffff)}) {
        // 2 + 142 + 2 + 6 = 152 bytes with a correct sum, so the count alone is out of range. 9 is
        // cut to 5, while 0xffff, which is -1 as a signed 16-bit value, becomes 0.
        Store("Lighting", WithSum(Writer{}.U16(count).Zeros(142).U16(80).Zeros(6).b));
        VKestrelWorkspace w(true);
        EXPECT_EQ(w.fLighting.count, count == 9 ? 5 : 0);
    }
}

TEST_F(ForeignRecords, AnUnterminatedTextIsCutTo255Characters) {
    Store("App", DefaultApp());
    Bytes text = Writer{}.U32(0).U32(1).Zeros(12).b;
    // Fills the whole 256-byte text field and leaves no terminator. The sum is valid, so the
    // record is accepted and the load itself has to end the string, at the cost of the last
    // character.
    text.insert(text.end(), 256, 'q');
    Store("Text", WithSum(text));
    VKestrelWorkspace w(true);
    EXPECT_EQ(std::string(w.GetText()), std::string(255, 'q'));
}

TEST_F(ForeignRecords, AShorterRecordKeepsTheDefaultsBytesAndFailsItsSum) {
    Store("App", DefaultApp());
    // A save writes the four-byte index followed by a four-byte sum. Here the sum is absent, so
    // the 3 must not be taken and the index stays at -1.
    Store("Font", {3, 0, 0, 0});
    VKestrelWorkspace w(true);
    EXPECT_EQ(w.fFont.index, -1);
}

TEST_F(Workspace, FiveLightsAreStoredAndASixthIsNot) {
    // The 3D library is started before any light is created and shut down only after the last
    // light check.
    ASSERT_EQ(Q3Initialize(), kQ3Success);
    {
        VKestrelWorkspace w(false);
        w.ClearLights();
        for (int i = 0; i < 6; ++i) {
            VCPointLight light(std::uint32_t(i + 1), KMatrix4x4());
            // Position and colour both encode the loop index, so the checks after loading show
            // which lights were kept and that each colour still belongs to its position. The light
            // with x = 5 is the one dropped.
            light.Translate(KVector3D(float(i), 0, 0));
            light.SetColor(0.1f * float(i), 0, 0);
            w.SetLightColor(light);
            w.AddLightPosition(light);
        }
        EXPECT_EQ(w.fLighting.count, 5);
        w.fApp.storedFlag = 1;
        w.Save();
    }
    VKestrelWorkspace w(true);
    ASSERT_EQ(w.fLighting.count, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w.GetLightPosition(i).x, float(i));
        EXPECT_FLOAT_EQ(w.GetLightColor(i)[0], 0.1f * float(i));
    }
    // Index 5 equals the count and is the first one out of range. The exception must be caught as
    // a std::int32_t; another type fails the check.
    EXPECT_THROW(w.GetLightPosition(5), std::int32_t);
    EXPECT_EQ(Q3Exit(), kQ3Success);
}

} // namespace
