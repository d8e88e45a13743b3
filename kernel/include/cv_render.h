/* cv_render.h - the scanline renderer "cvrenstd" (module 12): its
 * executes, controls, module callbacks and the output pixel type that
 * every raster render writes.
 *
 * The renderer draws the scene list through the current view into the
 * current image driver, one image row at a time. Flat, Gouraud and Phong
 * renders are executes of this module; the same frame loop runs the
 * stages of other raster renderers (see kernel/render/sr_stage.h). */
#ifndef CV_RENDER_H
#define CV_RENDER_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_status.h"
#include "cv_types.h"

/* Executes. */
#define CV_EXECUTE_REN_FLAT 0xc0001u
#define CV_EXECUTE_REN_GOURAUD 0xc0002u
#define CV_EXECUTE_REN_PHONG 0xc0003u

/* Controls. The INT controls set the rows before the first interrupt check
 * and the rows between checks of each stage (CV_TYPE_NAT32). */
#define CV_CONTROL_FLAT_INT_INIT 0xc0001u
#define CV_CONTROL_FLAT_INT_INC 0xc0002u
#define CV_CONTROL_GOURAUD_INT_INIT 0xc0003u
#define CV_CONTROL_GOURAUD_INT_INC 0xc0004u
#define CV_CONTROL_PHONG_INT_INIT 0xc0005u
#define CV_CONTROL_PHONG_INT_INC 0xc0006u
/* Oversampling factor n, n x n samples per output pixel (CV_TYPE_NAT32,
 * 1 to 16; a larger value is posted and set to 16). */
#define CV_CONTROL_SCAN_IMAGE_SCALE 0xc000eu
/* Output pixel type (CV_TYPE_ENUM, a CtOutput). */
#define CV_CONTROL_SCAN_OUTPUT 0xc000fu

/* Output pixel types. */
typedef CtEnum CtOutput;
#define CV_OUTPUT_RGB_NAT8 0xc0001u         /* 3 bytes R, G, B; driver WRITE_ROW */
#define CV_OUTPUT_RGB_FLOAT 0xc0002u        /* 3 floats, unclamped; WRITE_ROW_FLOAT */
#define CV_OUTPUT_RGB_FLOAT_CLAMP 0xc0003u  /* 3 floats in [0, 1]; WRITE_ROW_FLOAT */
#define CV_OUTPUT_RGBA_FLOAT_CLAMP 0xc0004u /* 4 floats in [0, 1]; WRITE_ROW_FLOAT_RGBA */

/* Module callbacks (CvCallBackSet / CvCallBackGet). */
#define SR_CALLBACK_ROW_OUTPUT 0xc0001u      /* SrRowWriter: rows go here, not to the driver */
#define SR_CALLBACK_PIXEL_STORE 0xc0002u     /* SrPixelStore of the current output type */
#define SR_CALLBACK_BACKGROUND_FILL 0xc0003u /* SrBackgroundFill of the current output type */

/* A row writer: image row y and the row's pixels in the output type. */
typedef CtStatus (*SrRowWriter)(CtInt32 y, void *row);
/* Stores one colour as an output pixel; answers the next pixel's address. */
typedef void *(*SrPixelStore)(const CtColour *colour, void *pixel);
/* Fills count pixels from pixel on with the background colour. */
typedef void (*SrBackgroundFill)(void *pixel, CtInt32 count);

CV_API CtStatus sr_module_query(CtNat32 code, CtData *answer);

#endif
