/* si_regapi.cpp - the shading API as the interpreter sees it.
 *
 * Beyond passing values: the shader list and the cube environments check
 * their arrays, two enquiries print what they find (each line formatted
 * in a 128-byte buffer, grown for a longer name), and the vertex-shading
 * material and the average colour are answered by their wrappers. */
#include "ci_rows.h"

// Binds the shading calls, shaders, materials, lights, textures and environments, to the
// interpreter. Most rows lead straight to the kernel function; the wrappers here serve the calls
// that take arrays, hand back several results or need an argument reshaped. A wrapper reads its
// arguments from a, calls the kernel and leaves a handle or status in r, and the enquiries also
// print their findings. Where an array is too short, the kernel function is not called and r gets
// a failed handle. si_register_api enters types, constants and functions in that order.
static void CvShaderListCreate_wrapper(CtData *a, CtData *r) {
  // The script's count in a[0] is tested against what the array really holds, so a count of 3 with
  // 2 shaders fails. There is no exception for an empty array, unlike the one for face edges. The
  // 2 is the array's place counted from one.
  if (!ci_check_array_count(a[1].value.array.count, a[0].value.n32, 2)) {
    ci_fail_handle(r);
    return;
  }
  CvDataSetGenericPtr(r, CvShaderListCreate(a[0].value.n32, (CtShader *)a[1].value.array.elements));
}

// The double is the only input; the material that comes back is stored as a generic pointer, the
// base type CtMaterial has in si_typedefs.
static void CvApplyVertexShading_wrapper(CtData *a, CtData *r) {
  CvDataSetGenericPtr(r, CvApplyVertexShading(a[0].value.f64));
}

// The colour is written straight into the storage of the second argument, which its row marks as
// output with >CtColour, while r receives only the status. The address of a[1].value must
// therefore be passed, not a copy, or the script would never see the colour.
static void CvMaterialGetAverageColour_wrapper(CtData *a, CtData *r) {
  CvDataSetStatus(
      r, CvMaterialGetAverageColour((CtMaterial)a[0].value.ptr, (CtColour *)(void *)&a[1].value));
}

// The shader's class, name and argument names are printed, and the script's result is the status
// alone.
static void CvShaderEnquire_wrapper(CtData *a, CtData *r) {
  CtShaderClass cls = 0;
  CtString name = nullptr;
  CtNat32 count = 0;
  CtString *names = nullptr;
  // The four outputs start as zero or null, so whatever the call leaves unset is still defined
  // when it is read below.
  CtStatus status = CvShaderEnquire((CtShader)a[0].value.ptr, &cls, &name, &count, &names);
  if (status == CV_STATUS_OK) {
    // The class appears in decimal: CV_SHADER_CLASS_COLOUR, 0x50001, prints as 327681. A null name
    // prints as an empty pair of quotes, because %s must not be given a null pointer.
    ci_print_format("%d \"%s\"\n", (int)cls, name ? name : "");
    // Testing names as well as k keeps a null list from being indexed even if count is not zero.
    for (CtNat32 k = 0; names && k < count; k++)
      ci_print_format("\"%s\"\n", names[k] ? names[k] : "");
  }
  CvDataSetStatus(r, status);
}

// Works like the shader enquiry but for a whole class: first a line with the count, then one
// quoted name per line, so two prototypes give three lines. On failure nothing is printed and only
// the status tells.
static void CvShaderGetPrototypes_wrapper(CtData *a, CtData *r) {
  CtNat32 count = 0;
  CtString *names = nullptr;
  CtStatus status = CvShaderGetPrototypes(a[0].value.n32, &count, &names);
  if (status == CV_STATUS_OK) {
    ci_print_format("%d\n", (int)count);
    for (CtNat32 k = 0; names && k < count; k++)
      ci_print_format("\"%s\"\n", names[k] ? names[k] : "");
  }
  CvDataSetStatus(r, status);
}

/* A cube has six faces: the image array must hold six. */
static bool si_check_faces(const CtData &faces) {
  // The 1 is the place of the image array, so this helper suits only wrappers that take the images
  // as their first argument, as both cube wrappers do.
  return ci_check_array_count(faces.value.array.count, 6, 1);
}
// The kernel call receives no count, only the array's address, so the check beforehand is what
// ensures six images are there to read.
static void CvEnvironmentCreateCube_wrapper(CtData *a, CtData *r) {
  if (!si_check_faces(a[0])) {
    ci_fail_handle(r);
    return;
  }
  CvDataSetGenericPtr(r, CvEnvironmentCreateCube((CtImage *)a[0].value.array.elements));
}
static void CvEnvironmentCreateFixedCube_wrapper(CtData *a, CtData *r) {
  if (!si_check_faces(a[0])) {
    ci_fail_handle(r);
    return;
  }
  // The kernel wants a pointer to a CtPoint, while the argument is held inside a general value.
  // Copying the bytes into a real CtPoint avoids reading the value through a pointer of another
  // type. This local copy exists only until the wrapper returns.
  CtPoint centre;
  memcpy(&centre, &a[1].value, sizeof centre);
  CvDataSetGenericPtr(r, CvEnvironmentCreateFixedCube((CtImage *)a[0].value.array.elements, &centre,
                                                      a[2].value.f64));
}

// CtShaderClass is the one enum here; the other names are handles.
static const CiTypedefRow si_typedefs[] = {
    {"CtShader", "CtGenericPtr"},        {"CtMaterial", "CtGenericPtr"},
    {"CtTexture", "CtGenericPtr"},       {"CtEnvironment", "CtGenericPtr"},
    {"CtShaderClass", "CtEnum"},         {"CtSref", "CtGenericPtr"},
    {"CtShaderGlobals", "CtGenericPtr"}, {"CtBump", "CtGenericPtr"},
};
// Do not carry a control's number over to the shader class of like name. Colour and reflectance
// agree, but transparency is 0x50004 as a control and 0x50003 as a class, and displacement is the
// reverse. The fall-off names belong to plain CtEnum, with values 1 to 5.
static const CiConstRow si_constants[] = {
    {"CtControl", "CV_CONTROL_DEFAULT_COLOUR", 0x50001},
    {"CtControl", "CV_CONTROL_DEFAULT_REFLECTANCE", 0x50002},
    {"CtControl", "CV_CONTROL_DEFAULT_DISPLACEMENT", 0x50003},
    {"CtControl", "CV_CONTROL_DEFAULT_TRANSPARENCY", 0x50004},
    {"CtControl", "CV_CONTROL_TRANSPARENT_SHADOW", 0x50007},
    {"CtShaderClass", "CV_SHADER_CLASS_COLOUR", 0x50001},
    {"CtShaderClass", "CV_SHADER_CLASS_REFLECTANCE", 0x50002},
    {"CtShaderClass", "CV_SHADER_CLASS_REFLECTANCE_USE", 0x50009},
    {"CtShaderClass", "CV_SHADER_CLASS_TRANSPARENCY", 0x50003},
    {"CtShaderClass", "CV_SHADER_CLASS_DISPLACEMENT", 0x50004},
    {"CtShaderClass", "CV_SHADER_CLASS_TEXTURE_SPACE", 0x50005},
    {"CtShaderClass", "CV_SHADER_CLASS_FOREGROUND", 0x50006},
    {"CtShaderClass", "CV_SHADER_CLASS_BACKGROUND", 0x50007},
    {"CtShaderClass", "CV_SHADER_CLASS_LIGHT", 0x50008},
    {"CtProp", "CV_PROP_PRIM_MATERIAL", 0x10f},
    {"CtProp", "CV_PROP_PRIM_TEXSPACE", 0x110},
    {"CtEnum", "CV_FALL_OFF_CONSTANT", 0x1},
    {"CtEnum", "CV_FALL_OFF_INVERSE", 0x2},
    {"CtEnum", "CV_FALL_OFF_ISL", 0x3},
    {"CtEnum", "CV_FALL_OFF_INVERSE_NO_CLAMP", 0x4},
    {"CtEnum", "CV_FALL_OFF_ISL_NO_CLAMP", 0x5},
};
// Ids do not follow row order: the two cube creators are neighbours, yet have 0x50027 and 0x50068.
// Compare a new id with the whole table, in which none is repeated so far.
static const CiRow si_functions[] = {
    CI_FN(CvShaderReferenceCreate, 0x50021, "CtSref", "CtShader"),
    CI_FN(CvShaderReferenceDestroy, 0x50022, "CtStatus", "CtSref", "CtBoolean"),
    CI_FN(CvShaderCreate, 0x50001, "CtShader", "CtShaderClass", "CtString"),
    CI_FN(CvShaderDestroy, 0x50002, "CtStatus", "CtShader"),
    CI_FN(CvShaderCopy, 0x50003, "CtShader", "CtShader"),
    CI_FN(CvShaderReset, 0x5001d, "CtStatus", "CtShader"),
    CI_FN(CvShaderSetArg, 0x50004, "CtStatus", "CtShader", "CtString", "CtData*"),
    CI_FN(CvShaderGetArg, 0x50005, "CtStatus", "CtShader", "CtString", ">CtData*"),
    CI_FN(CvShaderSetColour, 0x50023, "CtStatus", "CtShader", "CtColour"),
    CI_FN(CvMaterialCreate, 0x50006, "CtMaterial"),
    CI_FN(CvMaterialCopy, 0x5001c, "CtMaterial", "CtMaterial"),
    CI_FN(CvMaterialDestroy, 0x50007, "CtStatus", "CtMaterial"),
    CI_FN(CvMaterialReset, 0x5000a, "CtStatus", "CtMaterial"),
    CI_FN(CvMaterialSetShader, 0x50008, "CtStatus", "CtMaterial", "CtShader"),
    CI_FN(CvMaterialGetShader, 0x50009, "CtShader", "CtMaterial", "CtShaderClass"),
    CI_FN_TAGGED(CvMaterialSetShaderByPrototype, 0x50024, "CtShader", CV_TYPE_STATUS, "CtMaterial",
                 "CtShaderClass", "CtString"),
    CI_FN(CvMaterialSetColour, 0x50025, "CtStatus", "CtMaterial", "CtColour"),
    CI_FN_WRAP(CvShaderListCreate, 0x5000b, "CtSref", "CtNat32", "CtShader[]"),
    CI_FN(CvLightListSet, 0x5000d, "CtStatus", "CtSref"),
    CI_FN(CvLightCreateShadow, 0x5001f, "CtStatus", "CtShader"),
    CI_FN(CvLightDestroyShadow, 0x50020, "CtStatus", "CtShader"),
    CI_FN(CvLightListGet, 0x5000e, "CtSref"),
    CI_FN(CvBackgroundSet, 0x50018, "CtStatus", "CtShader"),
    CI_FN(CvBackgroundGet, 0x50019, "CtShader"),
    CI_FN(CvForegroundSet, 0x5001a, "CtStatus", "CtShader"),
    CI_FN(CvForegroundGet, 0x5001b, "CtShader"),
    CI_FN(CvPrimitiveSetMaterial, 0x5000f, "CtStatus", "CtPrim", "CtMaterial"),
    CI_FN(CvPrimitiveGetMaterial, 0x50010, "CtMaterial", "CtPrim"),
    CI_FN(CvPrimitiveSetTextureSpace, 0x50011, "CtStatus", "CtPrim", "CtShader"),
    CI_FN(CvPrimitiveGetTextureSpace, 0x50012, "CtShader", "CtPrim"),
    CI_FN_NOFN(CvApplyVertexShading, 0x50013, "CtMaterial", "CtDouble"),
    /* Registered with its wrapper in the function's place. */
    {"CvMaterialGetAverageColour",
     "CtStatus",
     (CtFunction)CvMaterialGetAverageColour_wrapper,
     CvMaterialGetAverageColour_wrapper,
     0x50014,
     {"CtMaterial", ">CtColour"}},
    CI_FN(CvShaderAddGlobal, 0x50015, "CtStatus", "CtDataType", "CtString"),
    CI_FN(CvShaderFindGlobalOffset, 0x50016, "CtNat32", "CtString"),
    CI_FN(CvShaderFindGlobalAddress, 0x50017, "CtGenericPtr", "CtString"),
    CI_FN_WRAP(CvShaderEnquire, 0x5001e, "CtGenericPtr", "CtShader"),
    CI_FN_WRAP(CvShaderGetPrototypes, 0x5002c, "CtGenericPtr", "CtShaderClass"),
    CI_FN(CvEnvironmentRenderCube, 0x50026, "CtEnvironment", "CtNat32", "CtPoint"),
    CI_FN_WRAP(CvEnvironmentCreateCube, 0x50027, "CtEnvironment", "CtImage[6]"),
    CI_FN_WRAP(CvEnvironmentCreateFixedCube, 0x50068, "CtEnvironment", "CtImage[6]", "CtPoint",
               "CtDouble"),
    CI_FN(CvEnvironmentDestroy, 0x5002a, "CtStatus", "CtEnvironment"),
    CI_FN(CvEnvironmentSet, 0x50028, "CtStatus", "CtEnvironment"),
    CI_FN(CvEnvironmentGet, 0x50029, "CtEnvironment"),
    CI_FN(CvShaderGetGlobals, 0x50062, "CtShaderGlobals"),
    CI_FN(CvTextureCreate, 0x5005c, "CtTexture", "CtImage", "CtNat32"),
    CI_FN(CvTextureRead, 0x5005d, "CtTexture", "CtString", "CtNat32"),
    CI_FN(CvTextureDestroy, 0x5005e, "CtStatus", "CtTexture"),
};

// The returned status is fixed at CV_STATUS_OK and does not depend on the three registration
// calls.
CtStatus si_register_api(void) {
  ci_register_typedef_rows(si_typedefs, CI_COUNT(si_typedefs));
  ci_register_const_rows(si_constants, CI_COUNT(si_constants));
  ci_register_rows(si_functions, CI_COUNT(si_functions));
  return CV_STATUS_OK;
}
