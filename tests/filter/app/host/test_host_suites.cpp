// Tests of the property and channel-port suites and of the descriptor
// parameters: which suites pass, what the calls answer when they do not,
// and what closing a descriptor does to the one the host handed in.
#include "app/host/CountedStrings.h"
#include "app/host/HostMemory.h"
#include "app/host/HostServices.h"
#include "app/host/HostSuites.h"

#include "framework/FailureCodes.h"
#include "win32/win_headless.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The codes are cast to the unsigned types that the suite calls and keys take, so that comparing
// them involves no sign conversion.
constexpr auto kSignature = static_cast<std::uint32_t>(FourCharCode("8BIM"));
constexpr auto kKey = static_cast<std::uint32_t>(FourCharCode("sstm"));
constexpr auto kPathKey = static_cast<DescriptorKeyID>(FourCharCode("pth1"));

// A routine slot filled with a routine that answers its type's zero.
template <class F>
struct Stub;
// Takes a function pointer type apart into its result and arguments, so that Call has exactly the
// signature of the slot. R{} gives 0 or null, and for a void routine it is simply an empty return.
template <class R, class... A>
struct Stub<R (*)(A...)> {
    static R Call(A...) { return R{}; }
};
// Deduces the type of each slot separately and assigns the stub made for it, which spares a cast
// to a wrong signature.
template <class... F>
void SetStubs(F&... slots) {
    ((slots = &Stub<F>::Call), ...);
}

// What the host's routines saw.
struct HostLog {
    // Static, because the host routines are plain functions with no object to write to. The names
    // are kept in call order, so a test can compare the whole sequence and also see that nothing
    // else was called.
    static inline std::vector<std::string> calls;
    // These handles are already freed when a test looks at them; they are only compared and must
    // not be followed.
    static inline std::vector<HostHandle> disposed;
    // What CloseWriter hands back as the newly written descriptor.
    static inline PIDescriptorHandle written = nullptr;
    // Returned by both close routines, so a test can let closing fail and watch what is still done
    // afterwards.
    static inline OSErr closeResult = 0;
};

// Made-up addresses that serve as identities: the routines here compare them and do not follow
// them, so no real reader or writer is needed.
PIReadDescriptor const kReader = reinterpret_cast<PIReadDescriptor>(0x5151);
PIWriteDescriptor const kWriter = reinterpret_cast<PIWriteDescriptor>(0x5252);

// Notes whether the reader it was given is the one that OpenReader hands out, so a mixed-up
// argument shows in the log.
OSErr CloseReader(PIReadDescriptor reader) {
    HostLog::calls.push_back(reader == kReader ? "close reader" : "close other reader");
    return HostLog::closeResult;
}
// Delivers the result through the second argument, as a writing host does. It is set even if
// closeResult reports an error.
OSErr CloseWriter(PIWriteDescriptor writer, PIDescriptorHandle* descriptor) {
    HostLog::calls.push_back(writer == kWriter ? "close writer" : "close other writer");
    *descriptor = HostLog::written;
    return HostLog::closeResult;
}
// Only the first key is looked at, which is enough to tell that the caller's list was passed on. A
// null list is logged as another opening and not read.
PIReadDescriptor OpenReader(PIDescriptorHandle, const DescriptorKeyID* keys) {
    HostLog::calls.push_back(keys != nullptr && keys[0] == kPathKey ? "open reader" : "open other");
    return kReader;
}
// The answer depends on signature, key and index together: index 3 gives 103 only if all of them
// arrive in their places, otherwise -1.
OSErr GetProperty(std::uint32_t signature, std::uint32_t key, std::int32_t index,
                  std::intptr_t* simple, HostHandle*) {
    HostLog::calls.push_back("get property");
    *simple = signature == kSignature && key == kKey ? 100 + index : -1;
    return 0;
}

// A host handle suite over the layer's own handles that notes each disposal.
void DisposeNoted(HostHandle handle) {
    HostLog::disposed.push_back(handle);
    DisposeHandle(handle);
}
void* LockOwn(HostHandle handle, std::uint8_t) {
    return HandleData(handle);
}
void UnlockOwn(HostHandle) {}
OSErr SetSizeOwn(HostHandle handle, std::int32_t size) {
    SetHandleSize(handle, size);
    return GetMemError();
}
// Like the plain handle suite over this layer, except that disposal goes through DisposeNoted.
HandleProcs MakeHandleProcs() {
    return HandleProcs{1,          6,       NewHandle, DisposeNoted, GetHandleSize,
                       SetSizeOwn, LockOwn, UnlockOwn};
}

// The set slot needs only to be present, so it takes a stub; the get slot takes the routine that
// logs and answers.
PropertyProcs MakePropertyProcs() {
    PropertyProcs procs{1, 2, nullptr, nullptr};
    SetStubs(procs.setPropertyProc);
    procs.getPropertyProc = GetProperty;
    return procs;
}

// Version 1 with three routines, each answering zero, which the calls pass on as success.
ChannelPortProcs MakeChannelPortProcs() {
    ChannelPortProcs procs{1, 3, nullptr, nullptr, nullptr};
    SetStubs(procs.readPixelsProc, procs.writeBasePixelsProc, procs.readPortForWritePortProc);
    return procs;
}

// Descriptor parameters with complete reading and writing suites.
struct DescriptorHost {
    // Fills every slot, because one unset routine makes the whole set fail: 16 stubs plus open and
    // close make the 18 reading routines, 15 stubs plus close the 16 writing ones.
    DescriptorHost() {
        ReadDescriptorProcs& r = read;
        r.readDescriptorProcsVersion = 0;
        r.numReadDescriptorProcs = 18;
        SetStubs(r.getKeyProc, r.getIntegerProc, r.getFloatProc, r.getUnitFloatProc,
                 r.getBooleanProc, r.getTextProc, r.getAliasProc, r.getEnumeratedProc,
                 r.getClassProc, r.getSimpleReferenceProc, r.getObjectProc, r.getCountProc,
                 r.getStringProc, r.getPinnedIntegerProc, r.getPinnedFloatProc,
                 r.getPinnedUnitFloatProc);
        r.openReadDescriptorProc = OpenReader;
        r.closeReadDescriptorProc = CloseReader;
        WriteDescriptorProcs& w = write;
        w.writeDescriptorProcsVersion = 0;
        w.numWriteDescriptorProcs = 16;
        SetStubs(w.openWriteDescriptorProc, w.putIntegerProc, w.putFloatProc, w.putUnitFloatProc,
                 w.putBooleanProc, w.putTextProc, w.putAliasProc, w.putEnumeratedProc,
                 w.putClassProc, w.putSimpleReferenceProc, w.putObjectProc, w.putCountProc,
                 w.putStringProc, w.putScopedClassProc, w.putScopedObjectProc);
        w.closeWriteDescriptorProc = CloseWriter;
        // No descriptor is set at first; a test that needs one puts its own handle there and stays
        // responsible for it.
        parameters = PIDescriptorParameters{0, 0, 0, nullptr, &write, &read};
    }
    // The parameters hold the addresses of this object's own suites, so a copy would still point
    // at those of the original.
    DescriptorHost(const DescriptorHost&) = delete;
    ReadDescriptorProcs read{};
    WriteDescriptorProcs write{};
    PIDescriptorParameters parameters{};
};

class HostSuitesTest : public ::testing::Test {
protected:
    // The log is static and would otherwise carry calls, disposals and a failing close result into
    // the next test.
    void SetUp() override {
        w32::headless::Reset();
        HostLog::calls.clear();
        HostLog::disposed.clear();
        HostLog::written = nullptr;
        HostLog::closeResult = 0;
    }
    void TearDown() override { w32::headless::Reset(); }
};

// One row per suite state: whether the test passes and whether it flags
// the host's suite as newer.
struct Case {
    const char* what;
    bool passes;
    bool newer;
};

// Gives every expectation the row's description, since the failing line is the same for all rows.
void Expect(const Case& c, bool passed, bool newer) {
    EXPECT_EQ(passed, c.passes) << c.what;
    EXPECT_EQ(newer, c.newer) << c.what;
}

// The version has to be exactly 1 and both routines must be set. The routine count is not used: a
// suite that claims 0 routines still passes.
TEST_F(HostSuitesTest, PropertySuitePassesAtVersionOneWithBothRoutines) {
    const std::vector<std::pair<Case, std::function<void(PropertyProcs&)>>> cases = {
        {{"present", true, false}, [](PropertyProcs&) {}},
        {{"no routine count", true, false}, [](PropertyProcs& p) { p.numPropertyProcs = 0; }},
        {{"too old", false, false}, [](PropertyProcs& p) { p.propertyProcsVersion = 0; }},
        {{"newer", false, true}, [](PropertyProcs& p) { p.propertyProcsVersion = 2; }},
        {{"no set routine", false, false}, [](PropertyProcs& p) { p.setPropertyProc = nullptr; }},
        {{"no get routine", false, false}, [](PropertyProcs& p) { p.getPropertyProc = nullptr; }},
    };
    for (const auto& [c, change] : cases) {
        PropertyProcs procs = MakePropertyProcs();
        change(procs);
        // Starts as the opposite of the expected flag, so the test function has to write it in
        // every row, passing or not.
        bool newer = !c.newer;
        const bool passed = TestPropertyProcs(&procs, &newer);
        Expect(c, passed, newer);
    }
    bool newer = true;
    EXPECT_FALSE(TestPropertyProcs(nullptr, &newer)) << "absent";
    EXPECT_FALSE(newer);
}

// Here the routine count matters: 2 is refused and 5 accepted. Only a version above 1 sets the
// newer flag, and a count of 3 does not help if the third slot is null.
TEST_F(HostSuitesTest, ChannelPortSuiteNeedsMoreThanTwoRoutines) {
    const std::vector<std::pair<Case, std::function<void(ChannelPortProcs&)>>> cases = {
        {{"present", true, false}, [](ChannelPortProcs&) {}},
        {{"two routines", false, false}, [](ChannelPortProcs& p) { p.numChannelPortProcs = 2; }},
        {{"more routines", true, false}, [](ChannelPortProcs& p) { p.numChannelPortProcs = 5; }},
        {{"too old", false, false}, [](ChannelPortProcs& p) { p.channelPortProcsVersion = 0; }},
        {{"newer", false, true}, [](ChannelPortProcs& p) { p.channelPortProcsVersion = 2; }},
        {{"third unset", false, false},
         [](ChannelPortProcs& p) { p.readPortForWritePortProc = nullptr; }},
    };
    for (const auto& [c, change] : cases) {
        ChannelPortProcs procs = MakeChannelPortProcs();
        change(procs);
        bool newer = !c.newer;
        const bool passed = TestChannelPortProcs(&procs, &newer);
        Expect(c, passed, newer);
    }
    EXPECT_FALSE(TestChannelPortProcs(nullptr)) << "absent";
}

// Three versions are tested in two ways. That of the parameters has to be exactly 0, and only
// there does a higher one set the newer flag. The two suites may be newer, as with 3 and 1 here,
// but not below 0. Counts one short, 17 or 15, fail, while larger ones pass.
TEST_F(HostSuitesTest, DescriptorParametersNeedBothSuitesWithTheirRoutines) {
    const std::vector<std::pair<Case, std::function<void(DescriptorHost&)>>> cases = {
        {{"present", true, false}, [](DescriptorHost&) {}},
        {{"parameters newer", false, true},
         [](DescriptorHost& h) { h.parameters.descriptorParametersVersion = 1; }},
        {{"parameters too old", false, false},
         [](DescriptorHost& h) { h.parameters.descriptorParametersVersion = -1; }},
        {{"reading suite newer", true, false},
         [](DescriptorHost& h) { h.read.readDescriptorProcsVersion = 3; }},
        {{"writing suite newer", true, false},
         [](DescriptorHost& h) { h.write.writeDescriptorProcsVersion = 1; }},
        {{"reading suite too old", false, false},
         [](DescriptorHost& h) { h.read.readDescriptorProcsVersion = -1; }},
        {{"17 reading routines", false, false},
         [](DescriptorHost& h) { h.read.numReadDescriptorProcs = 17; }},
        {{"15 writing routines", false, false},
         [](DescriptorHost& h) { h.write.numWriteDescriptorProcs = 15; }},
        {{"more routines than known", true, false},
         [](DescriptorHost& h) {
             h.read.numReadDescriptorProcs = 20;
             h.write.numWriteDescriptorProcs = 20;
         }},
        {{"last reading routine unset", false, false},
         [](DescriptorHost& h) { h.read.getPinnedUnitFloatProc = nullptr; }},
        {{"last writing routine unset", false, false},
         [](DescriptorHost& h) { h.write.putScopedObjectProc = nullptr; }},
        {{"no reading suite", false, false},
         [](DescriptorHost& h) { h.parameters.readDescriptorProcs = nullptr; }},
        {{"no writing suite", false, false},
         [](DescriptorHost& h) { h.parameters.writeDescriptorProcs = nullptr; }},
    };
    for (const auto& [c, change] : cases) {
        // A new host for each row, so that the changes do not add up.
        DescriptorHost host;
        change(host);
        bool newer = !c.newer;
        const bool passed = TestDescriptorParameters(&host.parameters, &newer);
        Expect(c, passed, newer);
    }
    EXPECT_FALSE(TestDescriptorParameters(nullptr)) << "absent";
}

// Each call tests its suite again before using it, so a suite that a test spoils between two calls
// stops the second one. The log proves that refused calls did not reach the host.
TEST_F(HostSuitesTest, CallsReachThePassingSuitesOnly) {
    PropertyProcs properties = MakePropertyProcs();
    std::intptr_t value = 0;
    EXPECT_EQ(PropertyGet(&properties, kSignature, kKey, 3, &value, nullptr), 0);
    EXPECT_EQ(value, 103);
    properties.propertyProcsVersion = 2;
    // A value that GetProperty would overwrite; it has to survive the refused call.
    value = 7;
    EXPECT_EQ(PropertyGet(&properties, kSignature, kKey, 3, &value, nullptr), -1);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(PropertySet(nullptr, kSignature, kKey, 0, 1, nullptr), -1);
    // Three property calls were made, but only the first, through the passing suite, reached the
    // host.
    EXPECT_EQ(HostLog::calls, std::vector<std::string>{"get property"});

    ChannelPortProcs ports = MakeChannelPortProcs();
    ChannelReadPort readPort = nullptr;
    EXPECT_EQ(ChannelReadPortForWritePort(&ports, &readPort, nullptr), 0);
    ports.numChannelPortProcs = 2;
    EXPECT_EQ(ChannelReadPixels(&ports, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(ChannelWriteBasePixels(nullptr, nullptr, nullptr, nullptr), -1);

    DescriptorHost host;
    // Answered before the host is asked: the log checked at the end holds no further opening.
    EXPECT_EQ(OpenReadDescriptor(&host.parameters, nullptr), nullptr)
        << "no descriptor handed in: nothing to read";
    // The zero ends the list, as the count of keys is not passed.
    const DescriptorKeyID keys[] = {kPathKey, 0};
    host.parameters.descriptor = NewHandle(8);
    EXPECT_EQ(OpenReadDescriptor(&host.parameters, keys), kReader);
    // Spoiling only the reading suite also stops OpenWriteDescriptor, because both suites are
    // tested together.
    host.read.numReadDescriptorProcs = 17;
    EXPECT_EQ(OpenReadDescriptor(&host.parameters, keys), nullptr);
    EXPECT_EQ(OpenWriteDescriptor(&host.parameters), nullptr);
    EXPECT_EQ(HostLog::calls, (std::vector<std::string>{"get property", "open reader"}));
    // Opening does not take over the descriptor, so the test frees it.
    DisposeHandle(host.parameters.descriptor);
}

// Closing the reader uses up the descriptor handed in: it is disposed of once and the field
// cleared, so no freed handle stays behind in the parameters. This happens even if the host's
// close routine fails, and its error is still returned.
TEST_F(HostSuitesTest, ClosingAReaderDisposesOfTheDescriptorHandedIn) {
    const HandleProcs handles = MakeHandleProcs();
    DescriptorHost host;
    HostHandle given = NewHandle(16);
    host.parameters.descriptor = given;
    HostLog::closeResult = -50;
    EXPECT_EQ(CloseReadDescriptor(&host.parameters, &handles, kReader), -50)
        << "the close routine's result";
    EXPECT_EQ(HostLog::calls, std::vector<std::string>{"close reader"});
    EXPECT_EQ(HostLog::disposed, std::vector<HostHandle>{given});
    EXPECT_EQ(host.parameters.descriptor, nullptr);

    // A reader that was never opened is not passed to the host.
    HostLog::calls.clear();
    host.parameters.descriptor = NewHandle(4);
    // The close result is still set to -50, so the 0 shows that the host's routine was not asked.
    // The descriptor is disposed of all the same.
    EXPECT_EQ(CloseReadDescriptor(&host.parameters, &handles, nullptr), 0);
    EXPECT_TRUE(HostLog::calls.empty());
    EXPECT_EQ(host.parameters.descriptor, nullptr);
    // The disposal list was not cleared in between: one handle from each half of the test.
    EXPECT_EQ(HostLog::disposed.size(), 2u);
}

// Two handles are in play: the old descriptor is disposed of, and the one the host's routine has
// just written takes its place. Mixing them up would free the new result or leak the old one. The
// new handle is left alive, so the test disposes of it.
TEST_F(HostSuitesTest, ClosingAWriterLeavesTheNewDescriptorForTheHost) {
    const HandleProcs handles = MakeHandleProcs();
    DescriptorHost host;
    HostHandle old = NewHandle(16);
    HostHandle written = NewHandle(24);
    host.parameters.descriptor = old;
    HostLog::written = written;
    EXPECT_EQ(CloseWriteDescriptor(&host.parameters, &handles, kWriter), 0);
    EXPECT_EQ(HostLog::calls, std::vector<std::string>{"close writer"});
    EXPECT_EQ(HostLog::disposed, std::vector<HostHandle>{old});
    EXPECT_EQ(host.parameters.descriptor, written);
    DisposeHandle(written);
}

// A short writing suite alone makes closing a reader fail as well. The refusal comes before any
// step: no host call, no disposal and the descriptor still in place, so its owner keeps the duty
// to free it.
TEST_F(HostSuitesTest, ClosingThroughAFailedSuiteTouchesNothing) {
    const HandleProcs handles = MakeHandleProcs();
    DescriptorHost host;
    HostHandle given = NewHandle(16);
    host.parameters.descriptor = given;
    host.write.numWriteDescriptorProcs = 15;
    EXPECT_EQ(CloseReadDescriptor(&host.parameters, &handles, kReader), -1);
    EXPECT_EQ(CloseWriteDescriptor(&host.parameters, &handles, kWriter), -1);
    EXPECT_EQ(CloseReadDescriptor(nullptr, &handles, kReader), -1);
    EXPECT_TRUE(HostLog::calls.empty());
    EXPECT_TRUE(HostLog::disposed.empty());
    EXPECT_EQ(host.parameters.descriptor, given);
    DisposeHandle(given);
}

// A passing set shows nothing. Of the three failures only the first comes from a version that is
// too high; a missing suite and one that is too old share the other wording.
TEST_F(HostSuitesTest, WarningsNameVersionThreeAndTellANewerSuiteApart) {
    DescriptorHost host;
    EXPECT_TRUE(WarnDescriptorParameters(&host.parameters, nullptr));
    EXPECT_TRUE(w32::headless::MessageBoxes().empty());

    host.parameters.descriptorParametersVersion = 1;
    EXPECT_FALSE(WarnDescriptorParameters(&host.parameters, nullptr));
    EXPECT_FALSE(WarnChannelPortProcs(nullptr, nullptr));
    PropertyProcs old = MakePropertyProcs();
    old.propertyProcsVersion = 0;
    EXPECT_FALSE(WarnPropertyProcs(&old, nullptr));

    const auto& boxes = w32::headless::MessageBoxes();
    // The boxes are stored in the order of the calls above, so 0 is the descriptor warning, 1 the
    // channel ports and 2 the properties.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[0].text.find("newer"), std::string::npos) << boxes[0].text;
    for (const auto& box : boxes) EXPECT_NE(box.text.find("3.0"), std::string::npos) << box.text;
    EXPECT_NE(boxes[1].text.find("does not offer"), std::string::npos) << boxes[1].text;
    EXPECT_NE(boxes[2].text.find("does not offer"), std::string::npos) << boxes[2].text;
}

} // namespace
