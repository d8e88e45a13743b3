// cvshell - starts the whole kernel with the console as its driver, reports
// the modules it started and stops it again. It will read command files
// (or the console) once the command interpreter exists.
//
// Diagnostics go to standard error in the messages file's words when
// $CV_DIR names the data folder, in the numeric form otherwise or with
// --numeric. Exit status: 0 clean start and stop, 1 when either fails,
// 2 for bad arguments.
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <vector>

#include "cv.h"

namespace {

const char *kProgram = "cvshell";

void usage(FILE *to) {
  fprintf(to,
          "usage: %s [--numeric] [file]\n"
          "  Starts every kernel module with the console as the current driver,\n"
          "  reports the modules started (name, id, version) and stops the kernel.\n"
          "  file       a command file to run (the command interpreter is not built\n"
          "             yet: the file is checked and reported, not run)\n"
          "  --numeric  diagnostics in the numeric form, without the messages file\n"
          "  --help     show this text\n"
          "Environment: CV_DIR names the data folder holding messages/english/diagnos;\n"
          "CV_DEBUG sets the kernel's debug level.\n",
          kProgram);
}

// Diagnostics to standard error: set before the start, so that the start's
// own diagnostics go there too, and kept whichever driver is current.
bool open_with_diagnostics_on_stderr() {
  if (ss_system_open()) return false;
  CtData value;
  CvDataSetGenericPtr(&value, stderr);
  return CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &value) == 0;
}

bool make_console_current() {
  CtDriver console = CvDriverRegister(cn_driver_query);
  return console && CvDriverSet(console) == 0;
}

void report_modules() {
  CtNat32 count = CvModuleGetList(nullptr, 0);
  std::vector<CtNat32> ids(count);
  CvModuleGetList(ids.data(), count);
  printf("Modules started: %u\n", (unsigned)count);
  for (CtNat32 id : ids) {
    CtVersion v = CvModuleGetVersion(id);
    printf("  %-9s %3u  %s (0x%x)\n", CvModuleGetName(id), (unsigned)id, CvVersionString(v),
           (unsigned)v);
  }
}

} // namespace

int main(int argc, char **argv) {
  bool numeric = false;
  const char *file = nullptr;
  for (int k = 1; k < argc; k++) {
    if (!strcmp(argv[k], "--help")) {
      usage(stdout);
      return 0;
    }
    if (!strcmp(argv[k], "--numeric")) {
      numeric = true;
    } else if (argv[k][0] == '-' && argv[k][1] != '\0') {
      fprintf(stderr, "%s: unknown option '%s'\n", kProgram, argv[k]);
      usage(stderr);
      return 2;
    } else if (file) {
      fprintf(stderr, "%s: only one file may be given\n", kProgram);
      usage(stderr);
      return 2;
    } else {
      file = argv[k];
    }
  }
  if (file) {
    FILE *f = fopen(file, "r");
    if (!f) {
      fprintf(stderr, "%s: cannot read %s: %s\n", kProgram, file, strerror(errno));
      return 2;
    }
    fclose(f);
  }
  if (numeric) unsetenv("CV_DIR");

  if (!open_with_diagnostics_on_stderr()) {
    fprintf(stderr, "%s: the kernel did not open\n", kProgram);
    return 1;
  }
  CtStatus status = in_kernel_start();
  bool ok = status == 0;
  if (!ok)
    fprintf(stderr, "%s: the kernel start failed (status 0x%x)\n", kProgram, (unsigned)status);
  if (ok && !make_console_current()) {
    fprintf(stderr, "%s: the console driver could not be made current\n", kProgram);
    ok = false;
  }
  if (ok) {
    report_modules();
    if (file)
      fprintf(stderr, "%s: %s not run: there is no command interpreter yet\n", kProgram, file);
    else
      fprintf(stderr, "%s: no console input read: there is no command interpreter yet\n", kProgram);
  }
  status = in_kernel_stop();
  if (status) {
    fprintf(stderr, "%s: the kernel stop failed (status 0x%x)\n", kProgram, (unsigned)status);
    ok = false;
  }
  return ok ? 0 : 1;
}
