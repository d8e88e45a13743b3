/* ci_regapi.h - every module's API registration function, run once by the
 * kernel's full start after all modules are initialised. Each registers
 * its module's typedefs, constants, functions, variables and aliases with
 * the interpreter and answers 0 whatever single registrations answered. */
#ifndef CI_REGAPI_H
#define CI_REGAPI_H

#include "cv.h"

CtStatus vc_register_api(void);
CtStatus pg_register_api(void);
CtStatus id_register_api(void);
CtStatus xf_register_api(void);
CtStatus pi_register_api(void);
CtStatus si_register_api(void);
CtStatus rt_register_api(void);
CtStatus wf_register_api(void);
CtStatus sr_register_api(void);
CtStatus ar_register_api(void);
CtStatus go_register_api(void);
CtStatus hl_register_api(void);
CtStatus cvi_register_api(void);
CtStatus bm_register_api(void);
CtStatus tg_register_api(void);
CtStatus tf_register_api(void);
CtStatus ps_register_api(void);
CtStatus sf_register_api(void);
CtStatus fa_register_api(void);
CtStatus im_register_api(void);
CtStatus pt_register_api(void);
CtStatus gs_register_api(void);
CtStatus re_register_api(void);
CtStatus wn_register_api(void);
/* The radiosity, tree, geometry-output, multiprocessing, nc, harness and
 * compatibility-layer registrations. */
CtStatus rp_register_api(void);
CtStatus tr_register_api(void);
CtStatus ge_register_api(void);
CtStatus mp_register_api(void);
CtStatus nc_register_api(void);
CtStatus ha_register_api(void);
CtStatus co_register_api(void);

/* The line an obsolete view name writes before acting as the current one. */
CtStatus vc_report_obsolete(CtString obsolete, CtString current);

#endif
