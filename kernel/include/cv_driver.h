/* cv_driver.h: the kernel's output drivers (module "cvdriver", id 26).
 *
 * A driver is a table of function slots addressed by function code
 * (ID_FUNC_...), plus the control functions of the module that supplies it.
 * Renderers fetch the current driver's slots with CvCallBackGet(code) and
 * call them directly; applications go through the dispatchers below, which
 * put the driver on the driver call stack for the length of the call, so
 * that the framework's generic slot functions act on the driver in call.
 *
 * Function codes and driver controls share the numbers 0x1a0001 to
 * 0x1a0021 but are separate name spaces: a code names a slot, a control id
 * names a setting read or written with CvControlGet / CvControlSet.
 */
#ifndef CV_DRIVER_H
#define CV_DRIVER_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_geom.h"
#include "cv_image.h"
#include "cv_module.h"
#include "cv_status.h"
#include "cv_types.h"

/* The driver record is private to the driver module; a CtDriver is its
 * handle. */
typedef struct IdDriverRecord *CtDriver;

/* ---- Function codes (slot numbers; also callback ids of module 26) ---- */
#define ID_FUNC_DISPLAY_BEGIN        0x1a0001u
#define ID_FUNC_DISPLAY_END          0x1a0002u
#define ID_FUNC_IMAGE_BEGIN          0x1a0003u
#define ID_FUNC_IMAGE_END            0x1a0004u
#define ID_FUNC_POLYLINE_BEGIN       0x1a0005u
#define ID_FUNC_POLYLINE_END         0x1a0006u
#define ID_FUNC_CLEAR                0x1a0007u
#define ID_FUNC_FOREGROUND_INDEX     0x1a0008u
#define ID_FUNC_BACKGROUND_INDEX     0x1a0009u
#define ID_FUNC_SET_FOREGROUND       0x1a000au
#define ID_FUNC_SET_BACKGROUND       0x1a000bu
#define ID_FUNC_FOREGROUND_FLOAT     0x1a000cu
#define ID_FUNC_BACKGROUND_FLOAT     0x1a000du
#define ID_FUNC_WRITE_PIXELS         0x1a000eu
#define ID_FUNC_WRITE_ROW            0x1a000fu
#define ID_FUNC_WRITE_ROW_FLOAT      0x1a0010u
#define ID_FUNC_LINE_TO_IMAGE        0x1a0011u
#define ID_FUNC_LINE_TO_WORLD        0x1a0012u
#define ID_FUNC_LINE_TO_SCREEN       0x1a0013u
/* 0x1a0014 is no function code. */
#define ID_FUNC_COLOUR_CONVERT       0x1a0015u
#define ID_FUNC_TEXT_INPUT           0x1a0016u
#define ID_FUNC_TEXT_OUTPUT          0x1a0017u
#define ID_FUNC_READ_IMAGE           0x1a0018u
#define ID_FUNC_PROBE_IMAGE          0x1a0019u
#define ID_FUNC_CHECK_INTERRUPT      0x1a001au
#define ID_FUNC_RESERVED_1B          0x1a001bu
#define ID_FUNC_DRAW_LINE            0x1a001cu
#define ID_FUNC_DRAW_LINE_WORLD      0x1a001du
#define ID_FUNC_DRAW_LINE_SCREEN     0x1a001eu
#define ID_FUNC_EDGE_FLAG            0x1a001fu
#define ID_FUNC_SET_MODE             0x1a0020u
#define ID_FUNC_RESERVED_21          0x1a0021u
#define ID_FUNC_VIEW_DATA            0x1a0022u
#define ID_FUNC_REDRAW               0x1a0023u
#define ID_FUNC_MOUSE_STATE          0x1a0024u
#define ID_FUNC_MOUSE_WAIT           0x1a0025u
#define ID_FUNC_RESET                0x1a0026u
/* Header codes: the record's own functions, reachable through
 * id_driver_slot but not through the callback route. */
#define ID_FUNC_CONTROL_GET          0x1a0027u
#define ID_FUNC_CONTROL_SET          0x1a0028u
#define ID_FUNC_FUNCTION_ACCESS      0x1a0029u
#define ID_FUNC_MODULE_ENTRY         0x1a002au
#define ID_FUNC_DIRECT_BEGIN         0x1a002bu
#define ID_FUNC_DIRECT_END           0x1a002cu
#define ID_FUNC_DIRECT_PALETTE       0x1a002du
#define ID_FUNC_DIRECT_BUFFER        0x1a002eu
#define ID_FUNC_PRIMITIVE_BEGIN      0x1a002fu
#define ID_FUNC_PRIMITIVE_END        0x1a0030u
#define ID_FUNC_DIRECT_EXTRA         0x1a0031u
#define ID_FUNC_WRITE_ROW_FLOAT_RGBA 0x1a0032u
#define ID_FUNC_LINE_WIDTH           0x1a0033u
#define ID_FUNC_DASH_PATTERN         0x1a0034u

/* Names under which the renderers and the view module know some codes. */
#define ID_FUNC_STRIP_BEGIN          ID_FUNC_POLYLINE_BEGIN
#define ID_FUNC_STRIP_END            ID_FUNC_POLYLINE_END
#define ID_FUNC_WRITE_ROW_RGBA       ID_FUNC_WRITE_ROW_FLOAT_RGBA
#define ID_FUNC_PRIMITIVE            ID_FUNC_PRIMITIVE_BEGIN
#define ID_FUNC_EDGE                 ID_FUNC_PRIMITIVE_END

#define ID_FUNC_FIRST                0x1a0001u
#define ID_FUNC_LAST                 0x1a0034u

/* ---- Driver controls (ids of module 26) ---- */
#define CV_CONTROL_DRIVER_NAME            0x1a0001u
#define CV_CONTROL_DRIVER_DESCRIPTION     0x1a0002u
#define CV_CONTROL_DRIVER_FILE_SUFFIX     0x1a0003u
#define CV_CONTROL_DRIVER_TITLE           0x1a0004u
#define CV_CONTROL_DRIVER_NBUFFERS        0x1a0005u
#define CV_CONTROL_DRIVER_BUFFER          0x1a0006u
#define CV_CONTROL_DRIVER_GAMMA           0x1a0007u
#define CV_CONTROL_DRIVER_CONVERSION      0x1a0008u
#define CV_CONTROL_DRIVER_WIDTH           0x1a0009u
#define CV_CONTROL_DRIVER_HEIGHT          0x1a000au
#define CV_CONTROL_DRIVER_BUFFERING       0x1a000bu
#define CV_CONTROL_DRIVER_CLEAR           0x1a000cu
#define CV_CONTROL_DRIVER_FILE            0x1a000du
#define CV_CONTROL_DRIVER_IMAGE           0x1a000eu
#define CV_CONTROL_DRIVER_XOFFSET         0x1a000fu
#define CV_CONTROL_DRIVER_YOFFSET         0x1a0010u
#define CV_CONTROL_DRIVER_MODE            0x1a0011u
#define CV_CONTROL_DRIVER_WINDOW          0x1a0012u
#define CV_CONTROL_DRIVER_COLOUR_MAP      0x1a0013u
#define CV_CONTROL_DRIVER_RGB_BASE        0x1a0014u
#define CV_CONTROL_DRIVER_RGB_SIZE        0x1a0015u
#define CV_CONTROL_DRIVER_RGB_R_MULT      0x1a0016u
#define CV_CONTROL_DRIVER_RGB_G_MULT      0x1a0017u
#define CV_CONTROL_DRIVER_RGB_B_MULT      0x1a0018u
#define CV_CONTROL_DRIVER_DITHER_AMP      0x1a0019u
#define CV_CONTROL_DRIVER_MAKE_CHILD      0x1a001au
#define CV_CONTROL_DRIVER_GREYSCALE_MIN   0x1a001bu
#define CV_CONTROL_DRIVER_COMPRESSION     0x1a001cu
#define CV_CONTROL_DRIVER_SET_AT_ORIGIN   0x1a001du
#define CV_CONTROL_DRIVER_PALETTE_CELLS   0x1a001eu
#define CV_CONTROL_DRIVER_CAPABILITY      0x1a001fu
#define CV_CONTROL_DRIVER_LOGICAL_UNITS   0x1a0020u

/* Driver mode (CV_CONTROL_DRIVER_MODE, a bit field): any bit set turns the
 * automatic selection of newly registered drivers off. */
#define CV_DRIVER_MODE_AUTOMATIC 0u

/* EDGE_FLAG is told CtEdgeFlag bits (cv_geom.h). */

/* VIEW_DATA descriptor: kind of path and kind of points. */
#define CV_VIEW_DATA_POLYGON        0x200u
#define CV_VIEW_DATA_OUTLINE        0x400u
#define CV_VIEW_DATA_IMAGE_POINTS   0x2u
#define CV_VIEW_DATA_SCREEN_POINTS  0x4u

/* The point record handed to VIEW_DATA: with CV_VIEW_DATA_IMAGE_POINTS the
 * first member is an array of pointers to image points (two 32-bit
 * integers each); with CV_VIEW_DATA_SCREEN_POINTS the second member is an
 * array of pointers to homogeneous screen points. */
typedef struct CtViewData {
    const CtInt32 *const *image_points;
    const CtHPoint *const *screen_points;
} CtViewData;

/* ---- Slot signatures. Cast the CtFunction of a slot to its type. ---- */
typedef CtStatus (*CtDriverVoidFunc)(void);                 /* DISPLAY_*, IMAGE_END, CLEAR, REDRAW, RESET, DIRECT_BEGIN/END, CHECK_INTERRUPT, POLYLINE_END */
typedef CtStatus (*CtDriverStripBeginFunc)(CtInt32);        /* POLYLINE_BEGIN (0 in every call) */
typedef CtStatus (*CtDriverImageBeginFunc)(CtInt32 x0, CtInt32 x1, CtInt32 y0, CtInt32 y1);
typedef CtStatus (*CtDriverIndexFunc)(CtNat32 index);       /* FOREGROUND_INDEX, BACKGROUND_INDEX */
typedef CtStatus (*CtDriverColourFunc)(const CtNat8 *rgb);  /* SET_FOREGROUND, SET_BACKGROUND */
typedef CtStatus (*CtDriverColourFloatFunc)(const float *rgb);
typedef CtStatus (*CtDriverPixelsFunc)(CtInt32 y, const CtNat32 *pixels);
typedef CtStatus (*CtDriverRowFunc)(CtInt32 y, const CtNat8 *rgb);
typedef CtStatus (*CtDriverRowFloatFunc)(CtInt32 y, const float *pixels); /* WRITE_ROW_FLOAT (RGB), WRITE_ROW_FLOAT_RGBA (RGBA) */
typedef CtStatus (*CtDriverLineToImageFunc)(const CtInt32 *point);
typedef CtStatus (*CtDriverLineToWorldFunc)(const CtPoint *point);
typedef CtStatus (*CtDriverLineToScreenFunc)(const CtHPoint *point);
typedef CtStatus (*CtDriverColourConvertFunc)(CtNat8 *colour);
typedef CtInt32  (*CtDriverTextInputFunc)(char *buffer, CtInt32 capacity);
typedef CtStatus (*CtDriverTextOutputFunc)(const char *text);
typedef CtStatus (*CtDriverImageFunc)(CtImage image);        /* READ_IMAGE, PROBE_IMAGE */
typedef CtStatus (*CtDriverPointerFunc)(void *pointer);      /* RESERVED_1B, DIRECT_EXTRA */
typedef CtStatus (*CtDriverDrawLineFunc)(const CtInt32 *start, const CtInt32 *end);
typedef CtStatus (*CtDriverDrawLineWorldFunc)(const CtPoint *start, const CtPoint *end);
typedef CtStatus (*CtDriverDrawLineScreenFunc)(const CtHPoint *start, const CtHPoint *end);
typedef CtStatus (*CtDriverEdgeFlagFunc)(CtEdgeFlag flags);
typedef CtStatus (*CtDriverSetModeFunc)(CtInt32 mode);
typedef CtStatus (*CtDriverReserved21Func)(void *pointer, CtInt32 count, void *array);
typedef CtStatus (*CtDriverViewDataFunc)(CtNat32 descriptor, CtInt32 count, const CtViewData *points);
typedef CtStatus (*CtDriverMouseStateFunc)(CtNat32 *buttons, CtInt32 *x, CtInt32 *y);
typedef CtStatus (*CtDriverMouseWaitFunc)(CtNat32 *buttons, CtInt32 *x, CtInt32 *y, CtNat32 *changed);
typedef CtStatus (*CtDriverPaletteFunc)(const CtNat8 *colours, CtInt32 *indices, CtInt32 count);
typedef void    *(*CtDriverBufferFunc)(void *description);  /* DIRECT_BUFFER */
typedef CtStatus (*CtDriverPrimitiveBeginFunc)(void *primitive);
typedef CtStatus (*CtDriverPrimitiveEndFunc)(void *primitive, void *pointer);
typedef CtStatus (*CtDriverLineWidthFunc)(float width);
typedef CtStatus (*CtDriverDashPatternFunc)(const float *lengths, CtInt32 count);

/* A driver's control functions and slot-access function, as its module
 * entry answers them (queries 1, 2 and 12). */
typedef CtStatus (*CtDriverControlFunc)(CtNat32 control, CtData *value);
typedef CtStatus (*CtDriverSlotAccessFunc)(CtInt32 set, CtNat32 code, CtFunction *function);

/* Module entry of "cvdriver". */
CV_API CtStatus id_module_query(CtNat32 query, CtData *answer);
/* Entry of the console driver "cvdrvcon": text output to standard output,
 * text input from standard input, the interrupt check on SIGINT. */
CV_API CtStatus cn_driver_query(CtNat32 query, CtData *answer);
/* Entry of the window display driver "cvdrvwin" (module 30): renders,
 * lines and polygons in a window, the text console, direct output. */
CV_API CtStatus wn_module_query(CtNat32 query, CtData *answer);
/* Makes a driver from a driver entry and links it into the registry (see
 * CV_CONTROL_DRIVER_MODE for whether it becomes current); null on failure. */
CV_API CtDriver CvDriverRegister(CtEntryQuery entry);

/* ---- Registry and selection ---- */
CV_API CtStatus  CvDriverSet(CtDriver driver);
CV_API CtStatus  CvDriverEnable(CtDriver driver);
CV_API CtDriver  CvDriverGet(void);
CV_API CtDriver  CvDriverFindFromName(const char *name);
/* The registered drivers' names, newest first. *names is an array the
 * driver module owns and reuses: the next call overwrites it, and the
 * names stay valid while their drivers are registered. Never free it. A
 * null out pointer: CV_STATUS_BAD_ARGUMENT. */
CV_API CtStatus  CvDriverGetList(CtNat32 *count, const char *const **names);
CV_API CtStatus  CvDriverCopyImage(CtDriver driver, CtImage image);

/* ---- Dispatchers: the driver (null = the current one) and the slot's
 * own arguments; each answers the slot's result, or 34 when the driver
 * cannot be put on the call stack. ---- */
CV_API CtStatus CvDriverDisplayBegin(CtDriver driver);
CV_API CtStatus CvDriverDisplayEnd(CtDriver driver);
CV_API CtStatus CvDriverImageBegin(CtDriver driver, CtInt32 x0, CtInt32 x1, CtInt32 y0, CtInt32 y1);
CV_API CtStatus CvDriverImageEnd(CtDriver driver);
CV_API CtStatus CvDriverColourRGBFloat(CtDriver driver, const float *rgb);
CV_API CtStatus CvDriverClear(CtDriver driver);
CV_API CtStatus CvDriverTextOutput(CtDriver driver, const char *text);
CV_API CtInt32  CvDriverTextInput(CtDriver driver, char *buffer, CtInt32 capacity);
CV_API CtStatus CvDriverEdgeFlag(CtDriver driver, CtEdgeFlag flags);
CV_API CtStatus CvDriverReset(CtDriver driver);
CV_API CtStatus CvDriverWriteRow(CtDriver driver, CtInt32 y, const CtNat8 *rgb);
CV_API CtStatus CvDriverWriteRowFloat(CtDriver driver, CtInt32 y, const float *rgb);
CV_API CtStatus CvDriverWriteRowFloatRGBA(CtDriver driver, CtInt32 y, const float *rgba);
CV_API CtStatus CvDriverWritePixels(CtDriver driver, CtInt32 y, const CtNat32 *pixels);
CV_API CtStatus CvDriverSetForeground(CtDriver driver, const CtNat8 *rgb);
CV_API CtStatus CvDriverSetBackground(CtDriver driver, const CtNat8 *rgb);
CV_API CtStatus CvDriverBackgroundFloat(CtDriver driver, const float *rgb);
CV_API CtStatus CvDriverDrawLine(CtDriver driver, const CtInt32 *start, const CtInt32 *end);
CV_API CtStatus CvDriverDrawLineWorld(CtDriver driver, const CtPoint *start, const CtPoint *end);
CV_API CtStatus CvDriverDrawLineScreen(CtDriver driver, const CtHPoint *start, const CtHPoint *end);
CV_API CtStatus CvDriverPolylineBegin(CtDriver driver);
CV_API CtStatus CvDriverPolylineEnd(CtDriver driver);
CV_API CtStatus CvDriverLineToImage(CtDriver driver, const CtInt32 *point);
CV_API CtStatus CvDriverLineToWorld(CtDriver driver, const CtPoint *point);
CV_API CtStatus CvDriverLineToScreen(CtDriver driver, const CtHPoint *point);
CV_API CtStatus CvDriverSetMode(CtDriver driver, CtInt32 mode);
CV_API CtStatus CvDriverColourConvert(CtDriver driver, CtNat8 *colour);
CV_API CtStatus CvDriverReadImage(CtDriver driver, CtImage image);
CV_API CtStatus CvDriverProbeImage(CtDriver driver, CtImage image);
CV_API CtStatus CvDriverRedraw(CtDriver driver);
CV_API CtStatus CvDriverMouseState(CtDriver driver, CtNat32 *buttons, CtInt32 *x, CtInt32 *y);
CV_API CtStatus CvDriverMouseWait(CtDriver driver, CtNat32 *buttons, CtInt32 *x, CtInt32 *y, CtNat32 *changed);
CV_API CtStatus CvDriverPrimitiveBegin(CtDriver driver, void *primitive);
CV_API CtStatus CvDriverPrimitiveEnd(CtDriver driver, void *primitive, void *pointer);
CV_API CtStatus CvDriverLineWidth(CtDriver driver, float width);
CV_API CtStatus CvDriverForegroundIndex(CtDriver driver, CtNat32 index);
CV_API CtStatus CvDriverBackgroundIndex(CtDriver driver, CtNat32 index);
CV_API CtStatus CvDriverReserved1B(CtDriver driver, void *pointer);
CV_API CtStatus CvDriverReserved21(CtDriver driver, void *pointer, CtInt32 count, void *array);

#endif /* CV_DRIVER_H */
