// The module manager: the front end's start sequence, registration,
// slot growth, versions and their texts.
#include "support/kernel_fixture.h"
#include "core/ss_modules.h"

using namespace cvtest;

namespace {

// Ties a module id to the name it registers under. The order of the table's entries matters, not
// their ids: the start sequence test registers them as listed, expects them to initialise in that
// order and to terminate in the reverse.
struct Named {
  CtNat32 id;
  const char *name;
};

// The modules the front end registers after its first initialise pass.
const Named kLaterModules[] = {{9, "cvview"},    {2, "cvgeom"},   {15, "cvxform"},
                               {3, "cvpoly"},    {5, "cvshader"}, {7, "cvrenray"},
                               {10, "cvrenwir"}, {11, "cvshstd"}, {23, "cvshadv"},
                               {12, "cvrenstd"}, {32, "cvrenadv"}, {22, "cvgeops"},
                               {37, "cvdrvdum"}, {14, "cvsurf"},  {13, "cvfacet"},
                               {19, "cvimp"},    {24, "cvpatch"}};

// Sets only the id and name; the other fields keep FakeSpec's defaults. A test changes the one
// field it is about before it hands the result to fake_module.
FakeSpec spec(CtNat32 id, const char *name) {
  FakeSpec s;
  s.id = id;
  s.name = name;
  return s;
}

// Collects the first text of each diagnostic with this number, in posting order. A diagnostic
// posted without texts makes at(0) throw, which fails the test instead of reading past the end.
std::vector<std::string> posted_names(CtInt32 number) {
  std::vector<std::string> out;
  for (const Posted &p : log().diagnostics)
    if (p.number == number) out.push_back(p.strings.at(0));
  return out;
}

// Adds nothing to KernelTest but a suite name. The kernel is not started here, so each test opens
// it itself and can choose what is registered and recorded before the first pass.
class ModuleTest : public KernelTest {};

// Opens the system by hand rather than with start_kernel, so that the recorder is in place before
// the first pass and catches its announcements.
TEST_F(ModuleTest, FrontEndStartSequenceInitialisesInOrderAndClosesInReverse) {
  ASSERT_EQ(ss_system_open(), 0u);
  install_recorder();
  FakeSpec driver = spec(CV_MODULE_DRIVER, "cvdriver");
  driver.text_output = true;
  ASSERT_EQ(ss_module_register(mm_module_query), 0u);
  // The driver takes the last fake slot because the modules below fill slots from 0 upwards and
  // must not replace its spec.
  ASSERT_EQ(ss_module_register(fake_module(kFakeSlots - 1, driver)), 0u);
  ASSERT_EQ(ss_modules_initialise(), 0u);

  // Second pass: the system module announced first, then each new module,
  // then 203. The announcements come before the driver is initialised, so
  // their text is lost until its text output answers: 442 follows 203.
  EXPECT_EQ(numbers(), (std::vector<CtInt32>{234, 234, 234, 203, 442}));
  EXPECT_EQ(posted_names(234), (std::vector<std::string>{"cvsystem", "cvmemman", "cvdriver"}));
  // Covers the three 234s and the 203; the closing 442 is left out of the severity check.
  for (int k = 0; k < 4; k++) EXPECT_EQ(log().diagnostics[k].status, CV_SEVERITY_DEBUG);
  ASSERT_FALSE(log().pieces.empty());
  EXPECT_EQ(log().pieces.at(0), "DEBUG: ");
  clear_log();

  int slot = 0;
  for (const Named &m : kLaterModules)
    ASSERT_EQ(ss_module_register(fake_module(slot++, spec(m.id, m.name))), 0u) << m.name;
  ASSERT_EQ(ss_modules_initialise(), 0u);

  // Both lists come from the same table: the init events show that the entry points ran, the names
  // that each one was announced.
  std::vector<std::string> expected_inits, expected_names;
  for (const Named &m : kLaterModules) {
    expected_inits.push_back(std::string("init ") + m.name);
    expected_names.push_back(m.name);
  }
  EXPECT_EQ(log().events, expected_inits);
  EXPECT_EQ(posted_names(234), expected_names);
  EXPECT_EQ(numbers().back(), 203);
  // 17 announcements and the closing 203 make 18, so there is no 442 this time.
  EXPECT_EQ(numbers().size(), expected_names.size() + 1);

  // The slot array grew in steps of ten to 40: id 39 is a slot, 40 is not.
  EXPECT_EQ(CvModuleIsInitialised(39, CV_FALSE), CV_STATUS_DEBUG_NOT_INITIALISED);
  EXPECT_EQ(CvModuleIsInitialised(40, CV_FALSE), CV_STATUS_WARNING_ARGUMENT);
  EXPECT_EQ(CvModuleIsInitialised(37, CV_FALSE), 0u);

  // Id 0 asks about the kernel as a whole, not one slot. The answer is the kernel version here
  // because no registered module disagrees with it.
  EXPECT_EQ(CvModuleGetVersion(0), CV_VERSION_KERNEL);
  EXPECT_STREQ(CvVersionString(CvModuleGetVersion(0)), "KEDA 2.1");
  EXPECT_STREQ(ss_module_name(26), "cvdriver");
  EXPECT_STREQ(ss_module_name(17), "cvmemman");

  clear_log();
  ASSERT_EQ(ss_system_close(), 0u);
  std::vector<std::string> expected_terms;
  for (auto it = std::rbegin(kLaterModules); it != std::rend(kLaterModules); ++it)
    expected_terms.push_back(std::string("term ") + it->name);
  // The driver was registered before the table's modules, so it terminates after them.
  expected_terms.push_back("term cvdriver");
  EXPECT_EQ(log().events, expected_terms);
  std::vector<std::string> terminated = posted_names(259);
  ASSERT_FALSE(terminated.empty());
  EXPECT_EQ(terminated.back(), "cvsystem");
  EXPECT_EQ(terminated.at(terminated.size() - 2), "cvmemman");
  // Only fake modules log events. The 17 later modules and the driver give 18, and cvmemman and
  // cvsystem, which log none, bring the 259s to 20.
  EXPECT_EQ(terminated.size(), expected_terms.size() + 2);
}

TEST_F(ModuleTest, SecondRegistrationOfAnIdIsRefusedAndTheFirstStays) {
  start_kernel();
  install_recorder();
  ASSERT_EQ(ss_module_register(fake_module(0, spec(9, "cvview"))), 0u);
  EXPECT_EQ(ss_module_register(fake_module(1, spec(9, "impostor"))), CV_STATUS_WARNING_ARGUMENT);
  ASSERT_EQ(numbers(), std::vector<CtInt32>{201});
  EXPECT_EQ(log().diagnostics[0].args.at(0).value.i32, 9);
  ASSERT_EQ(ss_modules_initialise(), 0u);
  // The name can only be checked after the pass, since ss_module_name answers "?" for a module
  // that is not initialised yet.
  EXPECT_STREQ(ss_module_name(9), "cvview");
}

TEST_F(ModuleTest, WrongInterfaceVersionIsRefusedAndTheSlotReused) {
  start_kernel();
  install_recorder();
  FakeSpec old = spec(9, "cvview");
  old.interface = 3;
  EXPECT_EQ(ss_module_register(fake_module(0, old)), CV_STATUS_WARNING_ARGUMENT);
  ASSERT_EQ(numbers(), std::vector<CtInt32>{202});
  const Posted &p = log().diagnostics[0];
  ASSERT_EQ(p.args.size(), 3u);
  // The arguments are the module id, the interface version it offered and the one the kernel
  // expects.
  EXPECT_EQ(p.args[0].value.i32, 9);
  EXPECT_EQ(p.args[1].value.i32, 3);
  EXPECT_EQ(p.args[2].value.i32, 4);
  EXPECT_EQ(p.status, CV_STATUS_WARNING_ARGUMENT);

  ASSERT_EQ(ss_modules_initialise(), 0u); // the refused module is not initialised
  EXPECT_EQ(CvModuleIsInitialised(9, CV_FALSE), CV_STATUS_DEBUG_NOT_INITIALISED);
  // The same id registers now, which shows that the refusal left slot 9 empty; an occupied slot
  // would be refused with 201.
  EXPECT_EQ(ss_module_register(fake_module(1, spec(9, "cvview"))), 0u);
  ASSERT_EQ(ss_modules_initialise(), 0u);
  EXPECT_EQ(CvModuleIsInitialised(9, CV_FALSE), 0u);
}

// The capacity is the next multiple of ten above the id: 9 fits in 10 slots, while 10 needs 20 and
// 100 needs 110.
TEST_F(ModuleTest, SlotArrayGrowsInStepsOfTen) {
  struct Case {
    CtNat32 id;
    CtInt32 capacity;
  } cases[] = {{9, 10}, {10, 20}, {19, 20}, {25, 30}, {37, 40}, {100, 110}};
  for (const Case &c : cases) {
    // Only the system is opened, because start_kernel also registers the memory manager, whose id
    // 17 would already have grown the array past the smallest case.
    ASSERT_EQ(ss_system_open(), 0u);
    ASSERT_EQ(ss_module_register(fake_module(0, spec(c.id, "grow"))), 0u) << c.id;
    ASSERT_EQ(ss_modules_initialise(), 0u);
    CtNat32 last = (CtNat32)c.capacity - 1, beyond = (CtNat32)c.capacity;
    // The last slot may hold the module itself (ids 9 and 19) or be empty (id 10, last slot 19).
    // Either answer will do, as long as the id is not rejected as out of range.
    EXPECT_NE(CvModuleIsInitialised(last, CV_FALSE), CV_STATUS_WARNING_ARGUMENT) << c.id;
    EXPECT_EQ(CvModuleIsInitialised(beyond, CV_FALSE), CV_STATUS_WARNING_ARGUMENT) << c.id;
    ss_system_close();
  }
}

// Each row gives the type and value a module answers with, then the version expected. The decimal
// forms 201 and 210 become 0x2000000 and 0x2010000, 211 passes unchanged, and an answer of another
// type, or none, yields 0x40, the unknown version.
TEST_F(ModuleTest, ModuleVersionAnswers) {
  struct Case {
    CtDataType tag;
    CtNat32 answer;
    CtVersion version;
  } cases[] = {
      {CV_TYPE_NAT32, 0x2010030, 0x2010030}, {CV_TYPE_NAT32, 201, 0x2000000},
      {CV_TYPE_NAT32, 210, 0x2010000},       {CV_TYPE_NAT32, 211, 211},
      {CV_TYPE_INT32, 0x2010030, 0x40},      {CV_TYPE_NULL, 0, 0x40},
  };
  for (const Case &c : cases) {
    // Each row needs a fresh kernel, because id 9 can be registered only once while it is open.
    start_kernel();
    FakeSpec s = spec(9, "cvview");
    s.version_tag = c.tag;
    s.version = c.answer;
    ASSERT_EQ(ss_module_register(fake_module(0, s)), 0u);
    // No initialise pass has run for this module: being registered is enough to be asked for a
    // version.
    EXPECT_EQ(CvModuleGetVersion(9), c.version) << c.answer;
    ss_system_close();
  }
}

TEST_F(ModuleTest, VersionOfEmptyOrOutOfRangeSlotIsInvalid) {
  EXPECT_EQ(CvModuleGetVersion(1), CV_VERSION_INVALID); // not open
  start_kernel();
  EXPECT_EQ(CvModuleGetVersion(8), CV_VERSION_INVALID);
  EXPECT_EQ(CvModuleGetVersion(5000), CV_VERSION_INVALID);
  EXPECT_EQ(CvModuleGetVersion(1), CV_VERSION_KERNEL);
}

TEST_F(ModuleTest, OlderReleaseIsReportedIncompatible) {
  start_kernel();
  install_recorder();
  FakeSpec s = spec(9, "cvview");
  // 201 is converted to 0x2000000, which does not match the kernel's own version.
  s.version = 201;
  ASSERT_EQ(ss_module_register(fake_module(0, s)), 0u);
  EXPECT_EQ(CvModuleGetVersion(0), CV_VERSION_INCOMPATIBLE);
  ASSERT_EQ(numbers(), std::vector<CtInt32>{549});
  const Posted &p = log().diagnostics[0];
  ASSERT_EQ(p.args.size(), 6u);
  // Each of the two modules is described by name, id and version. Texts are indexed by argument
  // position, so the second name is strings[3], and the versions travel as pointer values, hence
  // the casts.
  EXPECT_EQ(p.strings[0], "cvsystem");
  EXPECT_EQ(p.args[1].value.i32, 1);
  EXPECT_EQ((CtWord)p.args[2].value.ptr, (CtWord)CV_VERSION_KERNEL);
  EXPECT_EQ(p.strings[3], "cvview");
  EXPECT_EQ(p.args[4].value.i32, 9);
  EXPECT_EQ((CtWord)p.args[5].value.ptr, (CtWord)0x2000000);
  EXPECT_EQ(p.args[5].type, CV_TYPE_POINTER);

  clear_log();
  EXPECT_EQ(CvModuleVersionDiagnostic(0), CV_SEVERITY_WARNING);
}

// Three outcomes: a known version posts 547 and returns 0, an unknown one posts 548 and returns a
// warning, and an empty slot posts 200 and returns an argument warning.
TEST_F(ModuleTest, VersionDiagnostics) {
  start_kernel();
  FakeSpec silent = spec(9, "cvview");
  silent.version_tag = CV_TYPE_NULL;
  ASSERT_EQ(ss_module_register(fake_module(0, silent)), 0u);
  install_recorder();

  EXPECT_EQ(CvModuleVersionDiagnostic(17), 0u);
  ASSERT_EQ(numbers(), std::vector<CtInt32>{547});
  EXPECT_EQ(log().diagnostics[0].status, CV_SEVERITY_INFORMATION);
  EXPECT_EQ(log().diagnostics[0].strings[0], "cvmemman");
  EXPECT_EQ((CtWord)log().diagnostics[0].args[1].value.ptr, (CtWord)CV_VERSION_KERNEL);

  clear_log();
  EXPECT_EQ(CvModuleVersionDiagnostic(9), CV_SEVERITY_WARNING);
  EXPECT_EQ(numbers(), std::vector<CtInt32>{548});

  clear_log();
  EXPECT_EQ(CvModuleVersionDiagnostic(8), CV_STATUS_WARNING_ARGUMENT);
  EXPECT_EQ(numbers(), std::vector<CtInt32>{200});
}

// Needs no open kernel. In the low byte the high digit picks the stage and the low digit its
// number: 0x12 is alpha2, 0x2C is beta12, 0x31 is revA, and 0x30 adds nothing. The byte above it
// is a third version part, shown only when not zero, so 0x201022C reads 2.1.2. A low byte of 0
// means dev, yet a version that is 0 throughout is unknown.
TEST(VersionString, Forms) {
  struct Case {
    CtVersion v;
    const char *text;
  } cases[] = {
      {0x2010030, "KEDA 2.1"},          {0x2010012, "KEDA 2.1 (alpha2)"},
      {0x201022C, "KEDA 2.1.2 (beta12)"}, {0x201001F, "KEDA 2.1 (alpha15)"},
      {0x2010020, "KEDA 2.1 (beta)"},   {0x2010031, "KEDA 2.1 (revA)"},
      {0x2010039, "KEDA 2.1 (revI)"},   {0x2010000, "KEDA 2.1 (dev)"},
      {0x2010005, "KEDA 2.1 (dev)"},    {0x3000330, "KEDA 3.0.3"},
      {0x80, "incompatible"},           {0x2010080, "incompatible"},
      {0xC0, "invalid"},                {0x40, "unknown"},
      {0, "unknown"},
  };
  for (const Case &c : cases) EXPECT_STREQ(CvVersionString(c.v), c.text) << std::hex << c.v;
}

TEST_F(ModuleTest, IsInitialisedNamesTheModuleOrQuestionMark) {
  start_kernel();
  FakeSpec failing = spec(9, "cvview");
  failing.init_status = CV_STATUS_FAILED;
  ASSERT_EQ(ss_module_register(fake_module(0, failing)), 0u);
  // The status is ignored because this pass is meant to fail, leaving module 9 registered but not
  // initialised.
  ss_modules_initialise();
  install_recorder();

  EXPECT_EQ(CvModuleIsInitialised(8, CV_TRUE), CV_STATUS_DEBUG_NOT_INITIALISED);
  EXPECT_EQ(CvModuleIsInitialised(9, CV_TRUE), CV_STATUS_DEBUG_NOT_INITIALISED);
  EXPECT_EQ(CvModuleIsInitialised(8, CV_FALSE), CV_STATUS_DEBUG_NOT_INITIALISED);
  // Three calls but two diagnostics: the second argument decides whether the answer is also
  // posted.
  ASSERT_EQ(numbers(), (std::vector<CtInt32>{481, 481}));
  EXPECT_EQ(log().diagnostics[0].strings[0], "?");
  EXPECT_EQ(log().diagnostics[0].args[1].value.i32, 8);
  EXPECT_EQ(log().diagnostics[0].status, CV_STATUS_DEBUG_NOT_INITIALISED);
  EXPECT_EQ(log().diagnostics[1].strings[0], "cvview");

  clear_log();
  // Id 0 stands for the whole kernel in version queries only; here it is a bad argument.
  EXPECT_EQ(CvModuleIsInitialised(0, CV_TRUE), CV_STATUS_WARNING_ARGUMENT);
  EXPECT_EQ(numbers(), std::vector<CtInt32>{200});
  EXPECT_STREQ(ss_module_name(9), "?"); // registered but not initialised
  EXPECT_STREQ(ss_module_name(0), "?");
}

TEST_F(ModuleTest, FailedInitialiseStopsThePassAndALaterPassRetries) {
  start_kernel();
  FakeSpec a = spec(9, "first"), b = spec(2, "second"), c = spec(15, "third");
  b.init_status = CV_STATUS_FAILED;
  ss_module_register(fake_module(0, a));
  CtEntryQuery second = fake_module(1, b);
  ss_module_register(second);
  ss_module_register(fake_module(2, c));
  install_recorder();
  EXPECT_EQ(ss_modules_initialise(), CV_STATUS_FAILED);
  EXPECT_EQ(log().events, (std::vector<std::string>{"init first", "init second"}));
  // There is no 203, because the pass did not finish.
  EXPECT_EQ(numbers(), (std::vector<CtInt32>{234, 235}));
  EXPECT_EQ(log().diagnostics[1].strings[0], "second");
  EXPECT_EQ(CvModuleIsInitialised(15, CV_FALSE), CV_STATUS_DEBUG_NOT_INITIALISED);

  clear_log();
  b.init_status = 0;
  // Refills the same fake slot, so the module already registered picks up the new status without
  // registering again. The next pass then starts at the failed module and does not initialise
  // "first" twice.
  fake_module(1, b);
  EXPECT_EQ(ss_modules_initialise(), 0u);
  EXPECT_EQ(log().events, (std::vector<std::string>{"init second", "init third"}));
  EXPECT_EQ(CvModuleIsInitialised(15, CV_FALSE), 0u);
}

TEST_F(ModuleTest, CloseReportsFailedTerminateAndKeepsModulesWithoutOne) {
  start_kernel();
  FakeSpec failing = spec(9, "failing"), none = spec(2, "none");
  failing.term_status = CV_STATUS_FAILED;
  none.has_terminate = false;
  ss_module_register(fake_module(0, failing));
  ss_module_register(fake_module(1, none));
  ASSERT_EQ(ss_modules_initialise(), 0u);
  install_recorder();
  // Drops the init events, so that only the terminate events are compared below.
  clear_log();
  EXPECT_EQ(ss_system_close(), CV_STATUS_FAILED);
  std::vector<CtInt32> n = numbers();
  ASSERT_GE(n.size(), 2u);
  EXPECT_EQ(n[0], 260); // "none" has no terminate and posts nothing
  EXPECT_EQ(log().diagnostics[0].strings[0], "failing");
  // A failed terminate does not stop the close: the driver is still terminated, and the failure is
  // returned at the end.
  EXPECT_EQ(log().events, (std::vector<std::string>{"term failing", "term cvdriver"}));
}

TEST_F(ModuleTest, KernelOpensAgainAfterClose) {
  for (int round = 0; round < 2; round++) {
    start_kernel();
    EXPECT_EQ(CvModuleGetVersion(0), CV_VERSION_KERNEL);
    // Creating an object shows that allocation works again in the second round. The object is left
    // alive, and the close must still succeed.
    EXPECT_NE(CvDataCreate(), nullptr);
    ASSERT_EQ(ss_system_close(), 0u);
  }
}

TEST_F(ModuleTest, ModuleInfoExecutePostsEveryInitialisedModule) {
  start_kernel();
  install_recorder();
  ASSERT_EQ(CvExecute(CV_EXECUTE_MODULE_INFO), 0u);
  ASSERT_EQ(numbers(), (std::vector<CtInt32>{392, 392, 392}));
  const char *names[] = {"cvsystem", "cvmemman", "cvdriver"};
  for (int k = 0; k < 3; k++) {
    const Posted &p = log().diagnostics[k];
    ASSERT_EQ(p.args.size(), 6u);
    EXPECT_EQ(p.strings[0], names[k]);
    // The version is read as a plain number here, while 547 and 549 carry it as a pointer value.
    EXPECT_EQ(p.args[2].value.n32, CV_VERSION_KERNEL);
    EXPECT_EQ(p.strings[3], "sos_");
    EXPECT_EQ(p.strings[4].find('\n'), std::string::npos);
    EXPECT_EQ(p.strings[5], "KEDA2-1");
  }
}

TEST_F(ModuleTest, UpdateHandlersRunAfterEveryPass) {
  start_kernel();
  FakeSpec s = spec(9, "cvview");
  // Fake modules without this flag log no update event, as the exact event lists of the other
  // tests show.
  s.has_update = true;
  ss_module_register(fake_module(0, s));
  ASSERT_EQ(ss_modules_initialise(), 0u);
  EXPECT_EQ(log().events, (std::vector<std::string>{"init cvview", "update cvview"}));
}

} // namespace

namespace {

TEST_F(ModuleTest, TextNoLongerReachesATerminatedDriver) {
  start_kernel();
  ASSERT_EQ(ss_system_close(), 0u);
  // Closing reports terminated modules even after the driver has gone. The loop prints any text
  // that names the driver; the check after it is stricter and allows no text at all.
  for (const std::string &piece : log().pieces)
    EXPECT_EQ(piece.find("cvdriver"), std::string::npos) << piece;
  EXPECT_TRUE(log().pieces.empty()); // the driver terminates first of all
}

} // namespace
