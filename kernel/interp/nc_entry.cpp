/* nc_entry.cpp - the module "cvnc" (id 31): it registers, initialises and
 * terminates and has no controls, executes or functions of its own. */
#include "core/ss_query.h"

namespace {

CtStatus nc_initialise(void) { return 0; }

CtStatus nc_terminate(void) { return 0; }

const SsModuleEntry nc_entry = {
    CV_MODULE_NC, "cvnc",  nc_initialise, nc_terminate, nullptr, nullptr,
    nullptr,      nullptr, nullptr,       nullptr,      nullptr,
};

} // namespace

CtStatus nc_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer(&nc_entry, code, answer);
}
