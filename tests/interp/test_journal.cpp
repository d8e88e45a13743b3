// The journal: its opening statement, the statement protocol, the exact
// text of every value writer, data statements and line breaking.
#include <cstdio>
#include <functional>

#include "interp/ss_journ.h"
#include "support/kernel_fixture.h"

using namespace cvtest;

namespace {

// What the journal sent out, one entry for each call of capture. It is a global because the
// callback has no way to reach the fixture, and tests clear it before the part they compare.
std::vector<std::string> g_lines;

// The text is copied into a string, so the entry stays valid whatever becomes of the caller's
// buffer.
CtStatus capture(CtString text) {
  g_lines.push_back(text);
  return 0;
}

class JournalTest : public KernelTest {
 protected:
  // Leaves the journal without file, mode or callback; each test sets those it needs, which is how
  // the cases with one of them absent can be tested.
  void SetUp() override {
    KernelTest::SetUp();
    start_kernel();
    g_lines.clear();
    file_ = fopen(tmp_path("journal.txt").c_str(), "w");
    ASSERT_NE(file_, nullptr);
  }
  // The base class goes first because the journal may still hold the file; closing it earlier
  // would leave a dangling pointer during the shutdown. The file is null if SetUp failed before
  // opening it.
  void TearDown() override {
    KernelTest::TearDown();
    if (file_) fclose(file_);
  }
  // File and mode set, lines captured; the opening statement dropped.
  void start_capture() {
    // The callback and the file come before the mode, because turning the text bit on is what
    // sends out the opening statement. It then lands in g_lines and is cleared away with the rest.
    ASSERT_EQ(CvCallBackSet(CV_CALL_JOURNAL_TEXT, (CtFunction)capture), 0u);
    set_file(file_);
    set_mode(CV_JOURNAL_TEXT);
    g_lines.clear();
  }
  void set_file(FILE *f) {
    CtData v;
    CvDataSetGenericPtr(&v, f);
    ASSERT_EQ(CvControlSet(CV_CONTROL_JOURNAL_FILE, &v), 0u);
  }
  void set_mode(CtBitfield mode) {
    CtData v;
    CvDataSetBitfield(&v, mode);
    ASSERT_EQ(CvControlSet(CV_CONTROL_JOURNALING, &v), 0u);
  }
  // One statement: name F, then whatever the body writes.
  std::vector<std::string> statement(const std::function<void()> &body,
                                     const char *name = "F") {
    g_lines.clear();
    // Suspending opens the statement, and a true answer means that this caller may write it. The
    // flush sends the line out, and resuming lets the next statement begin; without that the next
    // suspend would answer false.
    EXPECT_TRUE(ss_journal_suspend());
    // The name has to precede the body, since a plain value written before it is dropped.
    ss_journal_write_name(name);
    body();
    ss_journal_flush_line();
    ss_journal_resume();
    return g_lines;
  }
  FILE *file_ = nullptr;
};

TEST_F(JournalTest, JournalBeginsWithTheDataDeclaration) {
  set_file(file_);
  set_mode(CV_JOURNAL_TEXT);
  // The file is still open, so its buffer has to be written out before the text can be read
  // through the path. No callback is set in this test, and the statement goes to the file alone.
  fflush(file_);
  EXPECT_EQ(read_file(tmp_path("journal.txt")), "ADV = CvDataCreate \n");

  CtData out;
  ASSERT_EQ(CvControlGet(CV_CONTROL_JOURNALING, &out), 0u);
  EXPECT_EQ(out.type, CV_TYPE_BITFIELD);
  EXPECT_EQ(out.value.n32, CV_JOURNAL_TEXT);
  // Both controls are read back with the type they were set with, a bit field and a pointer.
  ASSERT_EQ(CvControlGet(CV_CONTROL_JOURNAL_FILE, &out), 0u);
  EXPECT_EQ(out.type, CV_TYPE_POINTER);
  EXPECT_EQ(out.value.ptr, (void *)file_);
}

TEST_F(JournalTest, NothingIsEmittedWithoutTextMode) {
  ASSERT_EQ(CvCallBackSet(CV_CALL_JOURNAL_TEXT, (CtFunction)capture), 0u);
  set_file(file_);
  EXPECT_TRUE(g_lines.empty()); // mode still off
  set_mode(2);                  // another bit, not text
  EXPECT_TRUE(g_lines.empty());
  EXPECT_FALSE(ss_journal_suspend());
  set_mode(CV_JOURNAL_BINARY); // bit 0 set
  // The file was set long before; the opening statement waits for the text bit and comes at once
  // when it is turned on.
  EXPECT_EQ(g_lines, std::vector<std::string>{"ADV = CvDataCreate \n"});
  g_lines.clear();
  set_file(nullptr); // no file: nothing goes out
  // Without a file the suspend still succeeds and must be paired with a resume; only the sending
  // of the line is left out.
  EXPECT_TRUE(ss_journal_suspend());
  ss_journal_write_name("F");
  ss_journal_flush_line();
  ss_journal_resume();
  EXPECT_TRUE(g_lines.empty());
}

TEST_F(JournalTest, ValueWritersWriteTheirExactText) {
  start_capture();
  // Static, so that the lambda below can use it without a capture.
  static const char quote_text[] = "say \"hi\"";
  // Each writer ends its value with a blank. The narrow integer writers keep the low bits of what
  // they get: 0x18000 leaves 0x8000, which is -32768 as a signed value; 0x12345 leaves 0x2345,
  // which is 9029; and 0x1FF leaves 255. A boolean that is neither 0 nor 1 writes nothing.
  struct Case {
    std::function<void()> write;
    // Pointer names are a P and the hexadecimal digits in reverse, filled up to eight: 0x1F is
    // 0000001f and becomes Pf1000000. Doubles carry 17 significant digits, enough to read the same
    // value back.
    std::string text;
  } cases[] = {
      {[] { ss_journal_write_int32(-5); }, "-5 "},
      {[] { ss_journal_write_nat32(4000000000u); }, "4000000000 "},
      {[] { ss_journal_write_enum(7); }, "7 "},
      {[] { ss_journal_write_status(0x20000012u); }, "536870930 "},
      {[] { ss_journal_write_bitfield(0x3F0000u); }, "4128768 "},
      {[] { ss_journal_write_int16(0x18000); }, "-32768 "},
      {[] { ss_journal_write_nat16(0x12345); }, "9029 "},
      {[] { ss_journal_write_nat8(0x1FF); }, "255 "},
      {[] { ss_journal_write_float(1.0f / 3.0f); }, "0.33333334 "},
      {[] { ss_journal_write_double(1.0 / 3.0); }, "0.33333333333333331 "},
      {[] { ss_journal_write_double(0.1); }, "0.10000000000000001 "},
      {[] { ss_journal_write_boolean(1); }, "TRUE "},
      {[] { ss_journal_write_boolean(0); }, "FALSE "},
      {[] { ss_journal_write_boolean(2); }, ""},
      {[] { ss_journal_write_string("a\tb\nc"); }, "\"a\\tb\\nc\" "},
      {[] { ss_journal_write_string(quote_text); }, "\"say \\\"hi\\\"\" "},
      {[] { ss_journal_write_pointer((void *)0x1F); }, "Pf1000000 "},
      {[] { ss_journal_write_pointer((void *)0x12345678); }, "P87654321 "},
      {[] { ss_journal_write_pointer(nullptr); }, "NULL "},
      {[] { ss_journal_write_pointer_address((void *)0x1F); }, "&Pf1000000 "},
      {[] { ss_journal_write_hex(255); }, "0xff "},
      {[] { ss_journal_write_hex(0); }, "NULL "},
      {[] { ss_journal_write_raw_pointer(nullptr); }, "NULL "},
      {[] {
         const CtInt32 v[] = {1, -2, 3};
         ss_journal_write_int32_list(3, v);
       },
       "[ 1 -2 3 ] "},
      {[] {
         CtColour c = {1.0f, 0.5f, 0.25f};
         ss_journal_write_colour(&c);
       },
       "[ 1 0.5 0.25 ] "},
      {[] {
         CtDouble m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1};
         ss_journal_write_matrix(m);
       },
       "[ 1 0 0 0 0 1 0 0 0 0 1 0 2 0 0 1 ] "},
      {[] {
         // Unlike the list writers above, this one puts no brackets around its values.
         const CtDouble v[] = {0.5, 2};
         ss_journal_write_doubles(2, v);
       },
       "0.5 2 "},
      {[] { ss_journal_write_output(); }, ""},
  };
  // The name and its blank go out even when the writer leaves nothing, so an empty text gives the
  // line "F " and a newline.
  for (Case &c : cases)
    EXPECT_EQ(statement(c.write), std::vector<std::string>{"F " + c.text + "\n"}) << c.text;
}

TEST_F(JournalTest, ResultNameComesFirstThenEqualsThenTheCall) {
  start_capture();
  std::vector<std::string> lines = statement(
      [] {}, "ignored");
  g_lines.clear();
  ASSERT_TRUE(ss_journal_suspend());
  EXPECT_FALSE(ss_journal_suspend()); // a call in progress is not journalled again
  // A pointer written before the name is taken as the result of the call, and the equals sign is
  // added when the name follows.
  ss_journal_write_pointer((void *)0x1F);
  ss_journal_write_int32(9); // a plain value is not written before the name
  ss_journal_write_name("CvThingCreate");
  ss_journal_write_name("CvInner"); // only the first name of a statement
  ss_journal_write_int32(3);
  ss_journal_flush_line();
  ss_journal_resume();
  EXPECT_EQ(g_lines, std::vector<std::string>{"Pf1000000 = CvThingCreate 3 \n"});

  g_lines.clear();
  // This writer opens, flushes and closes its statement by itself, so no suspend or resume goes
  // around it.
  ss_journal_write_call_pointer("CvThingDestroy", (void *)0x1F);
  EXPECT_EQ(g_lines, std::vector<std::string>{"CvThingDestroy Pf1000000 \n"});
}

TEST_F(JournalTest, DataArgumentBecomesItsOwnStatementFirst) {
  start_capture();
  CtInt32 ints[] = {4, 5};
  CtColour colour = {1, 0, 0.5f};
  CtDoublePoint dp = {1, 2, 3};
  struct Case {
    std::function<void(CtData *)> set;
    // A typed pointer goes out through the generic pointer setter. The last case, of CV_TYPE_DATA,
    // gets no setter at all and leaves just its number as the line.
    std::string data_line;
  } cases[] = {
      {[](CtData *d) { CvDataSetInt32(d, 5); }, "CvDataSetInt32 ADV 5 \n"},
      {[](CtData *d) { CvDataSetNat32(d, 6); }, "CvDataSetNat32 ADV 6 \n"},
      {[](CtData *d) { CvDataSetFloat(d, 0.5f); }, "CvDataSetFloat ADV 0.5 \n"},
      {[](CtData *d) { CvDataSetBoolean(d, 1); }, "CvDataSetBoolean ADV TRUE \n"},
      {[](CtData *d) { CvDataSetString(d, "x y"); }, "CvDataSetString ADV \"x y\" \n"},
      {[](CtData *d) { CvDataSetFloatPtr(d, (CtFloat *)0x1F); }, "CvDataSetGenericPtr ADV Pf1000000 \n"},
      {[](CtData *d) { CvDataSetStatus(d, 64); }, "CvDataSetStatus ADV 64 \n"},
      {[](CtData *d) { CvDataSetBitfield(d, 3); }, "CvDataSetBitfield ADV 3 \n"},
      {[&](CtData *d) { CvDataSetColour(d, &colour); }, "CvDataSetColour ADV [ 1 0 0.5 ] \n"},
      {[&](CtData *d) { CvDataSetInt32Array(d, 2, ints); }, "CvDataSetInt32Array ADV [ 4 5 ] \n"},
      {[&](CtData *d) { CvDataSetDoublePoint(d, &dp); }, "CvDataSetDoublePoint ADV [ 1 2 3 ] \n"},
      {[](CtData *d) { d->type = CV_TYPE_DATA; d->value.i32 = -7; }, "-7 \n"},
  };
  for (Case &c : cases) {
    CtData d;
    c.set(&d);
    // The data value is written in the middle of a statement that has already begun. Its own line
    // is sent out first, the started text is kept, and ADV takes the argument's place:
    // "CvControlSet 65539 " then goes on with "ADV 1 ".
    std::vector<std::string> lines = statement([&] {
      ss_journal_write_nat32(65539);
      ss_journal_write_data(&d);
      ss_journal_write_int32(1);
    }, "CvControlSet");
    EXPECT_EQ(lines, (std::vector<std::string>{c.data_line, "CvControlSet 65539 ADV 1 \n"}));
  }
}

// Splits emitted lines back into one statement the way the interpreter
// joins them: a backslash-newline continues the line.
std::string rejoin(const std::vector<std::string> &lines) {
  // The backslash and newline are taken out with nothing put in their place, so the result equals
  // the text as it would stand on one endless line.
  std::string s;
  for (const std::string &l : lines) {
    EXPECT_LE(l.size(), 79u) << l; // 77 columns, then "\\\n"
    // The length is tested first because size() - 2 would wrap round for a shorter line.
    if (l.size() >= 2 && l.compare(l.size() - 2, 2, "\\\n") == 0)
      s += l.substr(0, l.size() - 2);
    else
      s += l;
  }
  return s;
}

TEST_F(JournalTest, LinesBreakBeforeColumn77) {
  start_capture();
  // "F " then ten-character words: a word moves on once column + 12 > 77.
  std::vector<std::string> lines = statement([] {
    // The name takes 2 columns and each word 11. The sixth word starts at 57, and 57 + 12 is 69,
    // so it stays; the seventh would start at 68, and 68 + 12 is 80, so it moves on together with
    // the eighth.
    for (int k = 0; k < 8; k++) ss_journal_write_word("abcdefghij");
  });
  std::string six;
  for (int k = 0; k < 6; k++) six += "abcdefghij ";
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "F " + six + "\\\n");
  EXPECT_EQ(lines[1], "abcdefghij abcdefghij \n");

  // Values break when column + their length passes 77: at column 68
  // "12345678 " (9 characters) just fits, at column 77 it does not.
  lines = statement([] {
    for (int k = 0; k < 6; k++) ss_journal_write_word("abcdefghij");
    for (int k = 0; k < 2; k++) ss_journal_write_int32(12345678);
  });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "F " + six + "12345678 \\\n");
  EXPECT_EQ(lines[1], "12345678 \n");
}

TEST_F(JournalTest, LongStringsAndWordsNeverOverflowTheLine) {
  start_capture();
  std::string text, escaped;
  // Every seventh character is a tab, 42 of the 300, and each is written as two characters. The
  // escaped text has 342 characters, with escapes at shifting columns, so that some come close to
  // a line's end.
  for (int k = 0; k < 300; k++) {
    char c = (k % 7 == 6) ? '\t' : (char)('a' + k % 26);
    text += c;
    escaped += c == '\t' ? "\\t" : std::string(1, c);
  }
  std::vector<std::string> lines =
      statement([&] { ss_journal_write_string(text.c_str()); });
  EXPECT_GE(lines.size(), 4u);
  EXPECT_EQ(rejoin(lines), "F \"" + escaped + "\" \n");
  for (const std::string &l : lines) { // a break never splits an escape
    // Looks at the character before the continuation mark. A backslash there that has no other
    // backslash before it would be the first half of an escape whose letter went to the next line.
    if (l.size() >= 3 && l.compare(l.size() - 2, 2, "\\\n") == 0) {
      EXPECT_FALSE(l[l.size() - 3] == '\\' && l.size() >= 4 && l[l.size() - 4] != '\\') << l;
    }
  }

  // Longer than any line may be, so moving it to a fresh line is not enough: it has to be broken
  // inside and still come back whole.
  std::string word(200, 'w');
  lines = statement([&] { ss_journal_write_word(word.c_str()); ss_journal_write_int32(1); });
  EXPECT_EQ(rejoin(lines), "F " + word + " 1 \n");

  // A data statement with a long array inside a statement keeps both intact.
  std::vector<CtDouble> values(40, 1.0 / 3.0);
  CtData d;
  CvDataSetDoubleArray(&d, (CtNat32)values.size(), values.data());
  lines = statement([&] { ss_journal_write_word("first"); ss_journal_write_data(&d); });
  std::string all = rejoin(lines);
  EXPECT_EQ(all.substr(0, 28), "CvDataSetDoubleArray ADV [ 0");
  // The array's line closes completely before the waiting statement goes out, and that one has
  // lost neither its first word nor its ADV.
  EXPECT_NE(all.find(" ] \nF first ADV \n"), std::string::npos);
}

// The interpreter joins a continued line by turning its backslash into a
// blank, so a break inside a value would split it into two tokens.
std::vector<std::string> interpreter_tokens(const std::vector<std::string> &lines) {
  // Here a blank replaces the backslash, where rejoin puts nothing, so a value broken in two shows
  // up as two tokens.
  std::string joined;
  for (const std::string &l : lines) {
    if (l.size() >= 2 && l.compare(l.size() - 2, 2, "\\\n") == 0)
      joined += l.substr(0, l.size() - 2) + " ";
    else
      joined += l;
  }
  std::vector<std::string> tokens;
  std::string token;
  for (char c : joined) {
    if (c == ' ' || c == '\n') {
      // A run of blanks, such as the one after a value plus the one from a join, must not produce
      // empty tokens.
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  // Catches a last token with no blank or newline after it.
  if (!token.empty()) tokens.push_back(token);
  return tokens;
}

TEST_F(JournalTest, PointerValuesAreNeverSplitAcrossLines) {
  start_capture();
  // A pointer of twelve hexadecimal digits, as heap and stack addresses are
  // on 64-bit: its name is 'P' and the digits reversed.
  const void *pointer = (const void *)(CtWord)0x7ffd1234abcdull;
  struct Case {
    std::function<void()> write;
    std::string token;
  } cases[] = {
      {[&] { ss_journal_write_pointer(pointer); }, "Pdcba4321dff7"},
      {[&] { ss_journal_write_pointer_address(pointer); }, "&Pdcba4321dff7"},
      {[&] { ss_journal_write_raw_pointer(pointer); }, "0x7ffd1234abcd"},
      {[] { ss_journal_write_hex(0xfedcba98u); }, "0xfedcba98"},
  };
  for (Case &c : cases)
    for (size_t filler = 1; filler <= 73; filler++) { // the value starts at column 4 .. 76
      // Lengths are chosen so that the filler itself stays whole on the first line: at 73 letters,
      // 2 + 73 + 2 is exactly 77. The token comparison below therefore covers both the word and
      // the value.
      std::string word(filler, 'w');
      std::vector<std::string> lines = statement([&] {
        ss_journal_write_word(word.c_str());
        c.write();
      });
      for (const std::string &l : lines) EXPECT_LE(l.size(), 79u) << l;
      EXPECT_EQ(interpreter_tokens(lines), (std::vector<std::string>{"F", word, c.token}))
          << c.token << " after " << filler;
    }
}

// A geometry module of the test's own answers the property enquiry.
CtStatus enquire(CtNat32 property, CtString *name, CtDataType *type, CtNat32 *count,
                 CtNat32 *size) {
  *name = "p";
  *type = property == 0x401 ? CV_TYPE_FLOAT : CV_TYPE_POINTER;
  *count = 3;
  *size = 12;
  // Property 0x401 is described as three floats and any other as pointers, with the same count and
  // size. The type alone decides whether the journal declares an array.
  return 0;
}

CtStatus geometry_callback(CtBoolean set, CtCallBack id, CtFunction *fn) {
  // The module offers one callback, for lookup only; a set or any other id is answered with a
  // warning and leaves fn untouched.
  if (set || id != 0x20001) return CV_STATUS_WARNING_ARGUMENT;
  *fn = (CtFunction)enquire;
  return 0;
}

CtStatus geometry_query(CtNat32 code, CtData *a) {
  switch (code) {
    case 3: CvDataSetInt32(a, 4); break;
    case 4: CvDataSetNat32(a, 2); break;
    // The plus sign turns the lambda into a plain function pointer, which the cast needs.
    case 5: CvDataSetFunc(a, (CtFunction)+[]() -> CtStatus { return 0; }); break;
    case 6: CvDataSetString(a, "cvgeom"); break;
    case 12: CvDataSetFunc(a, (CtFunction)geometry_callback); break;
    // An unknown code gets null data and still a status of 0, so the caller sees that there is no
    // answer without an error.
    default: CvDataSetNull(a); break;
  }
  return 0;
}

TEST_F(JournalTest, ArrayPropertyIsDeclaredAssignedAndPassedThroughAdv) {
  // The module is registered and then initialised before the capture begins, so its property
  // enquiry can be asked when the array is written.
  ASSERT_EQ(ss_module_register(geometry_query), 0u);
  ASSERT_EQ(ss_modules_initialise(), 0u);
  start_capture();
  CtFloat values[3] = {1.0f, 0.5f, -2.0f};
  // Put the array at a known address by naming the pointer the test expects.
  char name[32];
  // The name is built back to front and then reversed: 0x1F would give " 0000001fP" and so
  // "Pf1000000 " with its closing blank. Eight digits are a minimum, so a longer address keeps all
  // of its digits.
  snprintf(name, sizeof name, " %08lxP", (unsigned long)(CtWord)values);
  std::string reversed(name);
  reversed.assign(reversed.rbegin(), reversed.rend());
  CtData d;
  CvDataSetFloatPtr(&d, values);
  std::vector<std::string> lines = statement([&] { ss_journal_declare_array(0x401, &d); },
                                             "CvVertexSet");
  // The order matters to whoever replays the lines: the array has to be declared and filled before
  // ADV can point to it, and ADV has to be set before the call uses it.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "CtFloat[3] " + reversed + "\n",
                       reversed + "= [ 1 0.5 -2 ] \n",
                       "CvDataSetGenericPtr ADV " + reversed + "\n",
                       "CvVertexSet ADV \n"}));
  // A property that is not an array of numbers writes only the ADV statement.
  lines = statement([&] { ss_journal_declare_array(0x402, &d); }, "CvVertexSet");
  // An empty line goes out first, in the place where the declaration would stand, and no values
  // follow it.
  EXPECT_EQ(lines, (std::vector<std::string>{"\n", "CvDataSetGenericPtr ADV " + reversed + "\n",
                                             "CvVertexSet ADV \n"}));
}

TEST_F(JournalTest, VertexValuesByProperty) {
  start_capture();
  const CtFloat screen[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const void *next[2] = {(void *)0x1F, nullptr};
  // All cases write two vertices from the same numbers, so the length of the text shows how many
  // values each property takes per vertex.
  struct Case {
    CtNat32 property;
    const void *values;
    std::string text;
  } cases[] = {
      {0x403, screen, "1 2 3 4 5 6 7 8 "},  // screen: four floats each
      {0x40A, screen, "1 2 3 4 "},          // texture coordinates: two each
      {0x401, screen, "1 2 3 4 5 6 "},      // any other: three each
      {0x402, next, "Pf1000000 NULL "},     // next: pointer names
      {0x40C, screen, ""},                  // flags: nothing
  };
  for (const Case &c : cases) {
    std::vector<std::string> lines =
        statement([&] { ss_journal_write_vertex_values(2, c.property, c.values); });
    EXPECT_EQ(lines, std::vector<std::string>{"F " + c.text + "\n"}) << std::hex << c.property;
  }
  // The two arrays run in parallel, one list of values for each property. The output is grouped by
  // vertex instead: the first bracket takes 1 2 and the first pointer, the second takes 3 4 and
  // the null one.
  const CtNat32 properties[2] = {0x40A, 0x402};
  const void *values[2] = {screen, next};
  std::vector<std::string> lines =
      statement([&] { ss_journal_write_vertex_lists(2, 2, properties, values); });
  EXPECT_EQ(lines, std::vector<std::string>{"F [ 1 2 Pf1000000 ] [ 3 4 NULL ] \n"});
}

TEST_F(JournalTest, WritersDoNothingWhenOffOrWithoutKernel) {
  // Mode off: suspend answers false and writers leave nothing.
  EXPECT_FALSE(ss_journal_suspend());
  ss_journal_write_int32(5);
  ss_journal_flush_line();
  // The kernel is closed in the middle of the test, so the calls below have no journal state to
  // work on and have to return without touching any.
  ss_system_close();
  // The answer is true although there is nothing to write to, so a caller goes on to the writers,
  // and each of them has to cope with the absent kernel.
  EXPECT_TRUE(ss_journal_suspend()); // no kernel: true, and nothing happens
  ss_journal_write_name("F");
  ss_journal_write_string("text");
  ss_journal_flush_line();
  ss_journal_resume();
  EXPECT_TRUE(g_lines.empty());
}

} // namespace
