// The kernel seen from outside the library: a program that includes only
// cv.h and links libCorvaneBrisa.so starts the kernel, uses the API and
// stops it, and finds exported exactly what the kernel means to export.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "cv.h"

namespace {

TEST(PublicApi, ExportsTheApiAndTheStartButNoKernelInternals) {
  struct Case {
    const char *symbol;
    bool exported;
  };
  const Case cases[] = {
      // the API, the entry queries and the start and stop of the kernel
      {"CvDriverGetList", true},
      {"CvImageCreate", true},
      {"CvPrimitiveReferenceExpand", true},
      {"id_module_query", true},
      {"pg_module_query", true},
      {"ss_module_query", true},
      {"ss_system_open", true},
      {"ss_module_register", true},
      {"ss_modules_initialise", true},
      {"ss_system_close", true},
      // what only the kernel calls
      {"id_driver_register", false},
      {"id_driver_slot", false},
      {"id_null_check_interrupt", false},
      {"id_image_alloc_pixels", false},
      {"id_lowercase_copy", false},
      {"pg_procclass_create", false},
      {"pg_prim_create_procedural", false},
      {"pg_prim_destroy_if_temporary", false},
      {"ps_driver_grey", false},
      {"ss_module_name", false},
      {"ss_modules_update", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.symbol);
    EXPECT_EQ(dlsym(RTLD_DEFAULT, c.symbol) != nullptr, c.exported);
  }
}

TEST(PublicApi, StartsUsesAndStopsTheKernelThroughCvHOnly) {
  ASSERT_EQ(ss_system_open(), CV_STATUS_OK);
  for (CtEntryQuery q :
       {mm_module_query, id_module_query, vc_module_query, pg_module_query, xf_module_query})
    ASSERT_EQ(ss_module_register(q), CV_STATUS_OK);
  ASSERT_EQ(ss_modules_initialise(), CV_STATUS_OK);

  // The driver list belongs to the kernel: the three built-in drivers,
  // newest first.
  CtNat32 count = 0;
  const char *const *names = nullptr;
  ASSERT_EQ(CvDriverGetList(&count, &names), CV_STATUS_OK);
  ASSERT_EQ(count, 3u);
  EXPECT_STREQ(names[0], "cvdrvmul");
  EXPECT_STREQ(names[2], "cvdrvnul");

  // An image over the program's own pixels: the memory image driver draws
  // into it, and destroying it leaves the memory alone.
  std::vector<CtNat8> pixels(2 * 2 * 3, 0);
  CtImage image = CvImageCreate();
  ASSERT_NE(image, nullptr);
  image->width = image->height = 2;
  image->pixels = pixels.data();
  image->stride = 6;
  image->x1 = image->y1 = 1;
  CtData value;
  CvDataSetGenericPtr(&value, image);
  ASSERT_EQ(CvDriverSet(CvDriverFindFromName("cvdrvimg")), CV_STATUS_OK);
  ASSERT_EQ(CvControlSet(CV_CONTROL_DRIVER_IMAGE, &value), CV_STATUS_OK);
  EXPECT_EQ(CvDriverImageBegin(nullptr, 0, 1, 0, 1), CV_STATUS_OK);
  const CtNat8 row[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(CvDriverWriteRow(nullptr, 1, row), CV_STATUS_OK);
  EXPECT_EQ(CvDriverImageEnd(nullptr), CV_STATUS_OK);
  EXPECT_EQ(pixels[6], 1);
  EXPECT_EQ(pixels[11], 6);
  EXPECT_EQ(CvImageDestroy(image), CV_STATUS_OK);

  // Null arguments: destroying null is a no-op, an image not in the list
  // is refused.
  EXPECT_EQ(CvPrimitiveDestroy(nullptr), CV_STATUS_OK);
  EXPECT_EQ(CvTransformDestroy(nullptr), CV_STATUS_OK);
  EXPECT_EQ(CvImageDestroy(nullptr), CV_STATUS_BAD_ARGUMENT);

  EXPECT_EQ(ss_system_close(), CV_STATUS_OK);
}

} // namespace
