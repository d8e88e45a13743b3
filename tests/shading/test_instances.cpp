// Instances: argument type checks, names, reference counts, copies,
// resets, reference lists.
#include <cstring>

#include "shading_fixture.h"

using namespace shtest;

// The cases run in order on one instance, and the single accepted value, 0.25, comes last, so the
// read after the loop expects exactly that value.
TEST_F(ShadingTest, SetArgumentAcceptsOnlyTheDeclaredTag) {
  CtShader s = CvShaderCreate(CV_SHADER_CLASS_COLOUR, "probe");
  ASSERT_NE(s, nullptr);
  struct Case {
    const char *name;
    CtData value;
    CtStatus status;
    std::vector<CtInt32> numbers;
  };
  // 0.5 and 2 both convert exactly to float, yet are refused with 258: the tag alone decides, with
  // no numeric conversion. An unknown name gives 256 instead.
  const Case cases[] = {
      {"gain", double_data(0.5), 0x20000012u, {258}},
      {"gain", int_data(2), 0x20000012u, {258}},
      {"colour", [] { CtData d; CtVector v = {1, 2, 3}; CvDataSetVector(&d, &v); return d; }(),
       0x20000012u, {258}},
      {"Gain", float_data(0.5f), 0x20000012u, {256}}, // names are case-sensitive
      {"gain", float_data(0.25f), 0u, {}},
  };
  for (const Case &c : cases) {
    // Diagnostics accumulate across calls, so without this a row would also see the numbers posted
    // by the rows before it.
    diags().clear();
    CtData v = c.value;
    EXPECT_EQ(CvShaderSetArg(s, c.name, &v), c.status) << c.name << " tag " << c.value.type;
    EXPECT_EQ(shader_numbers(), c.numbers) << c.name;
  }
  // The refused values changed nothing; the float was taken.
  CtData out;
  EXPECT_EQ(CvShaderGetArg(s, "gain", &out), 0u);
  EXPECT_EQ(out.type, CV_TYPE_FLOAT);
  EXPECT_EQ(out.value.f32, 0.25f);
  // The type diagnostic names the argument, the shader and both tags.
  diags().clear();
  CtData d = double_data(1);
  CvShaderSetArg(s, "gain", &d);
  // This must be an ASSERT: the lines below index the first diagnostic, which does not exist if
  // the list is empty.
  ASSERT_EQ(diags().size(), 1u);
  EXPECT_EQ(diags()[0].strings[0], "gain");
  EXPECT_EQ(diags()[0].strings[1], "probe");
  // Argument 2 is the tag that was passed, argument 3 the tag the shader declares.
  EXPECT_EQ(diags()[0].args[2].value.i32, CV_TYPE_DOUBLE);
  EXPECT_EQ(diags()[0].args[3].value.i32, CV_TYPE_FLOAT);
  CvShaderDestroy(s);
}

TEST_F(ShadingTest, NullsAndUnknownNamesAreReported) {
  CtShader s = CvShaderCreate(CV_SHADER_CLASS_COLOUR, "probe");
  CtData v = float_data(1);
  EXPECT_EQ(CvShaderSetArg(s, "gain", nullptr), 0u); // a null value is nothing
  EXPECT_TRUE(diags().empty());
  struct Case {
    CtStatus status;
    CtInt32 number;
  };
  // The calls run while this array is being initialised. A braced list is evaluated left to right,
  // so the diagnostics are posted in row order and can be compared with the numbers as one
  // sequence.
  const std::pair<CtStatus, CtInt32> results[] = {
      {CvShaderSetArg(nullptr, "gain", &v), 254}, {CvShaderGetArg(nullptr, "gain", &v), 255},
      {CvShaderGetArg(s, "missing", &v), 257},    {CvShaderDestroy(nullptr), 244},
      {CvShaderReset(nullptr), 251},              {CvShaderEnquire(nullptr, 0, 0, 0, 0), 253},
  };
  std::vector<CtInt32> expected;
  for (const auto &r : results) {
    EXPECT_EQ(r.first, 0x20000012u);
    expected.push_back(r.second);
  }
  // Copy returns a shader rather than a status, so it is checked outside the table; its 246 is
  // appended last because it is posted last.
  EXPECT_EQ(CvShaderCopy(nullptr), nullptr);
  expected.push_back(246);
  EXPECT_EQ(shader_numbers(), expected);
  CvShaderDestroy(s);
}

TEST_F(ShadingTest, ResetRunsParametersChangedOnlyAfterAChange) {
  CtShader s = CvShaderCreate(CV_SHADER_CLASS_COLOUR, "probe");
  EXPECT_EQ(CvShaderReset(s), 0u);
  EXPECT_EQ(probe_counts().changed, 1); // a new instance starts stale
  EXPECT_EQ(CvShaderReset(s), 0u);
  EXPECT_EQ(probe_counts().changed, 1);
  // Setting the value it already has still counts as a change.
  CtInt32 counter = si_state->change_counter;
  CtData v = float_data(1);
  EXPECT_EQ(CvShaderSetArg(s, "gain", &v), 0u);
  EXPECT_EQ(si_state->change_counter, counter + 1);
  EXPECT_EQ(CvShaderReset(s), 0u);
  EXPECT_EQ(probe_counts().changed, 2);
  CvShaderDestroy(s);
}

// Creation holds one reference and the add makes two, so the first destroy only drops the count
// and the second releases the instance. The handle is dead after that.
TEST_F(ShadingTest, ReferencesKeepAnInstanceUntilTheLastDrop) {
  CtShader s = CvShaderCreate(CV_SHADER_CLASS_COLOUR, "probe");
  si_shader_reference_add(s);
  EXPECT_EQ(CvShaderDestroy(s), 0u);
  EXPECT_EQ(probe_counts().released, 0);
  EXPECT_EQ(CvShaderDestroy(s), 0u);
  EXPECT_EQ(probe_counts().released, 1);
}

TEST_F(ShadingTest, CopyHasTheSameArgumentsAndItsOwnString) {
  CtShader s = CvShaderCreate(CV_SHADER_CLASS_COLOUR, "probe");
  CtData label = string_data("left");
  CtData gain = float_data(0.5f);
  CtData colour = colour_data(0.2f, 0.4f, 0.6f);
  CvShaderSetArg(s, "label", &label);
  CvShaderSetArg(s, "gain", &gain);
  CvShaderSetArg(s, "colour", &colour);
  CtShader c = CvShaderCopy(s);
  ASSERT_NE(c, nullptr);
  // This reads the first 32-bit word of the instance data, so it depends on that word staying at
  // the head of the layout.
  EXPECT_EQ(*(CtInt32 *)c->data, 0); // the copy resets on first use
  CtData a, b;
  CvShaderGetArg(s, "label", &a);
  CvShaderGetArg(c, "label", &b);
  EXPECT_STREQ(b.value.str, "left");
  // Equal text alone would also pass if both instances shared one string, so the pointers must
  // differ too.
  EXPECT_NE(a.value.str, b.value.str);
  CtData right = string_data("right");
  CvShaderSetArg(s, "label", &right);
  CvShaderGetArg(c, "label", &b);
  EXPECT_STREQ(b.value.str, "left");
  CvShaderGetArg(c, "colour", &b);
  EXPECT_EQ(b.value.floats[1], 0.4f);
  CvShaderGetArg(c, "gain", &b);
  EXPECT_EQ(b.value.f32, 0.5f);
  CvShaderDestroy(s);
  CvShaderDestroy(c);
}

// The stored class and the enquired class differ here: only the cls field still tells the two
// reflectance classes apart.
TEST_F(ShadingTest, ReflectanceUseInstanceKeepsItsClassButEnquiresAsReflectance) {
  CtShader s = CvShaderCreate(CV_SHADER_CLASS_REFLECTANCE_USE, "probe");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->cls, CV_SHADER_CLASS_REFLECTANCE_USE);
  CtShaderClass cls = 0;
  CvShaderEnquire(s, &cls, nullptr, nullptr, nullptr);
  EXPECT_EQ(cls, CV_SHADER_CLASS_REFLECTANCE);
  CvShaderDestroy(s);
}

TEST_F(ShadingTest, ShaderListsJoinIntoOneRing) {
  CtShader a = CvShaderCreate(CV_SHADER_CLASS_COLOUR, "probe");
  CtShader b = CvShaderCreate(CV_SHADER_CLASS_COLOUR, "plain");
  CtShader c = CvShaderCreate(CV_SHADER_CLASS_COLOUR, "base");
  // The count of 3 includes the null entry, which adds no link: the ring holds just a and b before
  // the join.
  CtShader array[] = {a, nullptr, b};
  CtSref ab = CvShaderListCreate(3, array);
  CtSref list = si_sref_list_join(ab, CvShaderReferenceCreate(c));
  std::vector<CtShader> ring;
  CtSref r = list;
  // The list handle is the ring's last link, so stepping to next before reading yields a first and
  // c last. The size limit ends the walk if the ring never returns to its handle.
  do {
    r = r->next;
    ring.push_back((CtShader)r->item);
  } while (r != list && ring.size() < 10);
  EXPECT_EQ(ring, (std::vector<CtShader>{a, b, c}));
  EXPECT_EQ(si_sref_list_join(list, nullptr), list);
  // Destroying with the shaders releases each.
  EXPECT_EQ(CvShaderReferenceDestroy(list, CV_TRUE), 0u);
  // Only a is a probe, so one release is counted for three shaders. The list destroy has taken all
  // three, so none is destroyed again here.
  EXPECT_EQ(probe_counts().released, 1);
}
