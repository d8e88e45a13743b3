/*
 * Runs the kernel against modules whose answers a test chooses, and logs what the kernel does with
 * them. A test fills a FakeSpec, fake_module stores it in a slot and hands back that slot's query
 * function, and the kernel asks this function for the module's entry points. Those entry points
 * read the spec and append to the one global log, which also takes posted diagnostics and driver
 * text. Slots and log are static and outlive a test, so the log is cleared in SetUp and a slot is
 * reset when it is filled again.
 */
#include "kernel_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include "support/test_paths.h"

namespace cvtest {

static Log g_log;
static CtDiagnosticFunc g_default_formatter = nullptr;

Log &log() { return g_log; }

void clear_log() { g_log = Log(); }

CtStatus record_diagnostic(CtStatus status, CtInt32 number, CtInt32 module, CtInt32 count,
                           CtData *args) {
  Posted p{status, number, module, {}, {}};
  for (CtInt32 k = 0; k < count; k++) {
    p.args.push_back(args[k]);
    // The text is copied because the CtData kept in args holds only the caller's pointer; a null
    // string is recorded as "".
    p.strings.push_back(args[k].type == CV_TYPE_STRING && args[k].value.str ? args[k].value.str
                                                                             : "");
  }
  g_log.diagnostics.push_back(p);
  return g_default_formatter ? g_default_formatter(status, number, module, count, args) : 0;
}

void install_recorder() {
  CtFunction current = CvCallBackGet(CV_CALL_DIAGNOSTIC);
  // On a second call the recorder is already in place; saving it as the default formatter would
  // make record_diagnostic call itself without end.
  if (current != (CtFunction)record_diagnostic) g_default_formatter = (CtDiagnosticFunc)current;
  ASSERT_EQ(CvCallBackSet(CV_CALL_DIAGNOSTIC, (CtFunction)record_diagnostic), 0u);
}

std::vector<CtInt32> numbers() {
  std::vector<CtInt32> out;
  for (const Posted &p : g_log.diagnostics) out.push_back(p.number);
  return out;
}

// ---- fake modules ----------------------------------------------------------

struct FakeState {
  FakeSpec spec;
  CtNat32 nat_control = 0;
  CtFloat float_control = 0.0f;
  // Handed back unchanged when the same callback is asked for again; null until one is set.
  CtFunction lent = nullptr; // a callback set through the module
};

static FakeState g_fakes[kFakeSlots];

CtNat32 &fake_nat_control(int n) { return g_fakes[n].nat_control; }
CtFloat &fake_float_control(int n) { return g_fakes[n].float_control; }

static CtStatus text_piece(CtString text) {
  g_log.pieces.push_back(text);
  return 0;
}

// The entry points are plain function pointers with no context argument, so the slot number is
// made part of the type: each N has its own set of functions that find their state in g_fakes[N].
template <int N>
struct Fake {
  static FakeSpec &spec() { return g_fakes[N].spec; }
  static CtStatus init() {
    g_log.events.push_back("init " + spec().name);
    return spec().init_status;
  }
  static CtStatus term() {
    g_log.events.push_back("term " + spec().name);
    return spec().term_status;
  }
  static CtStatus update() {
    g_log.events.push_back("update " + spec().name);
    return 0;
  }
  static CtStatus control_get(CtControl id, CtData *out) {
    // Logged before the id is checked, so a request that ends as unhandled shows up in the events
    // too.
    g_log.events.push_back("get " + spec().name);
    // The module id fills the upper 16 bits and the control number the lower: module 5 has
    // controls 0x50001 and 0x50002.
    if (id == ((spec().id << 16) | 1)) {
      CvDataSetNat32(out, g_fakes[N].nat_control);
      return 0;
    }
    if (id == ((spec().id << 16) | 2)) {
      CvDataSetFloat(out, g_fakes[N].float_control);
      return 0;
    }
    return CV_STATUS_UNHANDLED;
  }
  static CtStatus control_set(CtControl id, CtData *value) {
    g_log.events.push_back("set " + spec().name);
    if (id == ((spec().id << 16) | 1)) {
      g_fakes[N].nat_control = value->value.n32;
      return 0;
    }
    if (id == ((spec().id << 16) | 2)) {
      g_fakes[N].float_control = value->value.f32;
      return 0;
    }
    return CV_STATUS_UNHANDLED;
  }
  static CtStatus execute(CtExecute) {
    g_log.events.push_back("execute " + spec().name);
    return spec().execute_status;
  }
  static CtStatus callback(CtBoolean set, CtCallBack id, CtFunction *fn) {
    // Only fetching is answered here. An attempt to set this callback falls through and ends in
    // the argument warning.
    if (spec().text_output && id == 0x1A0017u && !set) {
      *fn = (CtFunction)text_piece;
      return 0;
    }
    if (id == ((spec().id << 16) | 5)) {
      if (set)
        g_fakes[N].lent = *fn;
      else
        *fn = g_fakes[N].lent;
      return 0;
    }
    return CV_STATUS_WARNING_ARGUMENT;
  }
  static void function(CtData *a, CtFunction fn) { CvDataSetFunc(a, fn); }
  static CtStatus query(CtNat32 code, CtData *a) {
    const FakeSpec &s = spec();
    switch (code) {
      // An entry point that the spec switches off is answered with null data, while the query
      // itself still returns 0.
      case 1: if (s.controls) function(a, (CtFunction)control_set); else CvDataSetNull(a); break;
      case 2: if (s.controls) function(a, (CtFunction)control_get); else CvDataSetNull(a); break;
      case 3: CvDataSetInt32(a, s.interface); break;
      case 4: CvDataSetNat32(a, s.id); break;
      case 5: function(a, (CtFunction)init); break;
      // The pointer leads into the slot's own spec, so it holds only until fake_module fills this
      // slot again.
      case 6: CvDataSetString(a, s.name.c_str()); break;
      case 8: if (s.has_execute) function(a, (CtFunction)execute); else CvDataSetNull(a); break;
      case 9: if (s.has_terminate) function(a, (CtFunction)term); else CvDataSetNull(a); break;
      case 10: if (s.has_update) function(a, (CtFunction)update); else CvDataSetNull(a); break;
      case 11: CvDataSetString(a, "KEDA2-1"); break;
      case 12: function(a, (CtFunction)callback); break;
      case 13:
        // The tag is written by hand rather than through a CvDataSet call, so that a test can
        // present the version under a wrong type; the number goes into n32 whatever the tag says.
        a->type = s.version_tag;
        a->value.n32 = s.version;
        break;
      case 14: CvDataSetString(a, "sos_"); break;
      case 15: CvDataSetNat32(a, 0); break;
      default: CvDataSetNull(a); break;
    }
    return 0;
  }
};

template <int... N>
static CtEntryQuery query_of(int n, std::integer_sequence<int, N...>) {
  // The pack expands to one query function per slot, which lets a run-time n pick a compile-time
  // N.
  static const CtEntryQuery table[] = {Fake<N>::query...};
  return table[n];
}

CtEntryQuery fake_module(int n, const FakeSpec &spec) {
  // Control values and the lent callback of the slot's former use are dropped as well. n must be
  // from 0 to kFakeSlots - 1.
  g_fakes[n] = FakeState();
  g_fakes[n].spec = spec;
  return query_of(n, std::make_integer_sequence<int, kFakeSlots>());
}

// ---- fixture ----------------------------------------------------------------

void KernelTest::SetUp() {
  ss_system_close(); // in case an earlier test left it open
  // Cleared after the close, so that whatever closing an earlier kernel logged is gone too.
  clear_log();
}

void KernelTest::TearDown() { ss_system_close(); }

void KernelTest::start_kernel() {
  // A failed ASSERT returns from this function only; the calling test runs on unless it checks for
  // the failure.
  ASSERT_EQ(ss_system_open(), 0u);
  FakeSpec driver;
  driver.id = CV_MODULE_DRIVER;
  driver.name = "cvdriver";
  driver.text_output = true;
  ASSERT_EQ(ss_module_register(mm_module_query), 0u);
  // The driver takes the last slot, 23, which leaves 0 to 22 for the test's own modules.
  ASSERT_EQ(ss_module_register(fake_module(kFakeSlots - 1, driver)), 0u);
  ASSERT_EQ(ss_modules_initialise(), 0u);
  // Drops the driver's own "init" event, so a test sees just what follows the start.
  clear_log();
}

void KernelTest::start_modules(std::initializer_list<CtEntryQuery> modules) {
  for (CtEntryQuery q : modules) ASSERT_EQ(ss_module_register(q), 0u);
  ASSERT_EQ(ss_modules_initialise(), 0u);
}

std::string tmp_path(const std::string &name) {
  return test_tmp_dir() + "/" + name;
}

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  // A file that cannot be opened yields an empty string, the same as an empty file.
  s << in.rdbuf();
  return s.str();
}

} // namespace cvtest
