// The material attribute read from a file: shaders with typed arguments
// become a kernel material on the set being read; an unknown value type or
// a file that ends early fails and leaves no shader and no material behind.
#include <cstring>
#include <string>

#include "front_fixture.h"
#include "shading/si_compiled.h"
#include "shading/si_internal.h"

using namespace fronttest;

namespace {

constexpr const char *kMaterialClass = "CorvanDesign:Attribute:Material";

// A colour shader made for these tests: "small" is a 16-bit integer,
// "next" a float; it counts its live instances.
struct Recorder {
  SiInstanceHead head;
  CtInt32 small;
  CtFloat next;
  CtColour *Co;
};
static int g_live = 0;
static const SiParam recorder_params[] = {SI_PARAM_INT_OF(Recorder, small, "small", 0),
                                          SI_PARAM_FLOAT_OF(Recorder, next, "next", 0)};
static const SiGlobalUse recorder_globals[] = {SI_GLOBAL_OF(Recorder, Co, "Co")};
static void recorder_evaluate(void *) {}
static const SiCompiledShader recorder = {"cvh_recorder_colour",
                                          "recorder",
                                          CV_SHADER_CLASS_COLOUR,
                                          sizeof(Recorder),
                                          SI_TABLE(recorder_params),
                                          SI_TABLE(recorder_globals),
                                          CV_FALSE,
                                          recorder_evaluate,
                                          recorder_evaluate,
                                          nullptr,
                                          nullptr,
                                          nullptr};
static void *recorder_create(void) {
  g_live++;
  return si_compiled_create(&recorder);
}
static void recorder_free(void *data) {
  if (data) g_live--;
  si_compiled_free(data);
}
static void recorder_get_arg(void *data, CtNat32 index, CtData *out) {
  si_compiled_get_arg(data, index, out);
  if (index == 0) out->type = CV_TYPE_INT16; // "small"
}
static void recorder_set_arg(void *data, CtNat32 index, CtData *value) {
  si_compiled_set_arg(data, index, value);
}
static void register_recorder() {
  si_compiled_register(&recorder, recorder_create);
  CtData fn;
  CvDataSetFunc(&fn, (CtFunction)recorder_free);
  si_prototype_set_callback(CV_SHADER_SLOT_FREE_INSTANCE, &fn);
  CvDataSetFunc(&fn, (CtFunction)recorder_get_arg);
  si_prototype_set_callback(CV_SHADER_SLOT_GET_ARG, &fn);
  CvDataSetFunc(&fn, (CtFunction)recorder_set_arg);
  si_prototype_set_callback(CV_SHADER_SLOT_SET_ARG, &fn);
}

// The bytes of a material element, as the 3D system's binary files hold
// them: little-endian words, strings terminated and padded to 4 bytes.
struct Bytes {
  std::string data;
  Bytes &u32(CtNat32 v) {
    for (int k = 0; k < 4; k++) data += (char)(v >> (8 * k));
    return *this;
  }
  Bytes &u16(CtNat32 v) {
    data += (char)v;
    data += (char)(v >> 8);
    return *this;
  }
  Bytes &f32(float v) {
    CtNat32 w;
    memcpy(&w, &v, 4);
    return u32(w);
  }
  Bytes &str(const char *s) {
    std::string text(s);
    text += '\0';
    while (text.size() % 4) text += '\0';
    data += text;
    return *this;
  }
};

class MaterialElementTest : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    ASSERT_TRUE(register_front(kMaterialClass));
    register_recorder();
    g_live = 0;
  }
  // Reads the bytes as the element's file data onto a new attribute set.
  TQ3Status read(const Bytes &bytes, TQ3AttributeSet *set) {
    auto method = (TQ3XObjectReadDataMethod)Q3XObjectClass_GetMethod(
        q3_globals.material_attribute_class, kQ3XMethodTypeObjectReadData);
    EXPECT_NE(method, nullptr);
    *set = keep(Q3AttributeSet_New());
    TQ3StorageObject storage = keep(
        Q3MemoryStorage_New((const unsigned char *)bytes.data.data(), (TQ3Uns32)bytes.data.size()));
    TQ3FileObject file = keep(Q3File_New());
    Q3File_SetStorage(file, storage);
    TQ3FileMode mode;
    Q3File_OpenRead(file, &mode);
    TQ3Status status = method(*set, file);
    Q3File_Close(file);
    return status;
  }
};

} // namespace

TEST_F(MaterialElementTest, ArgumentsOfEveryWidthFollowOneAnother) {
  Bytes b;
  b.u32(1).str("colour").str("recorder").u32(2);
  b.str("small").u32(CV_TYPE_INT16).u16(0xFFFE); // one 16-bit value ...
  b.str("next").u32(CV_TYPE_FLOAT).f32(2.5f);    // ... and the next argument right after it
  TQ3AttributeSet set;
  ASSERT_EQ(read(b, &set), kQ3Success);
  CtMaterial material = nullptr;
  ASSERT_EQ(Q3Corvane_BR_GetMaterial(set, &material), kQ3Success);
  ASSERT_NE(material, nullptr);
  CtShader colour = CvMaterialGetShader(material, CV_SHADER_CLASS_COLOUR);
  CtShaderClass cls;
  CtString name = nullptr;
  ASSERT_EQ(CvShaderEnquire(colour, &cls, &name, nullptr, nullptr), 0u);
  EXPECT_STREQ(name, "recorder");
  CtData value;
  ASSERT_EQ(CvShaderGetArg(colour, "small", &value), 0u);
  EXPECT_EQ(value.value.i32, -2);
  ASSERT_EQ(CvShaderGetArg(colour, "next", &value), 0u);
  EXPECT_EQ(value.value.f32, 2.5f);
  // The material holds the only reference of its shader.
  EXPECT_EQ(g_live, 1);
  CvMaterialDestroy(material);
  EXPECT_EQ(g_live, 0);
}

TEST_F(MaterialElementTest, FailuresLeaveNoShaderAndNoMaterial) {
  // A first shader that reads well, then one that does not.
  Bytes good;
  good.u32(2).str("colour").str("recorder").u32(1).str("next").u32(CV_TYPE_FLOAT).f32(1.0f);
  struct Case {
    const char *what;
    Bytes bytes;
    TQ3Error posted;
  };
  Bytes unknown_tag = good, truncated = good, bad_class = good;
  unknown_tag.str("colour").str("recorder").u32(1).str("small").u32(10).u32(0);
  truncated.str("colour").str("recorder").u32(2).str("next").u32(CV_TYPE_FLOAT);
  bad_class.str("lighting").str("recorder").u32(0);
  const Case cases[] = {{"tag 10", unknown_tag, -28452},
                        {"truncated", truncated, kQ3ErrorNone},
                        {"unknown class", bad_class, kQ3ErrorNone}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Q3Error_Get(nullptr);
    TQ3AttributeSet set;
    EXPECT_EQ(read(c.bytes, &set), kQ3Failure);
    TQ3Error latest = Q3Error_Get(nullptr);
    if (c.posted) {
      EXPECT_EQ(latest, c.posted);
    }
    // The first shader went with the destroyed material; nothing is attached.
    EXPECT_EQ(g_live, 0);
    CtMaterial material = (CtMaterial)&g_live;
    EXPECT_EQ(Q3Corvane_BR_GetMaterial(set, &material), kQ3Failure);
    EXPECT_EQ(material, nullptr);
  }
}
