/* id_regapi.cpp - the image driver API as the interpreter sees it, and
 * the variables that name the file and window drivers.
 *
 * A driver variable holds the driver registered under its name when the
 * registration runs, or null. The driver list prints itself; text input
 * reads into a buffer of the length the command gives (never into the
 * command's own string) and answers the text through its string argument. */
#include "ci_rows.h"
#include "core/mm_alloc.h"

static void CvDriverGetList_wrapper(CtData *, CtData *r) {
  CtNat32 count = 0;
  const char *const *names = nullptr;
  CtStatus status = CvDriverGetList(&count, &names);
  ci_print("[ ");
  for (CtNat32 k = 0; names && k < count; k++) ci_print_format("\"%s\" ", names[k]);
  ci_print("]\n");
  CvDataSetStatus(r, status);
}

/* The longest line a script may ask the driver for. */
static const CtNat32 ID_TEXT_INPUT_MAX = 1u << 20;

static void CvDriverTextInput_wrapper(CtData *a, CtData *r) {
  CtNat32 capacity = a[2].value.n32;
  if (capacity > ID_TEXT_INPUT_MAX) capacity = ID_TEXT_INPUT_MAX;
  char *buffer = (char *)mm_alloc(capacity + 1u);
  if (!buffer) {
    CvDataSetNat32(r, 0);
    return;
  }
  buffer[0] = '\0';
  CtInt32 n = capacity ? CvDriverTextInput((CtDriver)a[0].value.ptr, buffer, (CtInt32)capacity) : 0;
  buffer[n > 0 && (CtNat32)n <= capacity ? n : 0] = '\0';
  a[1].type = CV_TYPE_STRING;
  a[1].value.str = buffer;
  ci_keep_storage(buffer); /* lives as long as the command's literals */
  CvDataSetNat32(r, n > 0 ? (CtNat32)n : 0);
}

static const CiTypedefRow id_typedefs[] = {
    {"CtDriver", "CtGenericPtr"},
    {"CtImage", "CtGenericPtr"},
    {"CtDriverConversion", "CtEnum"},
    {"CtDriverCompression", "CtEnum"},
};
static const CiConstRow id_constants[] = {
    {"CtControl", "CV_CONTROL_DRIVER_BUFFERING", 0x1a000b},
    {"CtControl", "CV_CONTROL_DRIVER_CLEAR", 0x1a000c},
    {"CtControl", "CV_CONTROL_DRIVER_FILE", 0x1a000d},
    {"CtControl", "CV_CONTROL_DRIVER_WIDTH", 0x1a0009},
    {"CtControl", "CV_CONTROL_DRIVER_HEIGHT", 0x1a000a},
    {"CtControl", "CV_CONTROL_DRIVER_XOFFSET", 0x1a000f},
    {"CtControl", "CV_CONTROL_DRIVER_YOFFSET", 0x1a0010},
    {"CtControl", "CV_CONTROL_DRIVER_COMPRESSION", 0x1a001c},
    {"CtDriverCompression", "CV_COMPRESSION_NONE", 0x0},
    {"CtDriverCompression", "CV_COMPRESSION_RLE", 0x1},
    {"CtControl", "CV_CONTROL_DRIVER_CONVERSION", 0x1a0008},
    {"CtDriverConversion", "CV_CONVERSION_NOT_SET", 0x0},
    {"CtDriverConversion", "CV_CONVERSION_DITHER_RGB", 0x1},
    {"CtDriverConversion", "CV_CONVERSION_FS_RGB", 0x2},
    {"CtDriverConversion", "CV_CONVERSION_FS_DITHER_RGB", 0x3},
    {"CtDriverConversion", "CV_CONVERSION_FS_MONOCHROME", 0x4},
    {"CtDriverConversion", "CV_CONVERSION_NEAREST_RGB", 0x6},
    {"CtDriverConversion", "CV_CONVERSION_O_DITHER_RGB", 0x7},
    {"CtControl", "CV_CONTROL_DRIVER_DITHER_AMP", 0x1a0019},
    {"CtControl", "CV_CONTROL_DRIVER_SET_AT_ORIGIN", 0x1a001d},
};
static const CiRow id_functions[] = {
    CI_FN_WRAP(CvDriverGetList, 0x1a0001, "CtStatus"),
    CI_FN(CvDriverDisplayBegin, 0x1a0002, "CtStatus", "CtDriver"),
    CI_FN(CvDriverDisplayEnd, 0x1a0003, "CtStatus", "CtDriver"),
    CI_FN(CvDriverImageBegin, 0x1a001f, "CtStatus", "CtDriver", "CtNat32", "CtNat32", "CtNat32",
          "CtNat32"),
    CI_FN(CvDriverImageEnd, 0x1a0020, "CtStatus", "CtDriver"),
    CI_FN(CvDriverColourRGBFloat, 0x1a0006, "CtStatus", "CtDriver", "CtColour"),
    CI_FN(CvDriverClear, 0x1a0007, "CtStatus", "CtDriver"),
    CI_FN(CvDriverTextOutput, 0x1a0008, "CtStatus", "CtDriver", "CtString"),
    CI_FN_WRAP(CvDriverTextInput, 0x1a0009, "CtNat32", "CtDriver", ">CtString", "CtNat32"),
    CI_FN(CvDriverSet, 0x1a000c, "CtStatus", "CtDriver"),
    CI_FN(CvDriverReset, 0x1a0014, "CtStatus", "CtDriver"),
    CI_FN(CvDriverEnable, 0x1a000f, "CtStatus", "CtDriver"),
    CI_FN(CvDriverGet, 0x1a000d, "CtDriver"),
    CI_FN(CvDriverFindFromName, 0x1a000b, "CtDriver", "CtString"),
    CI_FN(CvDriverEdgeFlag, 0x1a000e, "CtStatus", "CtDriver", "CtEdgeFlag"),
    CI_FN(CvDriverCopyImage, 0x1a0010, "CtStatus", "CtDriver", "CtImage"),
    CI_FN(CvImageRead, 0x1a0011, "CtImage", "CtString"),
    CI_FN(CvImageCreate, 0x1a0012, "CtImage"),
    CI_FN(CvImageDestroy, 0x1a0013, "CtStatus", "CtImage"),
};

/* A variable named after a driver, holding that driver or null. */
static CtStatus id_declare_driver(CtString name) {
  CtData value;
  CvDataSetGenericPtr(&value, CvDriverFindFromName(name));
  if (ci_declare_variable("CtDriver", name) == CV_STATUS_OK) ci_set_variable(name, &value);
  return CV_STATUS_OK;
}

CtStatus id_register_api(void) {
  ci_register_typedef_rows(id_typedefs, CI_COUNT(id_typedefs));
  ci_register_const_rows(id_constants, CI_COUNT(id_constants));
  CtData null_driver;
  CvDataSetGenericPtr(&null_driver, nullptr);
  if (ci_declare_variable("CtDriver", "CV_NULL_DRIVER") == CV_STATUS_OK)
    ci_set_variable("CV_NULL_DRIVER", &null_driver);
  ci_register_rows(id_functions, CI_COUNT(id_functions));
  return CV_STATUS_OK;
}

CtStatus ps_register_api(void) {
  id_declare_driver("cvdrvps");
  ci_register_const("CtControl", "CV_CONTROL_DRVPS_ENCAPSULATED", 0x290001);
  return CV_STATUS_OK;
}
CtStatus tf_register_api(void) { return id_declare_driver("cvdrvtif"); }
CtStatus tg_register_api(void) { return id_declare_driver("cvdrvtga"); }
CtStatus bm_register_api(void) { return id_declare_driver("cvdrvbmp"); }
CtStatus cvi_register_api(void) { return id_declare_driver("cvdrvcvi"); }
/* Only a start that registered the window driver's module names it. */
static const CtNat32 ID_WINDOW_MODULE = 30;
CtStatus wn_register_api(void) {
  if (CvModuleIsInitialised(ID_WINDOW_MODULE, CV_FALSE) != CV_STATUS_OK) return CV_STATUS_OK;
  return id_declare_driver("cvdrvwin");
}
