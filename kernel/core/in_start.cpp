/* in_start.cpp - the kernel's full start and stop.
 *
 * The start registers every module of the system in one fixed order (the
 * memory manager first, then the table below), initialises them in one
 * pass and registers each module's programming interface with the
 * interpreter. Entries not built yet are null and skipped. The messages
 * stream belongs to the start and stop pair; the system only borrows it. */
#include "in_start.h"
#include "interp/ci_interp.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

const InModule kModules[] = {
    {"cvdriver", id_module_query},
    {"cvdrvwin", wn_module_query},
    {"cvview", vc_module_query},
    {"cvgeom", pg_module_query},
    {"cvxform", xf_module_query},
    {"cvpoly", pi_module_query},
    {"cvshader", si_module_query},
    {"cvrenray", rt_module_query},
    {"cvrenwir", wf_module_query},
    {"cvshstd", st_module_query},
    {"cvshadv", ba_module_query},
    {"cvshrad", rs_module_query},
    {"cvrenstd", sr_module_query},
    {"cvrenadv", ar_module_query},
    {"cvinterp", ci_interp_module_query},
    {"cvgeops", go_module_query},
    {"cvrenhid", hl_module_query},
    {"cvdrvcvi", ci_module_query},
    {"cvdrvbmp", bm_module_query},
    {"cvdrvtga", tg_module_query},
    {"cvdrvtif", tf_module_query},
    {"cvdrvps", ps_module_query},
    {"cvdrvdum", dd_module_query},
    {"cvcompat", nullptr},
    {"cvharn", nullptr},
    {"cvsurf", sf_module_query},
    {"cvfacet", fa_module_query},
    {"cvimp", im_module_query},
    {"cvpatch", pt_module_query},
    {"cvradios", rp_module_query},
    {"cvnc", nullptr},
    {"cvselect", gs_module_query},
    {"cvtree", nullptr},
    {"cvrt", re_module_query},
    {"cvmultip", nullptr},
    {"cvgeoout", nullptr},
};
static_assert(sizeof kModules / sizeof kModules[0] == 36);

/* In the interpreter's order: system, memory, views, geometry, image
 * drivers, transforms, polygon constructors, shader interface, ray tracer,
 * wireframe, scanline, A-buffer, geometric operations, hidden line, the
 * own image format, BMP, Targa, TIFF, PostScript, compatibility layer,
 * harness, surfaces, faceting, implicit surfaces, patches, radiosity,
 * picking, tree, multiprocessing, geometry output, window driver. */
/* Kept one line of rows per five registrations, as they are filled. */
// clang-format off
const InApiRegistration kRegistrations[] = {
    {"ss", ss_register_api}, {"mm", mm_register_api},
    {"vc", nullptr}, {"pg", nullptr}, {"id", nullptr},
    {"xf", nullptr}, {"pi", nullptr}, {"si", nullptr}, {"rt", nullptr}, {"wf", nullptr},
    {"sr", nullptr}, {"ar", nullptr}, {"go", nullptr}, {"hl", nullptr}, {"cvi", nullptr},
    {"bm", nullptr}, {"tg", nullptr}, {"tf", nullptr}, {"ps", nullptr}, {"co", nullptr},
    {"ha", nullptr}, {"sf", nullptr}, {"fa", nullptr}, {"im", nullptr}, {"pt", nullptr},
    {"rp", nullptr}, {"nc", nullptr}, {"gs", nullptr}, {"tr", nullptr}, {"re", nullptr},
    {"mp", nullptr}, {"ge", nullptr}, {"wn", nullptr},
};
// clang-format on
static_assert(sizeof kRegistrations / sizeof kRegistrations[0] == 33);

FILE *in_messages = nullptr; /* opened by the start, closed by the stop */

void in_open_messages(const char *dir) {
  char path[4096];
  int n = snprintf(path, sizeof path, "%s/messages/english/diagnos", dir);
  in_messages = n > 0 && (size_t)n < sizeof path ? CvFileOpen(path, CV_FILE_READ) : nullptr;
  CtData value;
  CvDataSetGenericPtr(&value, in_messages);
  CvControlSet(CV_CONTROL_MESSAGES_FILE, &value);
}

void in_set_debug(const char *text) {
  CtData value;
  CvDataSetNat32(&value, (CtNat32)strtol(text, nullptr, 10));
  CvControlSet(CV_CONTROL_DEBUG, &value);
}

} // namespace

const InModule *in_start_modules(CtNat32 *count) {
  *count = sizeof kModules / sizeof kModules[0];
  return kModules;
}

const InApiRegistration *in_start_registrations(CtNat32 *count) {
  *count = sizeof kRegistrations / sizeof kRegistrations[0];
  return kRegistrations;
}

CtStatus in_kernel_start(void) {
  CtStatus status = ss_system_open();
  if (status) return status;
  ss_module_register(mm_module_query);
  if (const char *dir = getenv("CV_DIR")) in_open_messages(dir);
  if (const char *debug = getenv("CV_DEBUG")) in_set_debug(debug);
  for (const InModule &m : kModules)
    if (m.query) ss_module_register(m.query);
  status = ss_modules_initialise();
  if (status) return status;
  for (const InApiRegistration &r : kRegistrations)
    if (r.register_api) status |= r.register_api();
  return status;
}

CtStatus in_kernel_stop(void) {
  CtStatus status = ss_system_close();
  if (in_messages) {
    status |= CvFileClose(in_messages);
    in_messages = nullptr;
  }
  return status;
}
