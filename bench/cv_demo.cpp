// cv_demo - starts and stops the kernel in the renderer front end's order
// and prints the modules, versions and diagnostics it saw.
//
// The front end's order, from the front end's own lists: open; register
// the memory manager and the image driver module; initialise; register the
// other modules; initialise again; later close. Only the modules built so
// far are registered; the rest of the list is printed as not yet available.
// Diagnostic text goes to standard output in the messages file's words when
// $CV_DIR names the data folder, else in the numeric form.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cv.h"
#include "q3_corvane.h"

namespace {

const char *kProgram = "cv_demo";

int g_diagnostics = 0;
CtDiagnosticFunc g_formatter = nullptr;

// Counts every diagnostic, then lets the kernel's formatter write it.
CtStatus count_diagnostic(CtStatus status, CtInt32 number, CtInt32 module, CtInt32 count,
                          CtData *args) {
  g_diagnostics++;
  return g_formatter ? g_formatter(status, number, module, count, args) : 0;
}

void usage(FILE *to) {
  fprintf(to,
          "usage: %s [--numeric]\n"
          "  Starts and stops the kernel as the renderer front end does and prints\n"
          "  the modules, versions and diagnostics seen.\n"
          "  --numeric  print diagnostics in the numeric form, without the messages file\n"
          "  --help     show this text\n"
          "Environment: CV_DIR names the data folder holding messages/english/diagnos.\n",
          kProgram);
}

bool register_list(const CvrKernelModule *list, size_t n) {
  bool ok = true;
  for (size_t k = 0; k < n; k++) {
    if (!list[k].query) {
      printf("  %-9s not built yet\n", list[k].name);
      continue;
    }
    CtStatus status = ss_module_register(list[k].query);
    printf("  %-9s registered (status 0x%x)\n", list[k].name, (unsigned)status);
    ok = ok && status == 0;
  }
  return ok;
}

// One line for a module that is running: its id (asked of its own entry
// query, as the kernel asks it), name and version.
void print_module(const CvrKernelModule &module) {
  CtData id;
  if (!module.query || module.query(CV_QUERY_ID, &id)) return;
  const CtNat32 n = CvDataGetNat32(&id);
  if (CvModuleIsInitialised(n, CV_FALSE)) return;
  CtVersion v = CvModuleGetVersion(n);
  printf("  %2u %-9s %s (0x%x)\n", (unsigned)n, module.name, CvVersionString(v), (unsigned)v);
}

} // namespace

int main(int argc, char **argv) {
  bool numeric = false;
  for (int k = 1; k < argc; k++) {
    if (!strcmp(argv[k], "--help")) {
      usage(stdout);
      return 0;
    }
    if (!strcmp(argv[k], "--numeric")) {
      numeric = true;
      continue;
    }
    fprintf(stderr, "%s: unknown argument '%s'\n", kProgram, argv[k]);
    usage(stderr);
    return 2;
  }

  FILE *messages = nullptr;
  if (!numeric) {
    const char *dir = getenv("CV_DIR");
    if (dir) {
      std::string path = std::string(dir) + "/messages/english/diagnos";
      messages = fopen(path.c_str(), "r");
      if (!messages)
        fprintf(stderr, "%s: cannot read %s; numeric diagnostics\n", kProgram, path.c_str());
    } else {
      fprintf(stderr, "%s: CV_DIR is not set; numeric diagnostics\n", kProgram);
    }
  }

  printf("Opening the kernel\n");
  CtStatus status = ss_system_open();
  if (status) {
    fprintf(stderr, "%s: the kernel did not open (status 0x%x)\n", kProgram, (unsigned)status);
    return 1;
  }
  // Diagnostics to standard output, counted on their way.
  CtData value;
  CvDataSetGenericPtr(&value, stdout);
  CvControlSet(CV_CONTROL_DIAGNOSTIC_FILE, &value);
  if (messages) {
    CvDataSetGenericPtr(&value, messages);
    CvControlSet(CV_CONTROL_MESSAGES_FILE, &value);
  }
  g_formatter = (CtDiagnosticFunc)CvCallBackGet(CV_CALL_DIAGNOSTIC);
  CvCallBackSet(CV_CALL_DIAGNOSTIC, (CtFunction)count_diagnostic);

  printf("Registering the first modules\n");
  CtNat32 first_count = 0, later_count = 0;
  const CvrKernelModule *first = q3_kernel_first_modules(&first_count);
  register_list(first, first_count);
  printf("Initialise pass\n");
  status = ss_modules_initialise();
  // Drivers registered from now on do not become current by themselves.
  CtData mode;
  CvDataSetBitfield(&mode, 1);
  status |= CvControlSet(CV_CONTROL_DRIVER_MODE, &mode);
  printf("Registering the other modules\n");
  const CvrKernelModule *later = q3_kernel_later_modules(&later_count);
  register_list(later, later_count);
  printf("Initialise pass\n");
  status |= ss_modules_initialise();
  if (status)
    fprintf(stderr, "%s: the start stopped with status 0x%x\n", kProgram, (unsigned)status);

  printf("Modules\n");
  CvExecute(CV_EXECUTE_MODULE_INFO);
  print_module({"cvsystem", ss_module_query});
  for (CtNat32 k = 0; k < first_count; k++) print_module(first[k]);
  for (CtNat32 k = 0; k < later_count; k++) print_module(later[k]);
  CtVersion all = CvModuleGetVersion(0);
  printf("Kernel release: %s\n", CvVersionString(all));
  CvModuleVersionDiagnostic(0);

  printf("Closing the kernel\n");
  status = ss_system_close();
  if (messages) fclose(messages);
  printf("%d diagnostics seen; close status 0x%x\n", g_diagnostics, (unsigned)status);
  return status ? 1 : 0;
}
