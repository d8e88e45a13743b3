// Registration with the 3D system and the kernel start: the version check,
// the texts kept, what a failed or repeated registration leaves, the
// nickname method, and the kernel start's module lists.
#include <cstring>
#include <string>

#include "core/ss_modules.h"
#include "front_fixture.h"

using namespace fronttest;

namespace {

// Fetches the method from the registered renderer class and calls it directly, so a test can pass
// a null buffer or a size of its own. A renderer class must be registered first; with no method
// the expectation fails and kQ3Failure comes back instead of a call through null.
TQ3Status nickname(unsigned char *buffer, TQ3Uns32 size, TQ3Uns32 *length) {
  auto method = (TQ3XRendererGetNickNameStringMethod)Q3XObjectClass_GetMethod(
      q3_globals.renderer_class, kQ3XMethodTypeRendererGetNickNameString);
  EXPECT_NE(method, nullptr);
  return method ? method(buffer, size, length) : kQ3Failure;
}

} // namespace

TEST_F(FrontTest, RegistrationChecksTheVersionAndKeepsItsTexts) {
  const std::string long_name(2000, 'n');
  struct Case {
    TQ3Uns32 major, minor;
    const char *nickname, *splash;
    CtInt32 result;
    bool kernel, renderer_class;
    size_t kept; // characters of the nickname kept
  };
  // Version 0.4 is turned away before the kernel starts or a text is kept, while 0.5 passes. An
  // empty nickname or splash also gives 0, but only after the kernel has started, and the nickname
  // is kept even when the splash is the empty one. Of 2000 characters 1023 stay.
  const Case cases[] = {
      {0, 4, kNickname, kNickname, 0, false, false, 0},
      {0, 5, kNickname, kNickname, 1, true, true, 27},
      {1, 0, long_name.c_str(), kNickname, 1, true, true, 1023},
      {1, 5, kNickname, "", 0, true, false, 27},
      {1, 5, "", kNickname, 0, true, false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) + " " +
                 std::to_string(strlen(c.nickname)) + "/" + std::to_string(strlen(c.splash)));
    Q3Testing_SetVersion(c.major, c.minor);
    EXPECT_EQ(q3_register_class(kClassName, c.nickname, c.splash, nullptr), c.result);
    EXPECT_EQ(q3_globals.kernel_started, c.kernel ? CV_TRUE : CV_FALSE);
    EXPECT_EQ(Q3Corvane_BR_GetRendererType() != 0, c.renderer_class);
    EXPECT_EQ(strlen(q3_globals.nickname), c.kept);
    if (c.renderer_class) {
      TQ3ObjectClassNameString text;
      ASSERT_EQ(Q3RendererClass_GetNickNameString(Q3Corvane_BR_GetRendererType(), text),
                kQ3Success);
      // The cut at 1023 leaves the 27-character nickname whole and shortens only the long one.
      EXPECT_EQ(std::string(text), std::string(c.nickname).substr(0, 1023));
    }
    // Rows that return 0 need this too: the last two leave the kernel running, and the next row
    // has to begin with it stopped.
    q3_unregister_class();
    EXPECT_FALSE(q3_globals.kernel_started);
    // Cleared by hand so that no row measures the text of the one before: the last row expects 0
    // characters right after a row that kept 27.
    q3_globals.nickname[0] = '\0';
  }
}

TEST_F(FrontTest, ASecondRegistrationKeepsTheKernelAndTheClasses) {
  ASSERT_TRUE(register_front());
  const TQ3ObjectType renderer = Q3Corvane_BR_GetRendererType();
  const TQ3XObjectClass cast_shadows = q3_globals.cast_shadows_class;
  const TQ3ElementType cast_shadows_type = Q3Corvane_BR_GetCastShadowsType();
  ASSERT_NE(cast_shadows, nullptr);
  ASSERT_NE(cast_shadows_type, 0);
  // A kernel object made after the first start outlives the second one.
  CtMaterial material = CvMaterialCreate();
  ASSERT_NE(material, nullptr);
  // The second call succeeds under another class name, yet the types and class pointers compared
  // below stay the same; only the nickname text is replaced.
  EXPECT_EQ(q3_register_class("CorvaneBrisa:Other", "Other", "Other", nullptr), 1);
  EXPECT_NE(CvMaterialGetShader(material, CV_SHADER_CLASS_COLOUR), nullptr);
  EXPECT_EQ(Q3Corvane_BR_GetRendererType(), renderer);
  EXPECT_EQ(q3_globals.cast_shadows_class, cast_shadows);
  EXPECT_EQ(Q3Corvane_BR_GetCastShadowsType(), cast_shadows_type);
  EXPECT_STREQ(q3_globals.nickname, "Other");
  // Destroyed while the kernel still runs, because unregistering stops it.
  CvMaterialDestroy(material);
  // Unregistering takes every class away.
  EXPECT_EQ(q3_unregister_class(), kQ3Success);
  EXPECT_FALSE(Q3ObjectHierarchy_IsNameRegistered(kClassName));
  EXPECT_FALSE(Q3ObjectHierarchy_IsNameRegistered(Q3_CAST_SHADOWS_CLASS_NAME));
  EXPECT_EQ(Q3Corvane_BR_GetCastShadowsType(), 0);
}

TEST_F(FrontTest, NicknameMethodAnswersLengthsAndCopiesWhatFits) {
  ASSERT_TRUE(register_front());
  ASSERT_EQ(strlen(kNickname), 27u);
  struct Case {
    bool buffer;
    TQ3Uns32 size;
    TQ3Uns32 length;
    const char *text;
  };
  // Lengths count the terminator: 27 characters need 28, which a null buffer is told. Size 4 holds
  // three characters and the terminator, size 1 the terminator alone, and size 100 still reports
  // 28.
  const Case cases[] = {
      {false, 0, 28, nullptr},
      {true, 4, 4, "Cor"},
      {true, 1, 1, ""},
      {true, 100, 28, kNickname},
  };
  for (const Case &c : cases) {
    unsigned char buffer[100];
    // Filled with a non-zero byte so that the terminator found by the comparison must come from
    // the method.
    memset(buffer, 'x', sizeof buffer);
    TQ3Uns32 length = 0;
    EXPECT_EQ(nickname(c.buffer ? buffer : nullptr, c.size, &length), kQ3Success);
    EXPECT_EQ(length, c.length) << c.size;
    if (c.text) {
      EXPECT_STREQ((const char *)buffer, c.text);
    }
  }
  // A buffer of size 0 is left alone.
  unsigned char untouched = 'x';
  TQ3Uns32 length = 0;
  nickname(&untouched, 0, &length);
  EXPECT_EQ(untouched, 'x');
  EXPECT_EQ(length, 0u);
}

TEST_F(FrontTest, KernelStartStartsItsListInOrderOnce) {
  CtNat32 first_count = 0, later_count = 0;
  const CvrKernelModule *first = q3_kernel_first_modules(&first_count);
  const CvrKernelModule *later = q3_kernel_later_modules(&later_count);
  ASSERT_EQ(first_count, 2u);
  // The loop below indexes the 17 names of order by this count, so a different count has to end
  // the test here.
  ASSERT_EQ(later_count, 17u);
  EXPECT_STREQ(first[0].name, "cvmemman");
  EXPECT_STREQ(first[1].name, "cvdriver");
  const char *order[] = {"cvview",   "cvgeom",  "cvxform", "cvpoly",   "cvshader", "cvrenray",
                         "cvrenwir", "cvshstd", "cvshadv", "cvrenstd", "cvrenadv", "cvgeops",
                         "cvdrvdum", "cvsurf",  "cvfacet", "cvimp",    "cvpatch"};
  for (CtNat32 k = 0; k < later_count; k++) EXPECT_STREQ(later[k].name, order[k]);

  EXPECT_EQ(Q3Corvane_BR_Initialise(), kQ3Success);
  EXPECT_TRUE(q3_globals.kernel_started);
  // Every module of the lists that is built answers its own name.
  for (CtNat32 k = 0; k < later_count; k++) {
    if (!later[k].query) continue;
    CtData id;
    // The query answers with a number, which ss_module_name turns back into a name; an entry
    // paired with another module's query would show up as a mismatch.
    ASSERT_EQ(later[k].query(4, &id), 0u);
    EXPECT_STREQ(ss_module_name(id.value.n32), later[k].name);
  }
  // Drivers registered from now on do not become current by themselves,
  // and the front end's transparency shader is there.
  CtData mode;
  ASSERT_EQ(CvControlGet(CV_CONTROL_DRIVER_MODE, &mode), 0u);
  EXPECT_EQ(mode.value.n32, 1u);
  CtShader alpha = CvShaderCreate(CV_SHADER_CLASS_TRANSPARENCY, "alpha_plain");
  EXPECT_NE(alpha, nullptr);
  CvShaderDestroy(alpha);
  // A second start does nothing.
  EXPECT_EQ(q3_kernel_start(), 0u);
  // One stop is enough after two start calls: starts are not counted.
  q3_kernel_stop();
  EXPECT_FALSE(q3_globals.kernel_started);
}
