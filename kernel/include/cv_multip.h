/* cv_multip.h - the multiprocessing module "cvmultip" (module 50) and the
 * behaviourless module "cvnc" (module 31).
 *
 * "cvmultip" keeps the settings of a multiprocessing render. Executing it
 * runs the configured render execute in this process while the mode is 1
 * and answers that render's status. */
#ifndef CV_MULTIP_H
#define CV_MULTIP_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_status.h"

CV_API CtStatus mp_module_query(CtNat32 code, CtData *answer);
CV_API CtStatus nc_module_query(CtNat32 code, CtData *answer);

#define CV_CONTROL_MP_MODE 0x320001u           /* CV_TYPE_ENUM, 1 at start */
#define CV_CONTROL_MP_EXECUTE_METHOD 0x320002u /* CV_TYPE_ENUM, CV_EXECUTE_REN_PREVIEW */
#define CV_CONTROL_MP_SERVER_SIZE 0x320003u    /* CV_TYPE_NAT32, $CV_MP_SERVER_SIZE or 0 */
#define CV_EXECUTE_MP 0x320001u

#endif
