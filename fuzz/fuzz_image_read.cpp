// fuzz_image_read.cpp: the kernel and scratch file of the image reader
// targets. The scratch file lives for the whole run and is rewritten for
// every input, so that an input costs no more than its own read.
#include "fuzz_image_read.h"

#include "cv_image.h"
#include "cv_module.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string scratch_folder;

CtStatus swallow(CtStatus, CtInt32, CtInt32, CtInt32, CtData *) { return 0; }

void fail(const char *what) {
  fprintf(stderr, "fuzz: %s\n", what);
  exit(1);
}

void remove_scratch() {
  if (!scratch_folder.empty()) rmdir(scratch_folder.c_str());
}

} // namespace

void fz_kernel_start(const CtEntryQuery *drivers) {
  if (ss_system_open() != 0) fail("the kernel does not open");
  CvCallBackSet(CV_CALL_DIAGNOSTIC, reinterpret_cast<CtFunction>(&swallow));
  if (ss_module_register(&mm_module_query) != 0 || ss_module_register(&id_module_query) != 0)
    fail("the driver module does not register");
  for (; *drivers; ++drivers)
    if (ss_module_register(*drivers) != 0) fail("a file driver module does not register");
  if (ss_modules_initialise() != 0) fail("the modules do not start");
  const char *tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/cvfuzz.XXXXXX";
  if (!mkdtemp(pattern.data())) fail("no scratch folder");
  scratch_folder = pattern;
  atexit(remove_scratch);
}

void fz_read_image(const uint8_t *data, size_t size, const char *suffix) {
  const std::string path = scratch_folder + "/input" + suffix;
  FILE *f = fopen(path.c_str(), "wb");
  if (!f || (size && fwrite(data, 1, size, f) != size) || fclose(f) != 0)
    fail("the scratch file cannot be written");
  CtImage image = CvImageRead(path.c_str());
  if (image) CvImageDestroy(image);
  unlink(path.c_str());
}
