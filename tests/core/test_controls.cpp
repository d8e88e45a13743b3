// Controls, executes and callbacks: routing by the module half of the id,
// refusal of wrong tags, and the answers of a kernel that is not started.
#include "support/kernel_fixture.h"
#include "core/ss_modules.h"

using namespace cvtest;

namespace {

constexpr CtNat32 kFake = 48; // an unassigned id for the test module
// The module id sits above bit 16 and the item below it: 48 is 0x30, so item 1 becomes 0x300001
// and item 2 becomes 0x300002.
constexpr CtControl kNatControl = (kFake << 16) | 1;
constexpr CtControl kFloatControl = (kFake << 16) | 2;

class ControlTest : public KernelTest {
 protected:
  // Registers the test module after the kernel has started, then initialises it. The recorder goes
  // in and the log is emptied last, so a test sees only the events and diagnostics it causes
  // itself.
  void SetUp() override {
    KernelTest::SetUp();
    start_kernel();
    FakeSpec s;
    s.id = kFake;
    s.name = "cvfake";
    s.controls = true;
    s.has_execute = true;
    s.has_update = true;
    ASSERT_EQ(ss_module_register(fake_module(0, s)), 0u);
    ASSERT_EQ(ss_modules_initialise(), 0u);
    install_recorder();
    clear_log();
  }
};

TEST(NotStarted, EveryCallAnswersItsNotStartedValue) {
  // This test has no fixture, so it closes whatever kernel may still be open; the answer to this
  // first close is not checked because it depends on what ran before.
  ss_system_close();
  CtData d;
  CvDataSetNat32(&d, 1);
  EXPECT_EQ(CvControlGet(CV_CONTROL_DEBUG, &d), CV_STATUS_KERNEL_NOT_STARTED);
  EXPECT_EQ(CvControlSet(CV_CONTROL_DEBUG, &d), CV_STATUS_KERNEL_NOT_STARTED);
  // The refusals are not uniform: controls name the kernel state, an execute just fails, setting a
  // callback answers an argument warning, and calls that return pointers give null.
  EXPECT_EQ(CvExecute(CV_EXECUTE_MODULE_INFO), CV_STATUS_FAILED);
  EXPECT_EQ(CvCallBackSet(CV_CALL_DIAGNOSTIC, nullptr), CV_STATUS_WARNING_ARGUMENT);
  EXPECT_EQ(CvCallBackGet(CV_CALL_DIAGNOSTIC), nullptr);
  EXPECT_EQ(CvDataCreate(), nullptr);
  EXPECT_EQ(CvDataDestroy(nullptr), nullptr);
  EXPECT_EQ(CvFreeListCreate(0x20001, 16), nullptr);
  EXPECT_EQ(CvModuleGetVersion(0), CV_VERSION_INVALID);
  EXPECT_EQ(CvModuleVersionDiagnostic(0), CV_STATUS_ERROR_NOT_INITIALISED);
  EXPECT_EQ(CvSystemPurge(), CV_STATUS_KERNEL_NOT_STARTED);
  EXPECT_EQ(ss_modules_initialise(), CV_STATUS_WARNING_NOT_INITIALISED);
  EXPECT_EQ(ss_modules_update(), CV_STATUS_WARNING_NOT_INITIALISED);
  EXPECT_EQ(ss_system_close(), CV_STATUS_WARNING_NOT_INITIALISED);
  EXPECT_EQ(ss_module_register(mm_module_query), CV_STATUS_KERNEL_NOT_STARTED);
  // A null query answers 0 even with the kernel closed, whereas a real query one line earlier is
  // refused.
  EXPECT_EQ(ss_module_register(nullptr), 0u);
  EXPECT_STREQ(ss_module_name(1), "?");
  EXPECT_EQ(CvMemoryDiagnostic(0), 0u);
}

// The set of 5 is accepted, yet the value read back is 0. The output starts null-tagged, so the
// NAT32 tag must come from the get.
TEST_F(ControlTest, DebugLevelReadsZeroAfterASet) {
  CtData v;
  CvDataSetNat32(&v, 5);
  ASSERT_EQ(CvControlSet(CV_CONTROL_DEBUG, &v), 0u);
  CtData out;
  CvDataSetNull(&out);
  ASSERT_EQ(CvControlGet(CV_CONTROL_DEBUG, &out), 0u);
  EXPECT_EQ(out.type, CV_TYPE_NAT32);
  EXPECT_EQ(out.value.n32, 0u);
}

TEST_F(ControlTest, SystemControlsAnswerTheirTags) {
  struct Case {
    CtControl id;
    CtDataType tag;
  } cases[] = {{CV_CONTROL_MESSAGES_FILE, CV_TYPE_POINTER},
               {CV_CONTROL_DIAGNOSTIC_FILE, CV_TYPE_POINTER},
               {CV_CONTROL_DIAGNOSTIC_FILTER, CV_TYPE_NAT32},
               {CV_CONTROL_DEBUG, CV_TYPE_NAT32},
               {CV_CONTROL_JOURNAL_FILE, CV_TYPE_POINTER},
               {CV_CONTROL_JOURNALING, CV_TYPE_BITFIELD},
               {CV_CONTROL_STATUS, CV_TYPE_POINTER},
               {CV_CONTROL_FREE_LIST_DEALLOCATE, CV_TYPE_BOOLEAN}};
  // The output is reset to null for each control, so a tag left by the previous one cannot satisfy
  // the check.
  for (const Case &c : cases) {
    CtData out;
    CvDataSetNull(&out);
    ASSERT_EQ(CvControlGet(c.id, &out), 0u) << std::hex << c.id;
    EXPECT_EQ(out.type, c.tag) << std::hex << c.id;
  }
  // Values of a kernel on which no control was set: status 0, a filter with all 32 bits on, and
  // free-list deallocation enabled.
  CtData out;
  CvControlGet(CV_CONTROL_STATUS, &out);
  EXPECT_EQ(*(CtStatus *)out.value.ptr, 0u);
  CvControlGet(CV_CONTROL_DIAGNOSTIC_FILTER, &out);
  EXPECT_EQ(out.value.n32, 0xFFFFFFFFu);
  CvControlGet(CV_CONTROL_FREE_LIST_DEALLOCATE, &out);
  EXPECT_EQ(out.value.i32, CV_TRUE);
  EXPECT_TRUE(log().diagnostics.empty());
}

// Diagnostic 444 carries three arguments in order: the tag that was given, the control id and the
// tag that was expected. For a NAT32 value sent to kFloatControl these are CV_TYPE_NAT32, 0x300002
// and CV_TYPE_FLOAT. The cases cover both system controls and the test module's, so the refusal
// must look the same for either owner.
TEST_F(ControlTest, SetWithTheWrongTagIsRefusedWithWarning444) {
  struct Case {
    CtControl id;
    CtData value;
    CtDataType expected;
  };
  CtData as_int, as_nat, as_float;
  CvDataSetInt32(&as_int, 1);
  CvDataSetNat32(&as_nat, 1);
  CvDataSetFloat(&as_float, 1.0f);
  Case cases[] = {{CV_CONTROL_DIAGNOSTIC_FILTER, as_int, CV_TYPE_NAT32},
                  {CV_CONTROL_JOURNALING, as_nat, CV_TYPE_BITFIELD},
                  {kFloatControl, as_nat, CV_TYPE_FLOAT},
                  {kNatControl, as_float, CV_TYPE_NAT32}};
  for (Case &c : cases) {
    clear_log();
    EXPECT_EQ(CvControlSet(c.id, &c.value), CV_STATUS_WARNING_ARGUMENT);
    ASSERT_EQ(numbers(), std::vector<CtInt32>{444});
    const Posted &p = log().diagnostics[0];
    EXPECT_EQ(p.status, CV_STATUS_WARNING_ARGUMENT);
    EXPECT_EQ(p.args.at(0).value.i32, (CtInt32)c.value.type);
    EXPECT_EQ(p.args.at(1).value.i32, (CtInt32)c.id);
    EXPECT_EQ(p.args.at(2).value.i32, (CtInt32)c.expected);
  }
  EXPECT_EQ(fake_nat_control(0), 0u); // nothing reached the handler's set
  // The refused value was the integer 1, so a filter that still has every bit on shows that the
  // set stored nothing.
  CtData out;
  CvControlGet(CV_CONTROL_DIAGNOSTIC_FILTER, &out);
  EXPECT_EQ(out.value.n32, 0xFFFFFFFFu);
}

// Diagnostic 204 carries the whole id, its module half and its item half: 0x50001 gives 0x50001, 5
// and 1. An id that reaches no module fails, while a module that does not know the item answers
// unhandled; set and get agree on both.
TEST_F(ControlTest, ControlOfAnUnknownModuleOrItemPosts204) {
  struct Case {
    CtControl id;
    CtStatus status;
  } cases[] = {{0x50001, CV_STATUS_FAILED},       // module never registered
               {0x00001, CV_STATUS_FAILED},       // module 0
               {0x7FFF0001, CV_STATUS_FAILED},    // beyond the slots
               {(kFake << 16) | 9, CV_STATUS_UNHANDLED}, // the module's own refusal
               {0x10042, CV_STATUS_UNHANDLED}};
  for (const Case &c : cases) {
    CtData v;
    CvDataSetNat32(&v, 3);
    clear_log();
    EXPECT_EQ(CvControlSet(c.id, &v), c.status) << std::hex << c.id;
    ASSERT_EQ(numbers(), std::vector<CtInt32>{204});
    const Posted &p = log().diagnostics[0];
    EXPECT_EQ(p.status, c.status);
    EXPECT_EQ(p.args.at(0).value.i32, (CtInt32)c.id);
    EXPECT_EQ(p.args.at(1).value.i32, (CtInt32)(c.id >> 16));
    EXPECT_EQ(p.args.at(2).value.i32, (CtInt32)(c.id & 0xFFFF));
    // The log is emptied between the two calls, so the get must post its own 204 rather than pass
    // on the one from the set.
    clear_log();
    EXPECT_EQ(CvControlGet(c.id, &v), c.status);
    EXPECT_EQ(numbers(), std::vector<CtInt32>{204});
  }
}

// Both values are set before either is read, so a set that disturbed its neighbour would show.
// Rounds use 10 and 0.5, 20 and 1.0, then 30 and 1.5; the fractions are exact in binary, which
// makes the float comparison by equality sound.
TEST_F(ControlTest, AlternatingControlsOfOneModuleBothWork) {
  for (CtNat32 round = 1; round <= 3; round++) {
    CtData n, f;
    CvDataSetNat32(&n, round * 10);
    CvDataSetFloat(&f, round * 0.5f);
    ASSERT_EQ(CvControlSet(kNatControl, &n), 0u);
    ASSERT_EQ(CvControlSet(kFloatControl, &f), 0u);
    EXPECT_EQ(fake_nat_control(0), round * 10);
    EXPECT_EQ(fake_float_control(0), round * 0.5f);
    CtData out;
    ASSERT_EQ(CvControlGet(kNatControl, &out), 0u);
    EXPECT_EQ(out.value.n32, round * 10);
    ASSERT_EQ(CvControlGet(kFloatControl, &out), 0u);
    EXPECT_EQ(out.value.f32, round * 0.5f);
  }
  EXPECT_TRUE(log().diagnostics.empty());
}

TEST_F(ControlTest, ExecuteRoutesAndDiagnosesOnlyArgumentErrors) {
  struct Case {
    CtStatus answer;
    bool diagnosed;
  } cases[] = {{0, false}, {CV_STATUS_INTERRUPTED, false}, {CV_STATUS_FAILED, false},
               {CV_STATUS_WARNING_ARGUMENT, true}, {CV_STATUS_UNHANDLED, true}};
  for (const Case &c : cases) {
    FakeSpec s;
    s.id = kFake;
    s.name = "cvfake";
    s.controls = s.has_execute = s.has_update = true;
    s.execute_status = c.answer;
    // Filling slot 0 again changes the answer of the module that is already registered, so no new
    // registration is needed for each case.
    fake_module(0, s);
    clear_log();
    EXPECT_EQ(CvExecute((kFake << 16) | 7), c.answer);
    // The handler must run exactly once whatever it answers; only the diagnostic differs between
    // the cases.
    EXPECT_EQ(log().events, std::vector<std::string>{"execute cvfake"});
    if (c.diagnosed) {
      // Diagnostic 205 has the same layout as 204: whole id, module half, item half, here
      // 0x300007, 48 and 7.
      ASSERT_EQ(numbers(), std::vector<CtInt32>{205});
      EXPECT_EQ(log().diagnostics[0].status, c.answer);
      EXPECT_EQ(log().diagnostics[0].args.at(0).value.i32, (CtInt32)((kFake << 16) | 7));
      EXPECT_EQ(log().diagnostics[0].args.at(1).value.i32, (CtInt32)kFake);
      EXPECT_EQ(log().diagnostics[0].args.at(2).value.i32, 7);
    } else {
      EXPECT_TRUE(log().diagnostics.empty());
    }
  }
  clear_log();
  EXPECT_EQ(CvExecute(0x50001), CV_STATUS_FAILED); // no such module: no diagnostic
  EXPECT_EQ(CvExecute(0x110001), CV_STATUS_FAILED); // the memory manager has no execute
  EXPECT_TRUE(log().diagnostics.empty());
  // Module 1 exists but refuses item 9, so this call is diagnosed, unlike the two failures above
  // it.
  EXPECT_EQ(CvExecute(0x10009), CV_STATUS_UNHANDLED);
  EXPECT_EQ(numbers(), std::vector<CtInt32>{205});
}

TEST_F(ControlTest, SystemCallbacks) {
  EXPECT_EQ(CvCallBackGet(CV_CALL_DIAGNOSTIC), (CtFunction)record_diagnostic);
  // A journal text callback is present although this test never set one.
  EXPECT_NE(CvCallBackGet(CV_CALL_JOURNAL_TEXT), nullptr);
  EXPECT_EQ(CvCallBackGet(0x10002), nullptr);
  // An item that is not a system callback is refused on set and reads as null, so a refused set
  // leaves nothing behind to be called.
  EXPECT_EQ(CvCallBackSet(0x10002, (CtFunction)record_diagnostic), CV_STATUS_WARNING_ARGUMENT);

  // Null drops diagnostics: neither the recorder nor the text output sees one.
  ASSERT_EQ(CvCallBackSet(CV_CALL_DIAGNOSTIC, nullptr), 0u);
  clear_log();
  CvModuleIsInitialised(0, CV_TRUE);
  EXPECT_TRUE(log().diagnostics.empty());
  EXPECT_TRUE(log().pieces.empty());
}

// A successful set passes to the owning module and then triggers one update. The single logged
// event also shows that the get before it ran no update.
TEST_F(ControlTest, ModuleCallbacksRouteToTheOwnerAndRunUpdates) {
  CtFunction fn = (CtFunction)record_diagnostic;
  EXPECT_EQ(CvCallBackGet((kFake << 16) | 5), nullptr);
  ASSERT_EQ(CvCallBackSet((kFake << 16) | 5, fn), 0u);
  EXPECT_EQ(log().events, std::vector<std::string>{"update cvfake"});
  EXPECT_EQ(CvCallBackGet((kFake << 16) | 5), fn);

  clear_log();
  EXPECT_EQ(CvCallBackSet((kFake << 16) | 6, fn), CV_STATUS_WARNING_ARGUMENT);
  EXPECT_TRUE(log().events.empty()); // a refused set runs no update
  EXPECT_EQ(CvCallBackGet((kFake << 16) | 6), nullptr);
  // With no module behind the id the set answers failed, not the argument warning that a module
  // gives for an item it refuses.
  EXPECT_EQ(CvCallBackSet(0x50001, fn), CV_STATUS_FAILED);
  EXPECT_EQ(CvCallBackGet(0x50001), nullptr);

  // The memory manager lends its report hook and refuses any set.
  EXPECT_NE(CvCallBackGet(CV_CALL_MEMORY_REPORT), nullptr);
  EXPECT_EQ(CvCallBackSet(CV_CALL_MEMORY_REPORT, fn), CV_STATUS_WARNING_ARGUMENT);
  EXPECT_EQ(CvCallBackGet(0x110002), nullptr);
}

TEST_F(ControlTest, MemoryManagerControlsAcceptOnlyNullValues) {
  // A null-tagged value is the only one of the two that the limit control takes; the number 100 is
  // refused.
  CtData null_value, nat;
  CvDataSetNull(&null_value);
  CvDataSetNat32(&nat, 100);
  EXPECT_EQ(CvControlSet(CV_CONTROL_MEMORY_LIMIT_BLOCKS, &null_value), 0u);
  EXPECT_EQ(CvControlSet(CV_CONTROL_MEMORY_LIMIT_BLOCKS, &nat), CV_STATUS_WARNING_ARGUMENT);
  // The output starts as a copy of the NAT32 value 100, so its unchanged tag and number show that
  // the get succeeds without writing to it.
  CtData out = nat;
  EXPECT_EQ(CvControlGet(CV_CONTROL_MEMORY_ACTUAL_BYTES, &out), 0u);
  EXPECT_EQ(out.type, CV_TYPE_NAT32); // left as it was
  EXPECT_EQ(out.value.n32, 100u);
}

} // namespace
