// The command interpreter after the full start: registration rules, nested
// command files, interrupts, the line buffer and the journal's replay.
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>

#include "full_start_fixture.h"
#include "image/id_driver.h"
#include "interp/ci_interp.h"
#include "core/mm_alloc.h"
#include "interp/ss_journ.h"
#include "support/test_paths.h"

namespace cvtest {
namespace {

// Adds to the base fixture a way to put command text in a file, a way to run it for its printed
// text alone, and a search of the posted messages. Tests that also need the run's status call
// process themselves.
class InterpTest : public InterpreterTest {
 protected:
  // Runs a file's text through the interpreter and answers what it printed.
  std::string run_file(const std::string &path) {
    std::string out;
    process(path, &out);
    return out;
  }
  std::string write(const std::string &name, const std::string &text) {
    std::string path = tmp_path(name);
    std::ofstream(path) << text;
    return path;
  }
  // Searches whatever numbers() holds at the moment, so a test that wants the messages of one step
  // alone calls clear_log before that step.
  static bool posted(CtInt32 number) {
    for (CtInt32 n : numbers())
      if (n == number) return true;
    return false;
  }
};

// Stands in where a registration needs a wrapper to point at. The tests that use it look only at
// the registration's status, messages and table entries.
void noop_wrapper(CtData *, CtData *) {}

TEST_F(FullStartTest, SystemAndMemoryRegistrationsPostNothing) {
  ASSERT_EQ(full_start(), 0u);
  // Messages of other modules are let through here; only one posted by the interpreter's own
  // module fails the test, and its number is printed.
  for (const Posted &p : log().diagnostics) EXPECT_NE(p.module, CV_MODULE_INTERP) << p.number;
  struct Row {
    const char *name;
    CtNat32 id;
  } rows[] = {
      {"CvModuleIsInitialised", 0x1006b}, {"CvDataNew", 0},     {"CvDataGetBounds", 0x10069},
      {"CvDataSetEnumArray", 0x10055},    {"CvClock", 0x1007a}, {"CvReallocate", 0x110003}};
  for (const Row &r : rows) {
    // The assertion has to come before the next line, which dereferences the entry found.
    ASSERT_NE(ci_find_function(r.name), nullptr) << r.name;
    EXPECT_EQ(ci_find_function(r.name)->id, r.id) << r.name;
  }
  EXPECT_EQ(ci_state->highest_module, 56u); // the geometry-output functions, 0x38....
  CtData out;
  ASSERT_EQ(ci_get_variable("stdout", &out), 0u);
  EXPECT_EQ(out.type, CV_TYPE_POINTER);
  EXPECT_EQ(out.value.ptr, (void *)stdout);
}

TEST_F(InterpTest, RegistrationKeepsTheFirstAndRaisesTheModuleNumber) {
  // The name is already taken by a function returning CtFloat. The new entry asks for CtInt32, so
  // the return type read back two lines below tells which of the two was kept.
  EXPECT_EQ(ci_register_function("CvFloatAdd", "CtInt32", nullptr, noop_wrapper, 0x20001), 2u);
  EXPECT_TRUE(posted(CI_MSG_DUPLICATE_FUNCTION));
  EXPECT_EQ(ci_find_function("CvFloatAdd")->return_type->code, (CtNat32)CV_TYPE_FLOAT);
  // The module number is the part of the id above its low 16 bits: 0x380001 >> 16 is 0x38, which
  // is 56.
  EXPECT_EQ(ci_register_function("Probe56", "CtVoid", nullptr, noop_wrapper, 0x380001), 0u);
  EXPECT_EQ(ci_state->highest_module, 56u);

  EXPECT_EQ(ci_register_const("CtEnum", "PROBE_CONSTANT", 1), 0u);
  // A repeated constant is treated differently from a repeated function: it answers 0 instead of
  // 2, and only the value, still 1, shows that the second registration changed nothing.
  EXPECT_EQ(ci_register_const("CtEnum", "PROBE_CONSTANT", 2), 0u);
  EXPECT_EQ(ci_find_constant("PROBE_CONSTANT")->value, 1);
  clear_log();
  EXPECT_EQ(ci_register_const("CtEnum", "_PROBE", 1), 2u);
  EXPECT_EQ(numbers(), std::vector<CtInt32>{CI_MSG_BAD_NAME});

  clear_log();
  // This refusal posts no message, so the status 2 is the only sign of it that a caller gets.
  EXPECT_EQ(ci_register_typedef("CtDouble[16]", "CtMatrix"), 2u);
  EXPECT_TRUE(numbers().empty());
}

TEST_F(InterpTest, RefusedRegistrationsPostTheirMessage) {
  struct Case {
    std::function<CtStatus()> call;
    std::vector<CtInt32> posted;
  } cases[] = {
      {[] { return ci_register_arg("NoFunction", "CtInt32", 0); }, {CI_MSG_ARG_FUNCTION}},
      {[] { return ci_register_arg("NoFunction", "CtNope", 0); },
       {CI_MSG_ARG_FUNCTION, CI_MSG_ARG_TYPE}},
      {[] { return ci_register_function("echo", "CtNope", nullptr, noop_wrapper, 0); },
       {CI_MSG_DUPLICATE_FUNCTION, CI_MSG_RETURN_TYPE}},
      {[] { return ci_register_typedef("CtNope", "CtNew"); }, {CI_MSG_TYPEDEF}},
      {[] { return ci_register_alias("NoFunction", "no function"); }, {CI_MSG_ALIAS_FUNCTION}},
      {[] { return ci_register_const("CtNope", "K", 1); }, {CI_MSG_CONST_TYPE}},
      {[] { return ci_register_const("CtFloat", "K", 1); }, {CI_MSG_CONST_NOT_ENUM}},
      {[] { return ci_register_const("CtEnum", "stdout", 1); }, {CI_MSG_CONST_IS_VARIABLE}},
      {[] { return ci_declare_variable("CtEnum", "CV_TYPE_NULL"); }, {CI_MSG_VARIABLE_IS_CONST}},
      {[] { return ci_declare_variable("CtInt32[]", "open"); }, {CI_MSG_UNSIZED_VARIABLE}},
      {[] { return ci_declare_variable("CtNope", "v"); }, {CI_MSG_PARSE_VARIABLE_TYPE}},
  };
  // The whole list of numbers is compared, so an additional message or a different order fails
  // too. The rows with two numbers have two faults in one call, and both must be reported: the
  // check does not stop at the first. Clearing the log on each pass keeps one row's messages out
  // of the next.
  for (size_t k = 0; k < sizeof cases / sizeof cases[0]; k++) {
    clear_log();
    EXPECT_EQ(cases[k].call(), 2u) << "case " << k;
    EXPECT_EQ(numbers(), cases[k].posted) << "case " << k;
  }
}

TEST_F(InterpTest, ArrayCountCheckPostsTheArgumentNumber) {
  EXPECT_TRUE(ci_check_array_count(3, 3, 2));
  EXPECT_EQ(ci_report_location(), (CtStatus)CV_STATUS_FAILED_ARGUMENT); // nothing is read
  clear_log();
  // A count of 2 where 3 are needed fails. The last parameter is the argument's number, and it
  // comes back as the message's first argument.
  EXPECT_FALSE(ci_check_array_count(2, 3, 2));
  ASSERT_EQ(log().diagnostics.size(), 1u);
  EXPECT_EQ(log().diagnostics[0].number, CI_MSG_ARRAY_COUNT);
  EXPECT_EQ(log().diagnostics[0].status, (CtStatus)CV_STATUS_ERROR_ARGUMENT);
  EXPECT_EQ(log().diagnostics[0].args[0].value.n32, 2u);
}

TEST_F(InterpTest, FailedStatementsAnswerTwo) {
  const char *failing[] = {
      "q = 5", "CtInt32 _w", "CtNope", "CvFloatAdd 1", "x = ", "= 5", "CvFloatAdd one two"};
  for (const char *text : failing) {
    // The interpreter is handed a writable buffer rather than the literal. The + 1 takes the
    // terminating null into the copy.
    std::vector<char> copy(text, text + strlen(text) + 1);
    EXPECT_EQ(CvInterpreterProcessCommand(copy.data()), 2u) << text;
  }
  // The order matters: w has to be declared before the two assignments, just as "q = 5" fails
  // above for want of a declaration. Words left over after a function's last argument do not make
  // the statement fail.
  const char *passing[] = {"", "# x = 5", "CtInt32 w", "w = 4", "w=5", "CvFloatAdd 1 2 extra"};
  for (const char *text : passing) {
    std::vector<char> copy(text, text + strlen(text) + 1);
    EXPECT_EQ(CvInterpreterProcessCommand(copy.data()), 0u) << text;
  }
  // The last assignment to run was "w=5", so finding 5 instead of 4 shows that the form without
  // spaces really assigns.
  EXPECT_EQ(ci_find_variable("w")->value.value.i32, 5);
}

TEST_F(InterpTest, TypeExpressions) {
  struct Case {
    const char *text;
    bool parses;
    CtInt32 kind;
    CtNat32 count;
  } cases[] = {
      {"CtDouble[16]", true, CI_SIZED, 16},
      {"CtDouble[]", true, CI_UNSIZED, 0},
      {"CtDouble[a]", true, CI_UNSIZED, 0},
      {"CtDouble[a16]", true, CI_SIZED, 16},
      {"CtDouble]x[", false, 0, 0},
      {"CtData*", true, CI_POINTER, 0},
      {"CtData *", false, 0, 0},
      {"CtUnknown", false, 0, 0},
  };
  for (const Case &c : cases) {
    CiTypeDesc *d = ci_parse_type(c.text, nullptr);
    EXPECT_EQ(d != nullptr, c.parses) << c.text;
    // Rows that must not parse give no descriptor, so their kind and count are placeholders that
    // are never compared. Between the brackets, letters are passed over: "a16" gives the count 16,
    // while "a" has no digits and gives an unsized array with count 0.
    if (d) {
      EXPECT_EQ(d->kind, c.kind) << c.text;
      EXPECT_EQ(d->count, c.count) << c.text;
      // The parsed descriptor belongs to the caller, so each pass frees its own.
      ci_destroy_desc(d);
    }
  }
}

TEST_F(InterpTest, SizedArrayDeclarationIsZeroedAndTaggedByItsElements) {
  char text[] = "CtDouble[3] v";
  EXPECT_EQ(CvInterpreterProcessCommand(text), 0u);
  CiVariable *v = ci_find_variable("v");
  ASSERT_NE(v, nullptr);
  // The tag is the element type, CV_TYPE_DOUBLE, not an array type, although the value is held in
  // the array member. Code that reads such a variable cannot tell from the tag alone that it is an
  // array.
  EXPECT_EQ(v->value.type, CV_TYPE_DOUBLE);
  EXPECT_EQ(v->value.value.array.count, 3u);
  const CtDouble *e = (const CtDouble *)v->value.value.array.elements;
  EXPECT_EQ(e[0] + e[1] + e[2], 0.0);
}

// The setter takes the list's pointer and its count: the data never claims
// the 9 elements it held before.
TEST_F(InterpTest, ArrayAccessorsKeepThePointerAndTakeTheCount) {
  char declare[] = "CtInt32[2] list";
  char fill[] = "list = [4 5]";
  char data[] = "ADV = CvDataCreate";
  ASSERT_EQ(CvInterpreterProcessCommand(declare), 0u);
  ASSERT_EQ(CvInterpreterProcessCommand(fill), 0u);
  ASSERT_EQ(CvInterpreterProcessCommand(data), 0u);
  CtData *adv = (CtData *)ci_find_variable("ADV")->value.value.ptr;
  // A stale count that differs from the list's 2 elements: if the setter stored only the pointer,
  // 9 would still be there at the end.
  adv->value.array.count = 9;
  char set[] = "CvDataSetInt32Array ADV list";
  ASSERT_EQ(CvInterpreterProcessCommand(set), 0u);
  // ci_call_function gets the function's name separately, so the cursor covers only the argument
  // text "ADV", with end one past its last character.
  CiCursor c = {nullptr, nullptr};
  char get[] = "ADV";
  c.p = get;
  c.end = get + strlen(get);
  CtData result = {};
  ASSERT_NE(ci_call_function(&c, "CvDataGetInt32Array", &result), nullptr);
  EXPECT_EQ(result.type, CV_TYPE_INT32_ARRAY);
  // Equal addresses mean that neither the setter nor the getter copied the elements: the data
  // refers to the storage of the variable list.
  EXPECT_EQ(result.value.array.elements, ci_find_variable("list")->value.value.array.elements);
  EXPECT_EQ(adv->value.array.count, 2u);
  EXPECT_EQ(result.value.array.count, 2u);
  CvDataDestroy(adv);
}

TEST_F(InterpTest, ExitEndsTheSourcedFileQuitEndsEveryLevel) {
  std::string inner = write("inner.cv", "echo \"inner\"\nexit\necho \"not reached\"\n");
  std::string outer = write("outer.cv", "source " + inner + "\necho \"outer goes on\"\n");
  EXPECT_EQ(run_file(outer), "inner\nouter goes on\n");
  std::string quitting = write("quit.cv", "echo \"inner\"\nquit\n");
  std::string outer2 = write("outer2.cv", "source " + quitting + "\necho \"not reached\"\n");
  EXPECT_EQ(run_file(outer2), "inner\n");
  // The same inner file reached through source_on with a true condition: exit must again end only
  // that file, so the outer one goes on.
  std::string outer3 =
      write("outer3.cv", "source_on TRUE \"" + inner + "\"\necho \"outer goes on\"\n");
  EXPECT_EQ(run_file(outer3), "inner\nouter goes on\n");
}

// raise returns only once the signal's handler has run, so the interrupt is already noted when
// this call ends, and it is left for the poll after the line to answer.
void interrupt_wrapper(CtData *, CtData *) { raise(SIGINT); }
// A call that polls the driver's check after the signal, as a render does:
// the interrupt is answered inside the call.
void interrupted_call_wrapper(CtData *, CtData *) {
  raise(SIGINT);
  id_driver_check_interrupt(nullptr);
}

// An interrupt signal while nested files are read ends every one of them,
// the bottom file too, is posted once, and the run answers 64; a statement
// whose call was interrupted (a render the signal stopped) ends the run the
// same way, though the poll after its line finds nothing left to answer.
TEST_F(InterpTest, AnInterruptEndsEveryFileAndTheRunAnswersInterrupted) {
  ci_register_function("interrupt", "CtVoid", nullptr, interrupt_wrapper, 0);
  ci_register_function("interrupted_call", "CtVoid", nullptr, interrupted_call_wrapper, 0);
  for (const char *word : {"interrupt", "interrupted_call"}) {
    SCOPED_TRACE(word);
    clear_log();
    // Three files deep, each with an echo after the point of interruption, so a level that wrongly
    // carried on would show up in the output by its own number.
    std::string deepest = write(
        "deepest.cv", std::string("echo \"deepest\"\n") + word + "\necho \"not reached 3\"\n");
    std::string middle = write("middle.cv", "source " + deepest + "\necho \"not reached 2\"\n");
    std::string bottom = write("bottom.cv", "source " + middle + "\necho \"not reached 1\"\n");
    std::string out;
    EXPECT_EQ(process(bottom, &out), CV_STATUS_INTERRUPTED);
    // Searching backwards from position 0 tests for a prefix: the output must begin with this
    // line, and other text may follow it.
    EXPECT_EQ(out.rfind("deepest\n", 0), 0u) << out;
    EXPECT_EQ(out.find("not reached"), std::string::npos) << out;
    size_t posts = 0;
    for (CtInt32 n : numbers()) posts += n == CI_MSG_INTERRUPTED;
    EXPECT_EQ(posts, 1u);
    // The statement of the bottom file alone: interrupted at its line 2.
    clear_log();
    std::string single =
        write("single.cv", std::string("echo \"one\"\n") + word + "\necho \"two\"\n");
    EXPECT_EQ(process(single, &out), CV_STATUS_INTERRUPTED);
    EXPECT_EQ(out.rfind("one\n", 0), 0u) << out;
    EXPECT_EQ(out.find("two"), std::string::npos) << out;
    EXPECT_TRUE(posted(CI_MSG_INTERRUPTED));
    // The next run is not interrupted.
    EXPECT_EQ(process(write("after.cv", "echo \"after\"\n"), &out), 0u);
    EXPECT_EQ(out, "after\n");
  }
}

TEST_F(InterpTest, ContinuedLinesGrowTheBuffer) {
  std::string part(600, 'x');
  std::string path = write("grow.cv", "echo \"" + part + "\" \\\n  \"second\"\n");
  // The two lines are joined into one statement of more than 600 characters. Its second string is
  // an extra argument, so echo prints the first one only.
  EXPECT_EQ(run_file(path), part + "\n");
  EXPECT_EQ(ci_state->line_size, 2048u);
}

TEST_F(InterpTest, JournalledStringsReplayUnchanged) {
  const char value[] = "C:\\temp \"quoted\"\tand a tab";
  std::string path = tmp_path("journal.cv");
  FILE *f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  CtData d;
  CvDataSetGenericPtr(&d, f);
  ASSERT_EQ(CvControlSet(CV_CONTROL_JOURNAL_FILE, &d), 0u);
  CvDataSetBitfield(&d, CV_JOURNAL_TEXT);
  ASSERT_EQ(CvControlSet(CV_CONTROL_JOURNALING, &d), 0u);
  // The statement is written by hand between suspend and resume: the name, then the string with
  // its quotes, backslashes and tab, then the flush that ends the line.
  ASSERT_TRUE(ss_journal_suspend());
  ss_journal_write_name("echo");
  ss_journal_write_string(value);
  ss_journal_flush_line();
  ss_journal_resume();
  // Journaling goes off before the file is taken away and closed, so no later statement can be
  // written to a closed file. Closing also puts the buffered text on disk for the replay below.
  CvDataSetBitfield(&d, CV_JOURNAL_OFF);
  CvControlSet(CV_CONTROL_JOURNALING, &d);
  CvDataSetGenericPtr(&d, nullptr);
  CvControlSet(CV_CONTROL_JOURNAL_FILE, &d);
  fclose(f);
  EXPECT_EQ(run_file(path), std::string(value) + "\n");
}

} // namespace
} // namespace cvtest

namespace cvtest {
namespace {

// A list of 10 000 elements, far past any fixed room, is read whole; when
// memory for its elements runs out, 620 says so with the element count.
TEST_F(InterpTest, AListIsAsLongAsMemoryAllows) {
  std::string list, printed = "[";
  for (int k = 0; k < 10000; k++) {
    list += " " + std::to_string(k % 97);
    printed += (k ? " " : "") + std::to_string(k % 97);
  }
  const std::string path =
      write("long_list.cv", "CtNat32[10000] v\nv = [" + list + " ]\nprint v\n");
  EXPECT_EQ(run_file(path), printed + "]\n");
  EXPECT_FALSE(posted(CI_MSG_LIST));
  bool refused = false;
  // Each pass lets one more allocation succeed before they fail, moving the failure step by step
  // through the run until it hits the memory for the list's elements. Earlier passes may fail
  // elsewhere with other messages, which are ignored.
  for (long n = 0; n < 400 && !refused; n++) {
    clear_log();
    mm_fail_after(n);
    run_file(path);
    // Failing is switched off before the log is read, so the test's own work is not refused
    // memory.
    mm_fail_after(-1);
    for (const Posted &p : log().diagnostics)
      if (p.number == CI_MSG_LIST_MEMORY) {
        refused = true;
        ASSERT_EQ(p.args.size(), 1u);
        EXPECT_EQ(p.args[0].value.n32, 10000u);
      }
  }
  // Without this the test would pass even if none of the 400 passes had reached the list's
  // allocation.
  EXPECT_TRUE(refused);
}

} // namespace
} // namespace cvtest
