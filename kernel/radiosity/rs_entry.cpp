/* rs_entry.cpp - the radiosity shader library "cvshrad" (module id 34):
 * its initialise registers the three radiosity reflectances; it has no
 * controls, executes or terminate. */
#include "core/ss_query.h"
#include "rs_shaders.h"

namespace {

CtStatus rs_initialise(void) {
  cvh_radiosity_reflectance();
  cvh_radiosity_plastic_reflectan();
  cvh_radiosity_mirror_reflectanc();
  return 0;
}

const SsModuleEntry rs_entry = {
    CV_MODULE_SHADER_RAD,
    "cvshrad",
    rs_initialise,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

} // namespace

CtStatus rs_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer_built(&rs_entry, 0x31ed5e3fu, code, answer);
}
