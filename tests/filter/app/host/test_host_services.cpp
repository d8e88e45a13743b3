// Tests of the host's procedures and suites, calls through them, and the
// warnings they show.
#include "app/host/CountedStrings.h"
#include "app/host/HostMemory.h"
#include "app/host/HostServices.h"

#include "win32/win32.h"
#include "win32/win_headless.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// A host buffer suite over the heap, refusing buffers above a limit.
struct BufferHost {
    // The state is static because the suite holds plain function pointers, which carry no object.
    // Tests set the reported free space and the largest size granted separately, so a host can
    // claim more than it gives.
    static inline std::int32_t space = 0;
    static inline std::int32_t largest = 0;
    // Each size asked for, refused ones included, in order. It outlives a test, so a test that
    // reads it clears it first.
    static inline std::vector<std::int32_t> asked;
    static OSErr Allocate(std::int32_t size, BufferID* buffer) {
        // Noted before the limit is checked, so that refused attempts are seen too. A refusal
        // leaves the caller's buffer id as it was.
        asked.push_back(size);
        if (size > largest) return -108;
        *buffer = reinterpret_cast<BufferID>(new char[static_cast<std::size_t>(size)]);
        return 0;
    }
    // The buffer id is the heap address itself, so locking only hands it back and unlocking has
    // nothing to do.
    static void* Lock(BufferID buffer, std::uint8_t) { return buffer; }
    static void Unlock(BufferID) {}
    static void Free(BufferID buffer) { delete[] reinterpret_cast<char*>(buffer); }
    static std::int32_t Space() { return space; }
};

// Version 2 with five routines is the state that TestBufferProcs accepts; tests spoil a single
// field of it at a time.
BufferProcs MakeBufferProcs() {
    return BufferProcs{2,
                       5,
                       BufferHost::Allocate,
                       BufferHost::Lock,
                       BufferHost::Unlock,
                       BufferHost::Free,
                       BufferHost::Space};
}

// A host handle suite over the layer's own handles.
void* LockOwn(HostHandle handle, std::uint8_t) {
    return HandleData(handle);
}
void UnlockOwn(HostHandle) {}
OSErr SetSizeOwn(HostHandle handle, std::int32_t size) {
    // SetHandleSize returns nothing, so its outcome is read from GetMemError straight afterwards,
    // before another memory call can replace it.
    SetHandleSize(handle, size);
    return GetMemError();
}

// Version 1 with all six routines. The create, dispose and size slots take the layer's functions
// directly, while the others need small adapters to fit the suite's signatures.
HandleProcs MakeHandleProcs() {
    return HandleProcs{1,          6,       NewHandle, DisposeHandle, GetHandleSize,
                       SetSizeOwn, LockOwn, UnlockOwn};
}

// A module of the filter's own with two strings, one past 255 characters,
// a string pair for an information box, and raw data of a type of its own.
constexpr UINT kNameString = 500;
// Its text has 300 characters, 45 more than a counted string holds.
constexpr UINT kLongString = 501;
constexpr UINT kNoteString = 600; // and its caption, 601
// The zero byte before the end would stop any code that took the data for text after three bytes.
constexpr std::uint8_t kTable[] = {0x10, 0x20, 0x30, 0x00, 0x40};

// The string table keeps only a pointer to the characters, so the string is static and lives as
// long as the module.
const std::string& LongText() {
    static const std::string text(300, 'k');
    return text;
}

// Registers the module on first use. The counts 4 and 1 in the table are written by hand and have
// to follow the two arrays when an entry is added.
HINSTANCE ResourceModule() {
    static const W32StringResource strings[] = {
        {kNameString, "Kestrel"},
        {kLongString, LongText().c_str()},
        {kNoteString, "The render is done."},
        {kNoteString + 1, "Emberline Note"},
    };
    // The name "#7" is the text form of resource number 7, which is how a lookup by number finds
    // it.
    static const W32DataResource data[] = {{"TABL", "#7", kTable, sizeof kTable}};
    static const W32ResourceTable table{nullptr, 0, strings, 4, nullptr, 0,
                                        nullptr, 0, nullptr, 0, data,    1};
    static const HINSTANCE instance = W32RegisterModule("host-services-tests", &table);
    return instance;
}

// The array reference accepts only literals of four characters plus their NUL, so a code of the
// wrong length does not compile.
std::uint32_t Code(const char (&text)[5]) {
    return BytesToCode(reinterpret_cast<const std::uint8_t*>(text));
}

// The reset clears the recorded message boxes, which the tests count from zero.
class HostServicesTest : public ::testing::Test {
protected:
    void SetUp() override { w32::headless::Reset(); }
    void TearDown() override { w32::headless::Reset(); }
};

// The test result and the newer flag are separate answers. Only a version above the expected one
// sets the flag; a missing suite, an older version, too few routines or an unset routine just
// fail.
TEST_F(HostServicesTest, SuitesPassOnlyAtTheirVersionWithTheirRoutines) {
    BufferProcs buffer = MakeBufferProcs();
    // Starts as true so that the first call has to clear it.
    bool newer = true;
    EXPECT_TRUE(TestBufferProcs(&buffer, &newer));
    EXPECT_FALSE(newer);
    EXPECT_FALSE(TestBufferProcs(nullptr, &newer));
    EXPECT_FALSE(newer);

    buffer.bufferProcsVersion = 3;
    EXPECT_FALSE(TestBufferProcs(&buffer, &newer));
    EXPECT_TRUE(newer) << "a newer suite is refused and flagged";
    buffer.bufferProcsVersion = 1;
    EXPECT_FALSE(TestBufferProcs(&buffer, &newer));
    EXPECT_FALSE(newer);
    // Rebuilt before each further change, so that one defect alone explains each refusal.
    buffer = MakeBufferProcs();
    buffer.numBufferProcs = 4;
    EXPECT_FALSE(TestBufferProcs(&buffer)) << "the space routine is the fifth";
    buffer = MakeBufferProcs();
    buffer.spaceProc = nullptr;
    EXPECT_FALSE(TestBufferProcs(&buffer));

    HandleProcs handles = MakeHandleProcs();
    EXPECT_TRUE(TestHandleProcs(&handles));
    // Four routines reach as far as setting the size, which is enough; with three that one is
    // missing too.
    handles.numHandleProcs = 4;
    EXPECT_TRUE(TestHandleProcs(&handles)) << "lock and unlock are optional";
    handles.numHandleProcs = 3;
    EXPECT_FALSE(TestHandleProcs(&handles));

    // The routine count is right here, but all four slots are null, so the suite is refused.
    ResourceProcs resources{3, 4, nullptr, nullptr, nullptr, nullptr};
    EXPECT_FALSE(TestResourceProcs(&resources));
}

TEST_F(HostServicesTest, WarningsNameTheVersionTheFilterNeeds) {
    // Any non-null address will do here: the function behind it has another signature and must not
    // be called through this pointer.
    EXPECT_TRUE(TestHostProc(reinterpret_cast<const void*>(&MakeBufferProcs), nullptr));
    EXPECT_TRUE(w32::headless::MessageBoxes().empty());
    EXPECT_FALSE(TestHostProc(nullptr, nullptr));
    ASSERT_EQ(w32::headless::MessageBoxes().size(), 1u);
    const std::string missing = w32::headless::MessageBoxes().back().text;
    EXPECT_NE(missing.find("version 3.0 or later"), std::string::npos) << missing;
    // A caret left in the text would mean that a ^0 style placeholder was not replaced.
    EXPECT_EQ(missing.find('^'), std::string::npos);

    BufferProcs buffer = MakeBufferProcs();
    // Version 7 is above the accepted 2, so the warning has to speak of a newer host and name 2.5,
    // unlike the one for a missing routine.
    buffer.bufferProcsVersion = 7;
    EXPECT_FALSE(WarnBufferProcs(&buffer, nullptr));
    const std::string newer = w32::headless::MessageBoxes().back().text;
    EXPECT_NE(newer.find("newer"), std::string::npos) << newer;
    EXPECT_NE(newer.find("2.5"), std::string::npos) << newer;
    EXPECT_EQ(w32::headless::MessageBoxes().back().flags & MB_ICONEXCLAMATION,
              UINT{MB_ICONEXCLAMATION});
}

// The arguments after the suite are the bytes per row, the least and the most rows, and the number
// of planes that share the space. The reported 1000 bytes would allow 50 rows for each of two
// planes, so the maximum of 40 decides; 40 rows are 400 bytes, which the host refuses until the
// request falls to 300.
TEST_F(HostServicesTest, BufferFitTakesTheMostRowsTheHostGives) {
    BufferProcs procs = MakeBufferProcs();
    BufferHost::space = 1000;
    BufferHost::largest = 300;
    BufferHost::asked.clear();
    std::int32_t rows = -1;
    BufferID buffer = nullptr;
    // min(1000 / 2 / 10, 40) = 40 rows first, then fewer until 30 fit.
    EXPECT_EQ(BufferAllocateFit(&procs, 10, 5, 40, 2, &rows, &buffer), 0);
    EXPECT_EQ(rows, 30);
    EXPECT_EQ(BufferHost::asked.front(), 400);
    EXPECT_EQ(BufferHost::asked.back(), 300);
    BufferFree(&procs, buffer);

    // Now even 6 rows, 60 bytes, are refused, so the search gives up with a row count of 0.
    BufferHost::largest = 10;
    EXPECT_EQ(BufferAllocateFit(&procs, 10, 5, 40, 2, &rows, &buffer), -108);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(BufferHost::asked.back(), 60) << "the last try is minimum + 1 rows";
    // With 0 planes the share per plane would be a division by zero, so the call has to fail
    // before computing it.
    EXPECT_EQ(BufferAllocateFit(&procs, 10, 5, 40, 0, &rows, &buffer), -108) << "no planes";
    EXPECT_EQ(BufferAllocateFit(nullptr, 10, 5, 40, 2, &rows, &buffer), -108);
}

// A suite of version 0 without routines and a null suite are handled alike: the call tests the
// suite first and answers a fixed value without touching a slot. Pointers answer null, sizes and
// counts 0, and the two calls that return a status here -108 or -1.
TEST_F(HostServicesTest, CallsThroughAFailedSuiteAnswerTheirFailureValues) {
    HandleProcs none{0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(HandleNew(&none, 4), nullptr);
    EXPECT_EQ(HandleGetSize(&none, nullptr), 0);
    EXPECT_EQ(HandleSetSize(&none, nullptr, 4), -108);
    EXPECT_EQ(HandleLock(&none, nullptr, false), nullptr);
    EXPECT_EQ(BufferSpace(nullptr), 0);
    EXPECT_EQ(BufferLock(nullptr, nullptr, false), nullptr);
    EXPECT_EQ(ResourceCount(nullptr, 0), 0);
    EXPECT_EQ(ResourceGet(nullptr, 0, 1), nullptr);
    EXPECT_EQ(ResourceAdd(nullptr, 0, nullptr), -1);
}

// The handle holds the characters without a length byte, so "Kestrel" takes 7 bytes. The length of
// the string read back comes from the handle's size, 7 + 3 = 10.
TEST_F(HostServicesTest, CountedStringsTravelInHostHandles) {
    HandleProcs procs = MakeHandleProcs();
    std::uint8_t text[256];
    SetCounted(text, "Kestrel");
    HostHandle first = CountedStringToHandle(&procs, text);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetHandleSize(first), 7);
    SetCounted(text, " 3D");
    HostHandle second = CountedStringToHandle(&procs, text);
    // Appending copies: the second handle keeps its data and still has to be disposed of.
    ASSERT_TRUE(AppendHandle(&procs, first, second));
    std::uint8_t back[256];
    ASSERT_TRUE(HandleToCountedString(&procs, first, back));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back + 1), back[0]), "Kestrel 3D");
    HandleDispose(&procs, first);
    HandleDispose(&procs, second);
}

TEST_F(HostServicesTest, ParameterAlertsShowOnlyWhenAsked) {
    std::uint8_t low[256], high[256];
    SetCounted(low, "1");
    SetCounted(high, "9");
    // With the condition false nothing is shown and the answer is 0, so callers can pass the
    // outcome of a range check directly.
    EXPECT_EQ(
        ShowParamAlert(nullptr, nullptr, false, static_cast<int>(kStringRealRange), low, high), 0);
    EXPECT_TRUE(w32::headless::MessageBoxes().empty());
    // The last argument chooses the icon; 1 gives the hand.
    ShowParamAlertKind(nullptr, nullptr, true, static_cast<int>(kStringRealRange), low, high, 1);
    ASSERT_EQ(w32::headless::MessageBoxes().size(), 1u);
    const auto& box = w32::headless::MessageBoxes().back();
    EXPECT_EQ(box.text, "Please enter a number between 1 and 9.");
    EXPECT_EQ(box.flags & MB_ICONHAND, UINT{MB_ICONHAND});
}

// For the string type the result is a fresh handle owned by the caller, with the data pointer
// aimed into it. The size includes the length byte: 1 + 7 = 8 for "Kestrel".
TEST_F(HostServicesTest, StringResourcesComeAsCountedStringsInNewHandles) {
    const HostResource name = ReadHostResource(ResourceModule(), Code("STR "), kNameString);
    ASSERT_NE(name.handle, nullptr);
    EXPECT_EQ(name.data, HandleData(name.handle));
    EXPECT_EQ(name.size, 8);
    EXPECT_EQ(GetHandleSize(name.handle), 8);
    const auto* counted = static_cast<const std::uint8_t*>(name.data);
    EXPECT_EQ(counted[0], 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(counted + 1), 7), "Kestrel");
    DisposeHandle(name.handle);

    // A string longer than a counted string holds is cut, and its length
    // byte still tells the truth.
    const HostResource cut = ReadHostResource(ResourceModule(), Code("STR "), kLongString);
    ASSERT_NE(cut.handle, nullptr);
    const auto* text = static_cast<const std::uint8_t*>(cut.data);
    // The length byte is 255 and the size 256; storing 300 in a single byte would have wrapped to
    // 44.
    EXPECT_EQ(text[0], kCountedMax);
    EXPECT_EQ(cut.size, kCountedMax + 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]),
              LongText().substr(0, kCountedMax));
    DisposeHandle(cut.handle);

    // Number 502 has no string, and a miss leaves all three fields empty, so there is nothing to
    // dispose of.
    const HostResource missing = ReadHostResource(ResourceModule(), Code("STR "), 502);
    EXPECT_EQ(missing.handle, nullptr);
    EXPECT_EQ(missing.data, nullptr);
    EXPECT_EQ(missing.size, 0);
}

// Data of other types is not copied: the pointer refers to the module's own bytes, and the null
// handle tells the caller so.
TEST_F(HostServicesTest, OtherResourcesAreFoundByTypeAndNumberInPlace) {
    const HostResource table = ReadHostResource(ResourceModule(), Code("TABL"), 7);
    EXPECT_EQ(table.handle, nullptr) << "the module's own data, nothing to dispose of";
    ASSERT_NE(table.data, nullptr);
    ASSERT_EQ(table.size, static_cast<std::int32_t>(sizeof kTable));
    EXPECT_EQ(std::memcmp(table.data, kTable, sizeof kTable), 0);

    // One pair has the right type with a wrong number, the other a wrong type with the right
    // number, so both parts must match.
    for (const auto& [type, id] : {std::pair{"TABL", 8}, std::pair{"DATA", 7}}) {
        // Here the type is a pointer and not an array, so Code cannot take it; its four characters
        // are copied and packed directly.
        char code[5] = {};
        std::memcpy(code, type, 4);
        const HostResource none =
            ReadHostResource(ResourceModule(), BytesToCode(reinterpret_cast<std::uint8_t*>(code)),
                             static_cast<std::int16_t>(id));
        EXPECT_EQ(none.data, nullptr) << type << " " << id;
        EXPECT_EQ(none.size, 0) << type << " " << id;
    }
}

// The owner is reached in two steps, from the record to its platform data and from there to the
// window. If either is missing, the box is still shown, without an owner.
TEST_F(HostServicesTest, StringPairAlertIsOwnedByTheHostWindow) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = ResourceModule();
    wc.lpszClassName = "HostServicesOwner";
    RegisterClassExA(&wc);
    HWND host = CreateWindowExA(0, "HostServicesOwner", "host", WS_POPUP, 0, 0, 100, 100, nullptr,
                                nullptr, ResourceModule(), nullptr);
    ASSERT_NE(host, nullptr);
    // The window travels as an integer in the platform data and is compared as a window again
    // below.
    PlatformData platform{reinterpret_cast<intptr_t>(host)};
    AboutRecord about{};
    about.platformData = &platform;

    // Supplies the answer that the first box returns to its caller.
    w32::headless::AnswerMessageBoxes({IDOK});
    // Only the first string's number is passed; the caption comes from the number after it, 601.
    EXPECT_EQ(ShowStringPairAlert(&about, ResourceModule(), static_cast<int>(kNoteString)), IDOK);
    AboutRecord bare{};
    ShowStringPairAlert(&bare, ResourceModule(), static_cast<int>(kNoteString));
    ShowStringPairAlert(nullptr, ResourceModule(), static_cast<int>(kNoteString));

    const auto& boxes = w32::headless::MessageBoxes();
    // Asserted before indexing, so that a box not shown cannot lead to reading past the list.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].owner, host);
    EXPECT_EQ(boxes[0].text, "The render is done.");
    EXPECT_EQ(boxes[0].caption, "Emberline Note");
    EXPECT_EQ(boxes[0].flags & (MB_ICONINFORMATION | MB_ICONHAND | MB_ICONEXCLAMATION),
              UINT{MB_ICONINFORMATION});
    EXPECT_EQ(boxes[1].owner, nullptr) << "no platform data: no owner";
    EXPECT_EQ(boxes[2].owner, nullptr);
    EXPECT_EQ(boxes[2].caption, "Emberline Note");
    DestroyWindow(host);
}

// The status line goes to the host's hostProc only under the signature of
// the host that takes it there: another host's hostProc has selectors of
// its own and hears nothing.
std::vector<std::pair<std::int16_t, std::string>> gHostProcCalls;
void RecordHostProc(std::int16_t selector, std::intptr_t* data) {
    // The data argument points to an integer that holds the text's address, hence the double step.
    // The text is copied at once, so the record does not depend on how long the caller keeps it.
    gHostProcCalls.emplace_back(selector, data ? reinterpret_cast<const char*>(*data) : "");
}

// Each row makes three calls, and at most the first may be heard: a null text and a null record
// stay silent even for the right host. A matching signature with a null routine must not be
// called.
TEST_F(HostServicesTest, StatusLinesGoOnlyToTheHostThatTakesThem) {
    struct Case {
        const char* what;
        std::uint32_t signature;
        HostProc proc;
        bool heard;
    } cases[] = {{"this host", kEmberlineHostSignature, RecordHostProc, true},
                 {"another host", Code("8BIM"), RecordHostProc, false},
                 {"no hostProc", kEmberlineHostSignature, nullptr, false}};
    for (const Case& c : cases) {
        // The list is global, so lines heard in the previous row would otherwise count in this
        // one.
        gHostProcCalls.clear();
        FilterRecord record{};
        record.hostSig = c.signature;
        record.hostProc = c.proc;
        ShowHostStatus(&record, "0454: Making the shadow maps of light 1.");
        ShowHostStatus(&record, nullptr);
        ShowHostStatus(nullptr, "no record");
        const std::vector<std::pair<std::int16_t, std::string>> heard = {
            {kHostProcStatusText, "0454: Making the shadow maps of light 1."}};
        EXPECT_EQ(gHostProcCalls, c.heard ? heard : decltype(heard){}) << c.what;
    }
}

} // namespace
