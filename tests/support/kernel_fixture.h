// Test support for kernel tests: a recorder of posted diagnostics, a fake
// image-driver text output, and fake modules registered through the entry
// query protocol.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "cv.h"

namespace cvtest {

// One posted diagnostic, with its arguments rendered as text.
struct Posted {
  CtStatus status;
  CtInt32 number;
  CtInt32 module;
  std::vector<CtData> args;
  std::vector<std::string> strings; // string arguments copied, "" for others
};

// Everything the fakes saw, in order.
struct Log {
  std::vector<Posted> diagnostics;
  std::vector<std::string> events;  // "init NAME", "term NAME", "update NAME", ...
  std::vector<std::string> pieces;  // text sent to the fake driver's text output
};

Log &log();
void clear_log();

// A diagnostic callback that records and then hands on to the kernel's
// default formatter (so that text output still happens).
CtStatus record_diagnostic(CtStatus status, CtInt32 number, CtInt32 module, CtInt32 count,
                           CtData *args);
// Installs record_diagnostic, remembering the default formatter.
void install_recorder();
std::vector<CtInt32> numbers(); // message numbers recorded so far

// How a fake module answers.
struct FakeSpec {
  CtNat32 id = 0;
  std::string name;
  CtInt32 interface = 4;
  CtDataType version_tag = CV_TYPE_NAT32;
  CtNat32 version = CV_VERSION_KERNEL;
  CtStatus init_status = 0;
  CtStatus term_status = 0;
  bool has_terminate = true;
  bool has_update = false;
  bool text_output = false; // answers callback 0x1A0017 with a piece recorder
  // Controls: the module answers two controls id|1 (NAT32) and id|2 (FLOAT).
  bool controls = false;
  // Execute: answers with this status.
  bool has_execute = false;
  CtStatus execute_status = 0;
};

constexpr int kFakeSlots = 24;
// Sets up fake slot n and answers its entry query function.
CtEntryQuery fake_module(int n, const FakeSpec &spec);
// The values of the fake controls of slot n.
CtNat32 &fake_nat_control(int n);
CtFloat &fake_float_control(int n);

// A fresh kernel per test; closed at the end if still open.
class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // open + cvmemman + a fake driver with text output + initialise.
  void start_kernel();
  // Registers the modules in their order and initialises them.
  static void start_modules(std::initializer_list<CtEntryQuery> modules);
};

std::string tmp_path(const std::string &name);
std::string read_file(const std::string &path);

} // namespace cvtest
