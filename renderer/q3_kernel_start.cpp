/* q3_kernel_start.cpp - the kernel start of the renderer front end: the
 * memory manager and the driver module first, newly registered drivers then
 * stay unselected, the other modules in their fixed order, and the
 * front end's own transparency shader. Only the first start does the work;
 * the kernel runs until q3_kernel_stop.
 *
 * The module lists are the one place that names the modules the front end
 * starts; a module not part of this build has a null entry and is passed
 * over. */
#include "q3_front.h"

static const CvrKernelModule q3_first_modules[] = {
    {"cvmemman", mm_module_query},
    {"cvdriver", id_module_query},
};

static const CvrKernelModule q3_later_modules[] = {
    {"cvview", vc_module_query},   {"cvgeom", pg_module_query},   {"cvxform", xf_module_query},
    {"cvpoly", pi_module_query},   {"cvshader", si_module_query}, {"cvrenray", rt_module_query},
    {"cvrenwir", wf_module_query}, {"cvshstd", st_module_query},  {"cvshadv", ba_module_query},
    {"cvrenstd", sr_module_query}, {"cvrenadv", ar_module_query}, {"cvgeops", go_module_query},
    {"cvdrvdum", dd_module_query}, {"cvsurf", sf_module_query},   {"cvfacet", fa_module_query},
    {"cvimp", im_module_query},    {"cvpatch", pt_module_query},
};

const CvrKernelModule *q3_kernel_first_modules(CtNat32 *count) {
  if (count) *count = (CtNat32)(sizeof q3_first_modules / sizeof q3_first_modules[0]);
  return q3_first_modules;
}

const CvrKernelModule *q3_kernel_later_modules(CtNat32 *count) {
  if (count) *count = (CtNat32)(sizeof q3_later_modules / sizeof q3_later_modules[0]);
  return q3_later_modules;
}

static void q3_register_modules(const CvrKernelModule *list, CtNat32 count) {
  for (CtNat32 k = 0; k < count; k++)
    if (list[k].query) ss_module_register(list[k].query);
}

CtStatus q3_kernel_start(void) {
  if (q3_globals.kernel_started) return CV_STATUS_OK;
  CtStatus status = ss_system_open();
  if (status) return status;
  CtNat32 count;
  const CvrKernelModule *first = q3_kernel_first_modules(&count);
  q3_register_modules(first, count);
  ss_modules_initialise();
  CtData mode;
  CvDataSetBitfield(&mode, 1);
  CvControlSet(CV_CONTROL_DRIVER_MODE, &mode);
  const CvrKernelModule *later = q3_kernel_later_modules(&count);
  q3_register_modules(later, count);
  status = ss_modules_initialise();
  if (status) {
    /* Nothing half-started stays behind: a later start begins afresh. */
    ss_system_close();
    return status;
  }
  cvh_alpha_plain_transparency();
  q3_diagnostics_open();
  q3_globals.kernel_started = CV_TRUE;
  return CV_STATUS_OK;
}

void q3_kernel_stop(void) {
  if (q3_globals.kernel_started) ss_system_close();
  q3_diagnostics_close();
  q3_globals.kernel_started = CV_FALSE;
}
