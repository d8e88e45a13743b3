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
};

TEST(FuzzSession, EveryInputLeavesTheKernelsBlocksAsItFoundThem) {
  for (const Case &c : kCases) {
    ASSERT_FALSE(c.script.empty()) << c.name;
    const auto [second, last] = blocks_after_runs(c.script);
    EXPECT_EQ(last, second) << c.name << ": " << kRuns << " runs";
  }
}

} // namespace
