/* in_start.cpp - the kernel's full start and stop.
 *
 * The start registers every module of the system in one fixed order (the
 * memory manager first, then the table below), initialises them in one
 * pass and registers each module's programming interface with the
 * interpreter. Entries not built yet are null and skipped. The messages
 * stream belongs to the start and stop pair; the system only borrows it. */
#include "in_start.h"
#include "ss_handle.h"
#include "core/ss_diagn.h"
#include "interp/ci_interp.h"
#include "interp/ci_regapi.h"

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
    {"cvcompat", co_module_query},
    {"cvharn", ha_module_query},
    {"cvsurf", sf_module_query},
    {"cvfacet", fa_module_query},
    {"cvimp", im_module_query},
    {"cvpatch", pt_module_query},
    {"cvradios", rp_module_query},
    {"cvnc", nc_module_query},
    {"cvselect", gs_module_query},
    {"cvtree", tr_module_query},
    {"cvrt", re_module_query},
    {"cvmultip", mp_module_query},
    {"cvgeoout", ge_module_query},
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
    {"vc", vc_register_api}, {"pg", pg_register_api}, {"id", id_register_api},
    {"xf", xf_register_api}, {"pi", pi_register_api}, {"si", si_register_api}, {"rt", rt_register_api}, {"wf", wf_register_api},
    {"sr", sr_register_api}, {"ar", ar_register_api}, {"go", go_register_api}, {"hl", hl_register_api}, {"cvi", cvi_register_api},
    {"bm", bm_register_api}, {"tg", tg_register_api}, {"tf", tf_register_api}, {"ps", ps_register_api}, {"co", co_register_api},
    {"ha", ha_register_api}, {"sf", sf_register_api}, {"fa", fa_register_api}, {"im", im_register_api}, {"pt", pt_register_api},
    {"rp", rp_register_api}, {"nc", nc_register_api}, {"gs", gs_register_api}, {"tr", tr_register_api}, {"re", re_register_api},
    {"mp", mp_register_api}, {"ge", ge_register_api}, {"wn", wn_register_api},
};
// clang-format on
static_assert(sizeof kRegistrations / sizeof kRegistrations[0] == 33);

/* Holder rule: the kernel's own. */
FILE *in_messages = nullptr; /* opened by the start, closed by the stop */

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
  if (const char *dir = getenv("CV_DIR")) in_messages = ss_diag_messages_from_dir(dir);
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
  if (ss_frame_running()) return ss_frame_refuse("in_kernel_stop");
  CtStatus status = ss_system_close();
  if (in_messages) {
    status |= CvFileClose(in_messages);
    in_messages = nullptr;
  }
  return status;
}
