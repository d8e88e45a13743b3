/* cv_file_drivers.h: the image file driver modules. Each is a kernel
 * module of its own, started by a configuration that registers its entry
 * query function with ss_module_register; its initialise handler
 * registers one driver with the driver module ("cvdriver").
 *
 *   "cvdrvtif" (40, ".tif")  TIFF, written and read
 *   "cvdrvtga" (39, ".tga")  Targa, written and read
 *   "cvdrvbmp" (38, ".bmp")  BMP, written and read
 *   "cvdrvcvi" (28, ".cvi")  the kernel's own tagged format, written and read
 *   "cvdrvps"  (41, ".ps")   PostScript and EPS, written only
 *
 * A writer takes the open file through CV_CONTROL_DRIVER_FILE (a pointer
 * to a stream opened for binary writing); the driver never opens or
 * closes it. Readers are chosen by CvImageRead.
 */
#ifndef CV_FILE_DRIVERS_H
#define CV_FILE_DRIVERS_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_status.h"

CV_API CtStatus tf_module_query(CtNat32 query, CtData *answer);
CV_API CtStatus tg_module_query(CtNat32 query, CtData *answer);
CV_API CtStatus bm_module_query(CtNat32 query, CtData *answer);
CV_API CtStatus ci_module_query(CtNat32 query, CtData *answer);
CV_API CtStatus ps_module_query(CtNat32 query, CtData *answer);
CV_API CtStatus dd_module_query(CtNat32 query, CtData *answer);

/* Controls of the PostScript driver. */
#define CV_CONTROL_DRIVER_UNITS_SCALE 0x1a0021u /* float */
#define CV_CONTROL_DRVPS_ENCAPSULATED 0x290001u /* boolean */

#endif /* CV_FILE_DRIVERS_H */
