// The render test harness on the full start: command lines typed at a
// scripted console and their output, the quirks of its parsers, command
// files, and its limits, met without ending the program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/ss_query.h"
#include "interp/ci_vars.h"
#include "interp/ha_vars.h"
#include "support/test_paths.h"
#include "tools/full_start_fixture.h"

namespace {

// Lines still to be typed, the front one next; type() refills the queue and text_in empties it.
// This and g_output are globals because the console callbacks are plain functions that cannot
// reach the fixture, so SetUp clears both for each test.
std::deque<std::string> g_input;
std::string g_output;

// Appends, so that text printed in several calls reads as one string. A null text is passed over,
// since adding a null char pointer to a std::string is undefined.
CtStatus text_out(const char *text) {
  if (text) g_output += text;
  return 0;
}

CtInt32 text_in(char *buffer, CtInt32 size) {
  // An exhausted script answers -1 as the end of input, which is how a read without exit or quit
  // comes to its end.
  if (g_input.empty()) return -1;
  std::string line = g_input.front();
  g_input.pop_front();
  // One byte is kept for the terminator: a size of 10 takes at most 9 characters. The rest of a
  // longer line is lost, because the line has already left the queue. The size has to be at least
  // 1.
  const size_t n = std::min(line.size(), (size_t)size - 1);
  memcpy(buffer, line.data(), n);
  buffer[n] = 0;
  return (CtInt32)n;
}

CtStatus nothing(void) { return 0; }

// Answers lookups and refuses to set anything. A code outside the four known ones still returns 0,
// with a null function, so the caller learns of the gap from the pointer and not from the status.
CtStatus slot(CtBoolean set, CtCallBack code, CtFunction *fn) {
  if (set) return CV_STATUS_WARNING_ARGUMENT;
  *fn = code == ID_FUNC_TEXT_OUTPUT                                    ? (CtFunction)text_out
        : code == ID_FUNC_TEXT_INPUT                                   ? (CtFunction)text_in
        : code == ID_FUNC_DISPLAY_BEGIN || code == ID_FUNC_DISPLAY_END ? (CtFunction)nothing
                                                                       : nullptr;
  return 0;
}

CtStatus control(CtControl, CtData *) { return CV_STATUS_UNHANDLED; }

// The answers of console_query are drawn from this table by address, so it has static storage and
// outlives the registration. Both control entries share one function that leaves every control
// unhandled.
const SsModuleEntry kConsole = {99,      "cvdrvtst", nullptr, nullptr, nullptr, nullptr,
                                control, control,    nullptr, slot,    nullptr};
CtStatus console_query(CtNat32 code, CtData *answer) {
  return ss_query_answer(&kConsole, code, answer);
}

class HarnessTest : public cvtest::FullStartTest {
 protected:
  // The full start has to come before the registration, and the console has to be registered
  // before it can be made the current driver. The output is cleared last, so nothing printed on
  // the way here reaches a test.
  void SetUp() override {
    FullStartTest::SetUp();
    ASSERT_EQ(full_start(), 0u);
    CtDriver console = CvDriverRegister(console_query);
    ASSERT_NE(console, nullptr);
    ASSERT_EQ(CvDriverSet(console), 0u);
    g_input.clear();
    g_output.clear();
  }
  // Types the lines at the console and answers what the harness printed
  // after its greeting.
  std::string type(std::initializer_list<const char *> lines, CtInt32 expect = 0) {
    // A read that ended early, by exit or a fatal error, leaves lines in the queue; without this
    // they would run at the head of the next script.
    g_input.clear();
    for (const char *l : lines) g_input.push_back(std::string(l) + "\n");
    g_output.clear();
    EXPECT_EQ(CvHarnessReadInput("stdin"), expect);
    // The greeting is taken to end at the first blank line, and blank lines further on stay in the
    // answer. Output without one is answered whole, so that a failed comparison shows all of it.
    const size_t greeting = g_output.find("\n\n");
    return greeting == std::string::npos ? g_output : g_output.substr(greeting + 2);
  }
  // The object a name given in a command line stands for.
  static void *object(const char *name) {
    return ha_object_of(ha_identifier_value(name, (CtInt32)strlen(name)));
  }
  // The temporary stream is destroyed at the end of its statement, which flushes and closes the
  // file, so the harness can read it as soon as the path is returned. An earlier file of the same
  // name is replaced.
  static std::string write(const std::string &name, const std::string &text) {
    const std::string path = cvtest::test_tmp_dir() + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
};

TEST_F(HarnessTest, CreatesAndPrintsTheFirstHandle) {
  EXPECT_EQ(type({"cre sph [0 0 0] 1"}), "harness> handle = 0\nharness> ");
  EXPECT_NE(ha_object_of(0), nullptr);
}

TEST_F(HarnessTest, UnknownWordsGetTheMarkerAtTheirOffset) {
  // The first caret stands for offset 0. In the second case it is two columns further right, which
  // is the offset of the equals sign and not of the word after it.
  EXPECT_EQ(type({"frobnicate"}), "harness> \a? ^\n\nharness> ");
  EXPECT_EQ(type({"x = help"}), "harness> \a?   ^\n\nharness> ");
}

TEST_F(HarnessTest, KeywordsAreSearchedToTheLineEndInTableOrder) {
  EXPECT_EQ(type({"set render mode drawnhidden", "get render mode"}),
            "harness> harness> hidden\nharness> ");
  type({"set output mode rgbfloat"});
  // A start value that is no expected mode, so that a failed enquiry cannot pass for a result.
  CtInt32 mode = -1;
  CvGetOutputMode(&mode);
  EXPECT_EQ(mode, 2);
  // The longer keyword begins with the whole of the shorter one, so a search that met rgbfloat
  // first would set 2 here as well.
  type({"set output mode rgbfloatclamp"});
  CvGetOutputMode(&mode);
  EXPECT_EQ(mode, 3);
  // "on" holds the false word "n" after the true word "on".
  type({"trimming off", "trimming on"});
  // Trimming was turned off just before, so the 1 is the work of the last command. Had the false
  // word been tried first, this would be 0.
  EXPECT_EQ(ha_state->trimming, 1);
}

TEST_F(HarnessTest, ViewsArePrintedWithoutSeparatorsBetweenTheLists) {
  EXPECT_EQ(type({"set view [0 0 1] [0 0 0] [0 1 0] pers 45", "get view"}),
            "harness> harness> [0.00 0.00 1.00][0.00 0.00 0.00][0.00 1.00 0.00] perspective "
            "45.00\nharness> ");
}

TEST_F(HarnessTest, AbbreviationsTakeTheFirstWordInOrder) {
  // A lone s begins scale, section and set alike, and the order of the words decides. Two letters
  // still fit both section and set; the third rules section out. The last argument is the number
  // of letters to compare.
  EXPECT_STREQ(ha_find_word(ha_state->root, "s", 1)->word, "scale");
  EXPECT_STREQ(ha_find_word(ha_state->root, "se", 2)->word, "section");
  EXPECT_STREQ(ha_find_word(ha_state->root, "set", 3)->word, "set");
  EXPECT_EQ(ha_find_word(ha_state->root, "zz", 2), nullptr);
  EXPECT_EQ(type({"cre tra"}), "harness> handle = 0\nharness> ");
}

TEST_F(HarnessTest, WordsMayBeSeparatedByAnyNonWordCharacter) {
  // The transforms take handles 0 and 1 and get the same skew, once with blanks and once with
  // underscores between the command words.
  const std::string out = type({"a = create transform", "b = create transform",
                                "cn ha skew transform a 30 [1 0 0] [0 1 0]",
                                "cn_ha_skew transform b 30 [1 0 0] [0 1 0]"});
  // The error marker begins with a bell, so an output without one means that all four lines were
  // understood.
  EXPECT_EQ(out.find('\a'), std::string::npos) << out;
  CtMatrix ma, mb;
  ASSERT_EQ(CvTransformGetMatrix((CtTransform)ha_object_of(0), ma), 0u);
  ASSERT_EQ(CvTransformGetMatrix((CtTransform)ha_object_of(1), mb), 0u);
  for (int k = 0; k < 16; k++) EXPECT_DOUBLE_EQ(ma[k], mb[k]);
  bool skewed = false;
  // Indices 0, 5, 10 and 15 are the diagonal of the matrix. Two transforms left at the identity
  // would also be equal, so at least one element has to differ from it.
  for (int k = 0; k < 16; k++) skewed |= ma[k] != (k % 5 == 0 ? 1.0 : 0.0);
  EXPECT_TRUE(skewed);
}

TEST_F(HarnessTest, PromptsReadTheRestIntoTheSameLine) {
  // An unfinished command lists what may follow and keeps the line.
  std::string out = type({"create", " tra"});
  // The prompt is nine characters long. The second script line brings its own leading blank, which
  // keeps the two words apart once it is joined to the kept one.
  EXPECT_EQ(out.substr(0, 9), "harness> ");
  EXPECT_NE(out.find("harness>    background bezier bicubic bilinear bspline cone cylinder disk "
                     "foreground group instance light paraboloid polygon refinement sphere state "
                     "texture torus transform \n"),
            std::string::npos)
      << out;
  // Typed text is not echoed into g_output, so the handle line follows directly on the prefix that
  // the harness printed again.
  EXPECT_NE(out.find("harness> createhandle = 0\n"), std::string::npos)
      << out; // the prefix shown again
  // A missing argument prompts; the answer is read after it.
  out = type({"render image", "n"});
  EXPECT_EQ(out, "harness> clear screen? harness> ");
  out = type({"s1 = create sphere", "[0 0 0]", "2"});
  // A result assigned to a name prints no handle, but it still takes one: the transform above has
  // 0 and s1 has 1, which is why the last sphere of this test gets 2.
  EXPECT_EQ(out, "harness> centre? radius? harness> ");
  // The sphere was given no transform, and the empty result is printed as NULL rather than
  // reported as an error.
  EXPECT_EQ(type({"get primitive transform s1"}), "harness> handle = NULL\nharness> ");
  // A line ending in a backslash goes on.
  EXPECT_EQ(type({"create sphere [0 0 0] \\", "3"}), "harness> handle = 2\nharness> ");
}

// Runs in the test's scratch folder, whose path may hold characters that
// end a harness name.
struct InScratch {
  char cwd[4096];
  // The checks are EXPECT ones because ASSERT returns from its function and cannot be used in a
  // constructor or destructor.
  InScratch() {
    EXPECT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(chdir(cvtest::test_tmp_dir().c_str()), 0);
  }
  // Runs on every way out of a test, a failed ASSERT included, so later tests find the old working
  // folder again.
  ~InScratch() { EXPECT_EQ(chdir(cwd), 0); }
};

// A file name runs to the next blank: "a-b.txt" is one name, not "a".
TEST_F(HarnessTest, SourceTakesTheNameUpToTheNextBlank) {
  // A decoy: cut at the hyphen, the name would lead to this file, whose single sphere prints
  // handle 0 and no more. Handle 1 proves that the two-line file ran.
  write("a", "cre sph [0 0 0] 1\n");
  write("a-b.txt", "cre sph [0 0 0] 1\ncre sph [1 0 0] 1\n");
  InScratch here;
  const std::string out = type({"source a-b.txt  "});
  EXPECT_NE(out.find("handle = 1"), std::string::npos) << out;
  EXPECT_EQ(out.find("cannot open"), std::string::npos) << out;
}

TEST_F(HarnessTest, AFileRunsToItsEndAndUnopenableFilesAnswerTwo) {
  const std::string f = write("run.txt", "create sphere [0 0 0] 1\ncreate sphere [1 0 0] 1\n");
  // The file is read directly and not through type(), which reads the console, so the output has
  // to be cleared by hand.
  g_output.clear();
  EXPECT_EQ(CvHarnessReadInput(f.c_str()), 0);
  EXPECT_NE(g_output.find("handle = 1\n"), std::string::npos);
  EXPECT_EQ(CvHarnessReadInput("/no/such/file"), 2);
  EXPECT_NE(g_output.find("/no/such/file: cannot open for reading\n"), std::string::npos);
}

TEST_F(HarnessTest, ExitEndsTheReadAndAsksTheCallerToEnd) {
  EXPECT_EQ(type({"exit", "cre sph [0 0 0] 1"}), "harness> ");
  EXPECT_TRUE(ha_take_exit());
  // Asking takes the request away, so a second call answers false. Below, quit ends the read just
  // as early but leaves no request for the caller.
  EXPECT_FALSE(ha_take_exit());
  EXPECT_EQ(type({"quit", "cre sph [0 0 0] 1"}), "harness> ");
  EXPECT_FALSE(ha_take_exit());
}

TEST_F(HarnessTest, AnEleventhNestedFileEndsTheReadWithTwo) {
  // The file sources itself, so the nesting grows until the limit stops it. Its name is relative,
  // which is why the test has to run in the scratch folder.
  write("loop", "source loop\n");
  InScratch here;
  const std::string out = type({"source loop"}, 2);
  EXPECT_NE(out.find("FATAL ERROR: max file depth exceeded\n"), std::string::npos);
  EXPECT_EQ(ha_file_depth(), 0);                                            // its files closed
  EXPECT_EQ(type({"cre sph [0 0 0] 1"}), "harness> handle = 0\nharness> "); // and it goes on
}

TEST_F(HarnessTest, ALineLongerThanTheBufferEndsTheReadWithTwo) {
  // Ten characters more than the buffer holds, so the line cannot fit whether or not its newline
  // and terminator are counted.
  const std::string path = write("long.txt", std::string(HA_LINE_BYTES + 10, 'x') + "\n");
  g_output.clear();
  EXPECT_EQ(CvHarnessReadInput(path.c_str()), 2);
  EXPECT_NE(g_output.find("FATAL ERROR: input string length insufficient!\n"), std::string::npos);
}

TEST_F(HarnessTest, AFullHandleTableEndsTheReadWithTwo) {
  type({"cre sph [0 0 0] 1"});
  // Raising the count directly brings the table to its limit without creating the objects; the
  // next request for a handle then fails.
  ha_state->handle_count = HA_MAX_HANDLES; /* as if 60000 objects had handles */
  const std::string out = type({"cre sph [0 0 0] 1", "cre sph [0 0 0] 1"}, 2);
  EXPECT_NE(out.find("FATAL ERROR: maximum number ( 60000 ) of handles exceeded\n"),
            std::string::npos);
  EXPECT_EQ(out.find("handle = "), std::string::npos);
}

TEST_F(HarnessTest, DeletedObjectsNoLongerHaveTheirHandle) {
  type({"t = create transform", "delete transform t"});
  // The transform was the first object and had handle 0. Its name can still be typed afterwards,
  // but stands for no object, so the enquiry below prints NULL.
  EXPECT_EQ(ha_object_of(0), nullptr);
  EXPECT_EQ(type({"get primitive transform t"}), "harness> handle = NULL\nharness> ");
}

// The primitives of a group's or an instance's member list.
std::vector<CtPrim> members(CtPrim collection) {
  // An enquiry that fails and a collection without members both answer an empty vector.
  std::vector<CtPrim> out;
  CtData d;
  CvDataSetNull(&d);
  if (CvPrimitiveGetProperty(collection, CV_PROP_PRIM_PREFS, &d) != 0 || !d.value.ptr) return out;
  // The property value is the address of the list pointer, not the list itself, hence the extra
  // step.
  CtPref ring = *(CtPref *)d.value.ptr;
  // The pointer names the last node of a circular list, so the first member is at its next. The
  // end is tested after a member is taken, otherwise the last one would be lost; a single node
  // that points to itself gives one turn.
  if (ring)
    for (CtPref node = ring->next;; node = node->next) {
      out.push_back(CvPrimitiveReferenceGetPrim(node));
      if (node == ring) break;
    }
  return out;
}

// A deleted primitive leaves every group and instance that holds it, nested
// ones too, so that rendering them never meets it; a deleted group leaves
// the groups that hold it.
TEST_F(HarnessTest, DeletedPrimitivesLeaveTheGroupsAndInstancesHoldingThem) {
  struct Case {
    std::vector<const char *> lines;          // after a, b: two spheres
    std::vector<const char *> deleted;        // deleted in this order
    std::map<std::string, std::string> after; // collection -> its members' names
  } cases[] = {
      {{"g = create group 1 [a]"}, {"a"}, {{"g", ""}}},
      {{"g = create group 2 [a b]"}, {"a"}, {{"g", "b"}}},
      {{"g = create group 3 [a b a]"}, {"a"}, {{"g", "b"}}},
      {{"i = create instance 2 [b a]"}, {"a"}, {{"i", "b"}}},
      {{"g = create group 1 [a]", "h = create group 2 [g b]"}, {"a"}, {{"g", ""}, {"h", "g b"}}},
      {{"g = create group 1 [a]", "h = create group 2 [g b]"}, {"g"}, {{"h", "b"}}},
      {{"g = create group 2 [a b]", "h = create group 2 [g a]", "i = create instance 1 [h]"},
       {"a", "h"},
       {{"g", "b"}, {"i", ""}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.lines.back()) + ", deleting " + c.deleted.front());
    // Deleting the scene list clears away the collection rendered by the case before; then a and b
    // are made anew under the same names.
    type({"delete primitive list", "a = create sphere [0 0 -5] 1", "b = create sphere [1 0 -5] 1"});
    for (const char *line : c.lines) type({line});
    // Names are gathered before the deletions, while each can still be turned into its object. One
    // that stands for nothing is passed over.
    std::map<CtPrim, std::string> names;
    for (const char *name : {"a", "b", "g", "h", "i"})
      if (object(name)) names[(CtPrim)object(name)] = name;
    // In the last case a goes first, which leaves g with b; then h goes, and i, which held nothing
    // else, ends empty.
    for (const char *name : c.deleted) type({(std::string("delete primitive ") + name).c_str()});
    for (const auto &[collection, expected] : c.after) {
      CtPrim prim = (CtPrim)object(collection.c_str());
      ASSERT_NE(prim, nullptr) << collection;
      std::string got;
      // Joined with single blanks, so that h holding g and b reads "g b"; the comparison covers
      // the order of the members as well as their presence.
      for (CtPrim m : members(prim)) got += (got.empty() ? "" : " ") + names[m];
      EXPECT_EQ(got, expected) << collection;
    }
    // The outermost collection (the last by name) renders.
    const std::string outer = c.after.rbegin()->first;
    type({("set primitive list 1 [" + outer + "]").c_str()});
    // The y answers the question whether to clear the screen on the same line, so no prompt waits
    // for input.
    EXPECT_EQ(type({"render image y"}).find('\a'), std::string::npos);
  }
}

// The scene list, the light list and the background slot hold their objects
// without owning them: an object deleted on its own leaves them, so that
// deleting the list (or rendering) never meets it again.
TEST_F(HarnessTest, DeletedObjectsLeaveTheListsAndSlotsHoldingThem) {
  type({"s1 = create sphere [0 0 0] 1", "s2 = create sphere [1 0 0] 1",
        "s3 = create sphere [2 0 0] 1", "set primitive list 3 [s1 s2 s3]"});
  // The pointer is kept because the later checks compare objects, and the name stops leading to
  // one once the list is deleted.
  CtPrim s2 = (CtPrim)object("s2");
  // Takes away the last member and then the first, so both ends of the list have to be mended
  // around s2.
  type({"delete primitive s3", "delete primitive s1"});
  CtInt32 n = -1;
  CtPrim *prims = nullptr;
  ASSERT_EQ(CvGetPrimitiveList(&n, &prims), 0u);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(prims[0], s2);
  // The kernel's scene is the same, shorter list.
  CtPref scene = CvPrimitiveListGet();
  ASSERT_NE(scene, nullptr);
  // A circular list with one node left points to itself.
  EXPECT_EQ(scene->next, scene);
  EXPECT_EQ(CvPrimitiveReferenceGetPrim(scene), s2);

  type({"delete primitive list"});
  // s2 was still in the list and goes with it, while s1 and s3 had left before and are not met a
  // second time.
  EXPECT_EQ(object("s2"), nullptr);
  EXPECT_EQ(CvPrimitiveListGet(), nullptr);
  ASSERT_EQ(CvGetPrimitiveList(&n, &prims), 0u);
  EXPECT_EQ(n, 0);

  // A primitive listed twice is deleted once with the list.
  type({"s4 = create sphere [0 0 0] 1", "set primitive list 2 [s4 s4]", "delete primitive list"});
  EXPECT_EQ(object("s4"), nullptr);

  type({"l1 = create light \"point\"", "l2 = create light \"point\"", "set light list 2 [l1 l2]",
        "delete light l2"});
  CtShader l1 = (CtShader)object("l1");
  CtShader *lights = nullptr;
  ASSERT_EQ(CvGetLightList(&n, &lights), 0u);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(lights[0], l1);
  CtSref kernel_lights = CvLightListGet();
  ASSERT_NE(kernel_lights, nullptr);
  EXPECT_EQ(kernel_lights->next, kernel_lights);
  EXPECT_EQ(kernel_lights->item, l1);
  // Removing the last light leaves a null list and not a ring without items.
  type({"delete light l1"});
  EXPECT_EQ(CvLightListGet(), nullptr);

  type({"b = create background \"plain\"", "set background b", "delete background b"});
  EXPECT_EQ(CvBackgroundGet(), nullptr);
  EXPECT_EQ(type({"get background"}), "harness> handle = NULL\nharness> ");
}

// Control names that no module answers for read as 0, every time, however
// the stack below the call was used before.
__attribute__((noinline)) void scribble_on_the_stack() {
  // Nothing reads the array, so volatile is what keeps the writes from being dropped. Being a
  // function of its own, not inlined, it fills 65536 bytes of the stack that the next call uses
  // again, with a value that cannot pass for 0.
  volatile unsigned char junk[64 * 1024];
  for (size_t k = 0; k < sizeof junk; k++) junk[k] = 0xa5;
}

TEST_F(HarnessTest, ControlVariablesWithoutAModuleReadAsZero) {
  for (const char *name : {"hiddenl", "hiddene", "hiddens", "hiddenp"}) {
    const std::string line = std::string("get control variable ") + name;
    scribble_on_the_stack();
    // The kernel's diagnostic for the unknown control comes first.
    const std::string out = type({line.c_str()});
    // The value is found from the end, since the diagnostic before it may have any length. With 20
    // characters of output the tail takes 10, so end is 10; a newline at 8 then leaves the one
    // character at 9.
    const std::string tail = "\nharness> ";
    // Guarantees that end is at least 1, so that end - 1 below cannot wrap round.
    ASSERT_GT(out.size(), tail.size()) << name;
    const size_t end = out.size() - tail.size();
    // The search begins one before end, because end itself is the newline that closes the value.
    const size_t start = out.rfind('\n', end - 1);
    ASSERT_NE(start, std::string::npos) << out;
    EXPECT_EQ(out.substr(start + 1, end - start - 1), "0") << name << ": " << out;
  }
  // These two names are answered for, one with a whole number and one with a fraction, and read
  // back what was set.
  EXPECT_EQ(type({"set control variable raytracel 3", "get control variable raytracel"}),
            "harness> harness> 3\nharness> ");
  EXPECT_EQ(type({"set control variable pixelt 0.25", "get control variable pixelt"}),
            "harness> harness> 0.25\nharness> ");
}

TEST_F(HarnessTest, StringValuesLongerThanTheirSlotAreRefused) {
  type({"l = create light \"point\""});
  CtShader light = (CtShader)ha_object_of(0);
  ASSERT_NE(light, nullptr);
  const std::string long_text(200, 'q');
  // "colour" is a colour: a string argument is looked up by its type.
  std::string out = type({("set light arg l \"colour\" [0.5 0.25 1]")});
  EXPECT_EQ(out.find('\a'), std::string::npos) << out;
  // Emptied by hand, so that the check after the refusal can tell whether any of the long string
  // was stored.
  ha_state->slot_string[0] = 0;
  CtData v;
  CvDataSetString(&v, (CtString) "x");
  // With a count of 0 no name can match, so the call is refused before it needs any of the null
  // pointers.
  out = ha_parse_arg_value(nullptr, "nothing", 0, nullptr, nullptr, nullptr, nullptr, nullptr)
            ? "accepted"
            : "refused";
  EXPECT_EQ(out, "refused");
  // Ample for the longest case: 200 letters, two quotes, a blank and the terminator make 204
  // bytes.
  char line[400];
  snprintf(line, sizeof line, "\"%s\" ", long_text.c_str());
  CtString names[1] = {"file name"};
  CtInt32 types[1] = {10}, pos = 0, len = 0;
  void *value = nullptr;
  EXPECT_EQ(ha_parse_arg_value(line, "file name", 1, names, types, &pos, &len, &value), 0);
  EXPECT_EQ(ha_state->slot_string[0], 0);
  snprintf(line, sizeof line, "\"%s\" ", std::string(127, 'k').c_str());
  // The position is passed by address and may have moved in the refused call, so the second parse
  // starts again at 0.
  pos = 0;
  EXPECT_EQ(ha_parse_arg_value(line, "file name", 1, names, types, &pos, &len, &value), 1);
  // The quotes are not part of the value: 129 characters were typed between the line's start and
  // its blank, and 127 are stored.
  EXPECT_EQ(strlen((const char *)value), 127u);
  type({"delete light l"});
}

TEST_F(HarnessTest, ScriptRecordingAppendsToTheScriptFile) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string dir = cvtest::test_tmp_dir();
  // The recording opens its file by a relative name, so the current folder decides where it lands.
  ASSERT_EQ(chdir(dir.c_str()), 0);
  // Text from before shows that recording adds to the file and does not start it afresh.
  std::ofstream("script") << "earlier\n";
  type({"script on", "version", "script off"});
  ASSERT_EQ(chdir(cwd), 0);
  std::ifstream in(dir + "/script");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command that starts the recording is not in the file, while the one that stops it is,
  // since it is recorded before it takes effect.
  EXPECT_EQ(text, "earlier\nversion\nscript off\n");
}

TEST_F(HarnessTest, PolygonsWithTooManyTokenItemsAreRefused) {
  // The count of 33 is enough for the refusal: no vertex or item is given. The marker is followed
  // by a NULL handle, as the command still reports a result.
  const std::string out = type({"create polygon 3 33"});
  EXPECT_NE(out.find("\a?"), std::string::npos);
  EXPECT_NE(out.find("handle = NULL"), std::string::npos);
}

} // namespace

namespace {

TEST_F(HarnessTest, TheInterpretersWrapperRunsAFileAndEndsOnExit) {
  const std::string f =
      write("exit.ha", "create sphere [0 0 0] 1\nexit\ncreate sphere [0 0 0] 1\n");
  g_output.clear();
  // The path is put in quotes so that the interpreter takes it as one string argument.
  std::string command = "CvHarnessReadInput \"" + f + "\"";
  // The interpreter takes a writable, terminated buffer, which data() gives and c_str() would not.
  CvInterpreterProcessCommand(command.data());
  EXPECT_NE(g_output.find("handle = 0\n"), std::string::npos) << g_output;
  EXPECT_EQ(g_output.find("handle = 1\n"), std::string::npos) << g_output;
  // The exit in the file stops more than the file: the wrapper passes the request on to the
  // interpreter's own quit flag.
  EXPECT_TRUE(ci_state->quit);
}

TEST_F(HarnessTest, TreeSpeciesAreListedOneALine) {
  g_output.clear();
  char command[] = "CvSimpleTreeGetTypes";
  CvInterpreterProcessCommand(command);
  EXPECT_NE(g_output.find("birch\nchestnut\nhorsechestnut\nlime\n"), std::string::npos) << g_output;
}

} // namespace
