// The message texts of the faceting, surface, implicit-surface and
// geometric-operations modules and of the interpreter's binary command
// files: each number, posted with the arguments the
// code passes, prints its text with every directive fitting.
#include <cstdio>
#include <sstream>
#include <string>

#include "full_start_fixture.h"
#include "ss_diagn.h"

namespace {

using cvtest::FullStartTest;

// Argument kinds for the table below; the switch in the posting loop maps each to one ss_diag_arg
// call with a fixed sample value.
enum Arg { I, N, D, S, P };

TEST_F(FullStartTest, NewMessageTextsFitTheirArguments) {
  ASSERT_NE(getenv("CV_DIR"), nullptr);
  ASSERT_EQ(full_start(), 0u);
  std::string path = cvtest::tmp_path("module_messages.txt");
  FILE *f = fopen(path.c_str(), "w");
  CtData value;
  // The control takes its stream as a generic pointer, so the messages posted below land in a file
  // the test can read back.
  CvDataSetGenericPtr(&value, f);
  ASSERT_EQ(CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &value), 0u);
  struct Case {
    CtInt32 number, module;
    // Listed in the order they are passed: 395 with {S, P, I, I, I} gets "Label:", the address of
    // x, then -3 three times.
    std::vector<Arg> args;
  } cases[] = {
      {387, 13, {P}},
      {388, 13, {D, D, D}},
      {389, 13, {D, D, D, D}},
      {390, 13, {I, I}},
      {391, 13, {D, N, I}},
      {395, 19, {S, P, I, I, I}},
      {396, 19, {S, D, D, D}},
      {397, 19, {D}},
      {398, 19, {D, D}},
      {399, 19, {D, D}},
      {400, 19, {D, D}},
      {401, 19, {D}},
      {402, 14, {P}},
      {403, 14, {S, I}},
      {404, 14, {P}},
      {405, 14, {S, I}},
      {406, 14, {I, I, D}},
      {407, 14, {I, I, D, D}},
      {408, 14, {I, I, D, D, D}},
      {409, 14, {S, I}},
      {429, 14, {P, P, P, I}},
      {430, 14, {P, P, P, P}},
      {431, 14, {P, P, P, P}},
      {432, 14, {P, P, P, I}},
      {433, 14, {P, P, P, P, P}},
      {434, 14, {P, P, I}},
      {435, 14, {P, P, P}},
      {436, 14, {D, D}},
      {515, 14, {P}},
      {298, 4, {S, S}},
      {529, 4, {N}},
      {546, 22, {N}},
      {630, 40, {I, I}},
      {631, 38, {S, I, I}},
      {632, 41, {S, S}},
      {633, 10, {S}},
      {553, 7, {N, N}},
      {554, 7, {N}},
      {555, 7, {S}},
      {612, 13, {P, D}},
      {634, 1, {S}},
  };
  // Needed just for its address, the sample for pointer arguments.
  int x = 0;
  for (const Case &c : cases) {
    ss_diag_begin(CV_SEVERITY_DEBUG, c.number, c.module);
    for (Arg a : c.args) {
      switch (a) {
      case I: ss_diag_arg_int(-3); break;
      case N: ss_diag_arg_nat(0x160007); break;
      case D: ss_diag_arg_double(0.25); break;
      case S: ss_diag_arg_string("Label:"); break;
      case P: ss_diag_arg_pointer(&x); break;
      }
    }
    ss_diag_post();
  }
  // The stream is detached before fclose, so no later message is written to a closed FILE.
  CvDataSetGenericPtr(&value, nullptr);
  CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &value);
  fclose(f);
  std::istringstream lines(cvtest::read_file(path));
  std::string line;
  size_t k = 0;
  while (std::getline(lines, line)) {
    // Stops the test on a surplus line, before cases[k] would read past the table.
    ASSERT_LT(k, std::size(cases)) << line;
    char head[8];
    // Line k must carry the number of case k, padded to four digits: 387 is looked for as "0387".
    // A message spanning two lines would shift every later match.
    snprintf(head, sizeof head, "%04d", cases[k].number);
    EXPECT_NE(line.find(head), std::string::npos) << line;
    // A question mark anywhere in a line counts as a directive that did not fit its argument.
    EXPECT_EQ(line.find('?'), std::string::npos) << line;
    k++;
  }
  // Catches messages that printed nothing; with an empty file the loop above would check nothing.
  EXPECT_EQ(k, std::size(cases));
}

} // namespace
