// The real kernel's fuzz target runs thousands of scripts in one process:
// each must leave the process holding what it held before, or the target
// grows from input to input (and its per-input leak check is lost). Every
// script below, run again and again through the target's entry, leaves the
// kernel's count of allocated blocks where its second run left it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "core/mm_alloc.h"
#include "cv.h"
#include "fuzz_kernel_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

constexpr int kRuns = 20;

struct Case {
  const char *name;
  std::string script;
};

// Blocks in use after the second run and after the last.
std::pair<size_t, size_t> blocks_after_runs(const std::string &script) {
  size_t second = 0;
  for (int run = 1; run <= kRuns; run++) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(script.data()), script.size());
    if (run == 2) second = mm_blocks_in_use();
  }
  return {second, mm_blocks_in_use()};
}

std::string read_script(const char *name) {
  std::ifstream in(std::string(CV_TEST_SOURCE_DIR) + "/scripts/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One object of every kind a script makes and leaves alive, its strings
// and lists, and the command-language scripts whole.
const Case kCases[] = {
    {"view", "v = CvViewCreate\nCvViewSet v\n"},
    {"primitive", "t = CvPrimitiveCreateTorus [ 0 0 0 ] [ 0 0 1 ] 0.3 1\n"},
    {"primitive_list",
     "t = CvPrimitiveCreateSphere [ 0 0 0 ] 1\nl = CvPrimitiveListCreate 1 [ t ]\n"},
    {"shader", "lamp = CvShaderCreate CV_SHADER_CLASS_LIGHT \"point\"\n"},
    {"material", "m = CvMaterialCreate\n"},
    {"texture", "i = CvImageCreate\nx = CvTextureCreate i 0\n"},
    {"transform", "x = CvTransformCreate\n"},
    {"image", "i = CvImageCreate\n"},
    {"refinement", "r = CvFacetRefinementCreate\n"},
    {"data", "D = CvDataCreate\nCvDataSetString D \"a string the data names\"\n"},
    {"free_list", "FL = CvFreeListCreate 262300 16\ny = CvFreeListAllocate FL\n"},
    {"memory", "b = CvAllocate 64\n"},
    {"strings", "echo \"one\" \"two\"\ns = CvDataCreate\nCvDataSetString s \"three\"\n"},
    {"handles.cv", read_script("handles.cv")},
    {"language.cv", read_script("language.cv")},
    {"literals.cv", read_script("literals.cv")},
    {"lines.cv", read_script("lines.cv")},
    {"numbers.cv", read_script("numbers.cv")},
    {"untrusted.cv", read_script("untrusted.cv")},
    {"dangling.cv", read_script("dangling.cv")},
    // The current view destroyed under a push, again and again.
    {"push_after_destroy",
     "v1 = CvViewPush\nCvViewDestroy v1\nv1 = CvViewPush\nCvViewDestroy v1\n"
     "v1 = CvViewPush\nCvViewDestroy v1\nv1 = CvViewPush\nCvViewPop\n"},
};

TEST(FuzzSession, EveryInputLeavesTheKernelsBlocksAsItFoundThem) {
  for (const Case &c : kCases) {
    ASSERT_FALSE(c.script.empty()) << c.name;
    const auto [second, last] = blocks_after_runs(c.script);
    EXPECT_EQ(last, second) << c.name << ": " << kRuns << " runs";
  }
}

// A view a script makes renders as small a picture as the start view, not
// the 768 x 576 of the defaults: a render of it costs what the start
// view's does.
TEST(FuzzSession, TheViewsAnInputMakesAreAsSmallAsTheStartView) {
  const std::string start = "echo \"start\"\n";
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(start.data()), start.size());
  fz_kernel_begin(FzKernel::real);
  CtNat32 start_x = 0, start_y = 0, x = 0, y = 0;
  ASSERT_EQ(CvViewGetResolution(CvViewGet(), &start_x, &start_y, nullptr), 0u);
  CtView made = CvViewCreate();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(CvViewGetResolution(made, &x, &y, nullptr), 0u);
  EXPECT_LE(uint64_t(start_x) * start_y, 24u * 18u);
  EXPECT_EQ(x, start_x);
  EXPECT_EQ(y, start_y);
  CvViewDestroy(made);
  fz_kernel_end();
}

// Whatever an input does to the views (pushes left on the stack, the
// start view set again, destroyed, changed), the next input finds the
// start's: an empty stack, a current view of the start's picture size and
// clipping.
TEST(FuzzSession, EveryInputFindsTheViewsAsTheStartLeftThem) {
  const std::string start = "echo \"start\"\n";
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(start.data()), start.size());
  fz_kernel_begin(FzKernel::real);
  CtNat32 start_x = 0, start_y = 0;
  CtDouble start_near = 0, start_far = 0;
  ASSERT_EQ(CvViewGetResolution(CvViewGet(), &start_x, &start_y, nullptr), 0u);
  ASSERT_EQ(CvViewGetClipping(CvViewGet(), &start_near, &start_far), 0u);
  fz_kernel_end();
  const char *const inputs[] = {
      "CvViewPush\nCvViewPush\n",
      "v0 = CvViewGet\nv1 = CvViewPush\nCvViewSet v0\nv2 = CvViewPush\n",
      "v0 = CvViewGet\nCvViewDestroy v0\nCvViewPush\n",
      "v0 = CvViewGet\nCvViewSetClipping v0 2 9\nCvViewPush\nCvViewSetClipping NULL 3 8\n",
      "v0 = CvViewGet\nv1 = CvViewPush\nCvViewDestroy v0\nCvViewSetClipping v1 4 7\n",
  };
  for (const char *input : inputs) {
    SCOPED_TRACE(input);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input), strlen(input));
    fz_kernel_begin(FzKernel::real);
    EXPECT_EQ(CvViewPop(), CV_STATUS_WARNING_ARGUMENT) << "a view left on the stack";
    CtNat32 x = 0, y = 0;
    CtDouble near_distance = 0, far_distance = 0;
    EXPECT_EQ(CvViewGetResolution(CvViewGet(), &x, &y, nullptr), 0u);
    EXPECT_EQ(CvViewGetClipping(CvViewGet(), &near_distance, &far_distance), 0u);
    EXPECT_EQ(x, start_x);
    EXPECT_EQ(y, start_y);
    EXPECT_EQ(near_distance, start_near);
    EXPECT_EQ(far_distance, start_far);
    fz_kernel_end();
  }
}

} // namespace
