/* ss_regapi.cpp - the system services' API as the interpreter sees it:
 * type names, the standard streams, constants, and one wrapper per
 * function.
 *
 * A wrapper reads its arguments from the CtData array by the registered
 * types (scalars in the first value word, pointers in the pointer slot,
 * arrays as count and element pointer) and stores the result tagged by
 * the result type. The data accessors have no function of their own:
 * their wrappers do the work. */
#include <string.h>

#include <initializer_list>

#include "ci_interp.h"
#include "ci_rows.h"
#include "core/ss_diagn.h"
#include "core/ss_handle.h"

// These read a slot of the value union without looking at its tag. Each wrapper relies on the
// registered argument types to say which slot was filled, so a changed type string needs the
// matching macro here. They expect the argument array to be called a.
#define ARG_PTR(k) (a[k].value.ptr)
#define ARG_N32(k) (a[k].value.n32)
#define ARG_I32(k) (a[k].value.i32)
#define ARG_DATA(k) ((CtData *)a[k].value.ptr)
// A matrix arrives as an array value. Just the element pointer is handed on; the count beside it
// is not looked at.
#define ARG_ELEMENTS(k) ((CtDouble *)a[k].value.array.elements)

/* Wrappers of functions that call the kernel. */
static void CvModuleIsInitialised_wrapper(CtData *a, CtData *r) {
  CvDataSetStatus(r, CvModuleIsInitialised(ARG_N32(0), ARG_I32(1)));
}
static void CvModuleGetVersion_wrapper(CtData *a, CtData *r) {
  // CtVersion is registered below as another name for CtNat32, so the result carries the plain
  // 32-bit tag.
  CvDataSetNat32(r, CvModuleGetVersion(ARG_N32(0)));
}
static void CvModuleVersionDiagnostic_wrapper(CtData *a, CtData *r) {
  CvDataSetStatus(r, CvModuleVersionDiagnostic(ARG_N32(0)));
}
static void CvVersionString_wrapper(CtData *a, CtData *r) {
  CvDataSetString(r, CvVersionString(ARG_N32(0)));
}
/* The callback comes as a CtData holding the function: data holding
 * anything else is refused (653), and so is a function not handed out
 * from that slot (484); no callback is set then. */
static void CvCallBackSet_wrapper(CtData *a, CtData *r) {
  CtData *value = ARG_DATA(1);
  // The type is checked before value.fn is read, since the union would give back any other content
  // as a function address.
  if (value && !ci_data_holds(value, CV_TYPE_FUNCTION, "CvCallBackSet")) return ci_fail_status(r);
  // A null data pointer gives a null function, which passes through the same slot check and is
  // then set like any other.
  CtFunction fn = value ? value->value.fn : nullptr;
  // The slot check runs before CvCallBackSet, so a refused function leaves the installed callback
  // as it was, and its status becomes the answer of the call.
  if (CtStatus s = ss_callback_check(ARG_N32(0), fn)) return CvDataSetStatus(r, s);
  CvDataSetStatus(r, CvCallBackSet(ARG_N32(0), fn));
}
static void CvCallBackGet_wrapper(CtData *a, CtData *r) {
  // The function goes back tagged as CV_TYPE_FUNCTION data, the one type CvCallBackSet_wrapper
  // takes, so a callback can be read, replaced and later put back.
  CvDataSetFunc(r, CvCallBackGet(ARG_N32(0)));
}
static void CvControlSet_wrapper(CtData *a, CtData *r) {
  CvDataSetStatus(r, CvControlSet(ARG_N32(0), ARG_DATA(1)));
}
static void CvControlGet_wrapper(CtData *a, CtData *r) {
  CvDataSetStatus(r, CvControlGet(ARG_N32(0), ARG_DATA(1)));
}
/* A drawing (a render, the geometry output) that answers a failure fails
 * the run of the file or statement that asked it, whatever it was told. */
static void CvExecute_wrapper(CtData *a, CtData *r) {
  const CtStatus status = CvExecute(ARG_N32(0));
  CvDataSetStatus(r, status);
  // The status is stored first, so the caller sees it even when the run is then failed. Status is
  // tested as a bit, not for equality. A failing execute that draws nothing just returns its
  // status, and the run goes on.
  if (ss_execute_draws(ARG_N32(0)) && (status & CV_STATUS_FAILED)) ci_fail_run();
}
static void CvFileOpen_wrapper(CtData *a, CtData *r) {
  CvDataSetGenericPtr(r, CvFileOpen(a[0].value.str, ARG_N32(1)));
}
static void CvFileClose_wrapper(CtData *a, CtData *r) {
  // The stream comes from a pointer slot, either from CvFileOpen or from one of the stream
  // variables declared at registration, and is cast back without a check.
  CvDataSetStatus(r, CvFileClose((FILE *)ARG_PTR(0)));
}
static void CvFileFlush_wrapper(CtData *a, CtData *r) {
  CvDataSetStatus(r, CvFileFlush((FILE *)ARG_PTR(0)));
}
static void CvFreeListCreate_wrapper(CtData *a, CtData *r) {
  // Free lists travel through the interpreter as untyped pointers. The wrappers below cast them
  // back, so the handle has to be one that CvFreeListCreate returned.
  CvDataSetGenericPtr(r, CvFreeListCreate(ARG_N32(0), ARG_N32(1)));
}
static void CvFreeListDestroy_wrapper(CtData *a, CtData *r) {
  CvDataSetStatus(r, CvFreeListDestroy((CtFreeList)ARG_PTR(0)));
}
static void CvFreeListPurge_wrapper(CtData *a, CtData *r) {
  CvDataSetStatus(r, CvFreeListPurge((CtFreeList)ARG_PTR(0)));
}
static void CvFreeListAllocate_wrapper(CtData *a, CtData *r) {
  CvDataSetGenericPtr(r, CvFreeListAllocate((CtFreeList)ARG_PTR(0)));
}
static void CvFreeListDeallocate_wrapper(CtData *a, CtData *r) {
  CvDataSetStatus(r, CvFreeListDeallocate((CtFreeList)ARG_PTR(0), ARG_PTR(1)));
}
static void CvMemoryDiagnostic_wrapper(CtData *a, CtData *r) {
  CvDataSetStatus(r, CvMemoryDiagnostic(ARG_N32(0)));
}
static void CvDataCreate_wrapper(CtData *, CtData *r) { CvDataSetDataPtr(r, CvDataCreate()); }
static void CvDataNew_wrapper(CtData *, CtData *r) {
  // The warning is printed on each call; the data is then created just as CvDataCreate does it, so
  // older input keeps working.
  CvDriverTextOutput(nullptr, "WARNING: CvDataNew is obsolete. Please use CvDataCreate\n");
  CvDataSetDataPtr(r, CvDataCreate());
}
static void CvDataDestroy_wrapper(CtData *a, CtData *r) {
  CvDataDestroy(ARG_DATA(0));
  CvDataSetStatus(r, CV_STATUS_OK);
}
static void CvGenericReferenceCreate_wrapper(CtData *a, CtData *r) {
  CvDataSetGenericPtr(r, CvGenericReferenceCreate(ARG_PTR(0)));
}
static void CvGenericReferenceAppend_wrapper(CtData *a, CtData *r) {
  CvDataSetGenericPtr(r, CvGenericReferenceAppend((CtGref)ARG_PTR(0), (CtGref)ARG_PTR(1)));
}
static void CvGenericReferenceDebug_wrapper(CtData *a, CtData *r) {
  CvDataSetStatus(r, CvGenericReferenceDebug((CtGref)ARG_PTR(0)));
}
static void CvIntPower_wrapper(CtData *a, CtData *r) {
  // The base is read from the double slot and the exponent from the 32-bit one, as the row
  // registers them.
  CvDataSetDouble(r, CvIntPower(a[0].value.f64, ARG_N32(1)));
}
static void CvSqrtFast_wrapper(CtData *a, CtData *r) {
  CvDataSetDouble(r, CvSqrtFast(a[0].value.f64));
}
static void CvMatrixSetZero_wrapper(CtData *a, CtData *r) {
  CvDataSetStatus(r, CvMatrixSetZero(ARG_ELEMENTS(0)));
}
static void CvMatrixSetIdentity_wrapper(CtData *a, CtData *r) {
  CvDataSetStatus(r, CvMatrixSetIdentity(ARG_ELEMENTS(0)));
}
static void CvMatrixAssign_wrapper(CtData *a, CtData *r) {
  CvDataSetStatus(r, CvMatrixAssign(ARG_ELEMENTS(0), ARG_ELEMENTS(1)));
}
static void CvMatrixMultiply_wrapper(CtData *a, CtData *r) {
  // The three matrices are passed on in the order they were registered, with no test for null or
  // for two of them being the same.
  CvDataSetStatus(r, CvMatrixMultiply(ARG_ELEMENTS(0), ARG_ELEMENTS(1), ARG_ELEMENTS(2)));
}
static void CvMatrixDeterminant_wrapper(CtData *a, CtData *r) {
  CvDataSetDouble(r, CvMatrixDeterminant(ARG_ELEMENTS(0)));
}
static void CvMatrixInverse_wrapper(CtData *a, CtData *r) {
  // The middle argument is a double held by value between two matrices, so it comes from f64 and
  // not from an element pointer.
  CvDataSetStatus(r, CvMatrixInverse(ARG_ELEMENTS(0), a[1].value.f64, ARG_ELEMENTS(2)));
}
static void CvSystemPurge_wrapper(CtData *, CtData *r) { CvDataSetStatus(r, CvSystemPurge()); }
static void CvClock_wrapper(CtData *, CtData *r) { CvDataSetFloat(r, CvClock()); }

/* Wrappers that do the work themselves. */
static void CvDataGetType_wrapper(CtData *a, CtData *r) {
  // Null data answers 0, the same number scripts know as CV_TYPE_NULL, so the caller cannot tell
  // it from data that holds nothing.
  CvDataSetEnum(r, ARG_DATA(0) ? (CtEnum)ARG_DATA(0)->type : 0);
}
static void CvDataSetNull_wrapper(CtData *a, CtData *) {
  // Null data is passed over. The function is registered as CtVoid, so the wrapper leaves the
  // result slot alone.
  if (ARG_DATA(0)) CvDataSetNull(ARG_DATA(0));
}
static void CvGenericReferenceSetItem_wrapper(CtData *a, CtData *) {
  if (ARG_PTR(0)) CvGenericReferenceSetItem((CtGref)ARG_PTR(0), ARG_PTR(1));
}
static void CvGenericReferenceGetItem_wrapper(CtData *a, CtData *r) {
  // A null node answers a null item instead of being followed, which looks the same to the caller
  // as a node whose item is null.
  CvDataSetGenericPtr(r, ARG_PTR(0) ? CvGenericReferenceGetItem((CtGref)ARG_PTR(0)) : nullptr);
}
/* A node's next is never null: a ring of one points at itself, and every
 * call that walks a ring follows next without a test. */
static void CvGenericReferenceSetNext_wrapper(CtData *a, CtData *) {
  CtGref node = (CtGref)ARG_PTR(0), next = (CtGref)ARG_PTR(1);
  // A null next closes the node on itself. Passing null is thus the way to cut a node down to a
  // ring of one; a null node is ignored.
  if (node) CvGenericReferenceSetNext(node, next ? next : node);
}
static void CvGenericReferenceGetNext_wrapper(CtData *a, CtData *r) {
  CvDataSetGenericPtr(r, ARG_PTR(0) ? CvGenericReferenceGetNext((CtGref)ARG_PTR(0)) : nullptr);
}

/* The data setters and getters, by how the value is held. A getter
 * answers only the value of the type the data holds: for any other it
 * posts 653 with the two types, stores nothing and the call counts as not
 * made (ci_data_holds). */
static CtString data_getter_name(CtDataType tag);

static bool data_holds(const CtData *d, CtDataType tag) {
  // Null data counts as not holding the type, but no diagnostic is posted for it: the getter just
  // leaves its result untouched.
  if (!d) return false;
  char getter[64];
  // The full function name is put together for the diagnostic, so CV_TYPE_FLOAT is reported under
  // CvDataGetFloat. This runs on every get, not just on a refused one.
  snprintf(getter, sizeof getter, "CvDataGet%s", data_getter_name(tag));
  return ci_data_holds(d, tag, getter);
}

template <CtDataType Tag>
static void data_set_wrapper(CtData *a, CtData *) {
  CtData *d = ARG_DATA(0);
  if (!d) return;
  d->type = Tag;
  // The whole value union is copied, which lets one template serve scalars and records alike. For
  // strings and pointers that copies the address, so what it points at has to outlive the data.
  d->value = a[1].value;
}
template <CtDataType Tag>
static void data_get_wrapper(CtData *a, CtData *r) {
  const CtData *d = ARG_DATA(0);
  // The check comes before r is touched, so a refused get leaves the result slot as the
  // interpreter prepared it.
  if (!data_holds(d, Tag)) return;
  r->type = Tag;
  r->value = d->value;
}
/* Records: the getter writes its output argument. */
template <CtDataType Tag>
static void data_get_record_wrapper(CtData *a, CtData *) {
  const CtData *d = ARG_DATA(0);
  if (!data_holds(d, Tag)) return;
  // A record goes back through the second argument, since the getter is registered as CtVoid with
  // that argument marked as output. On a refusal the caller's variable is left unwritten.
  a[1].type = Tag;
  a[1].value = d->value;
}
/* Arrays: the element pointer and the count the setter was given, so that
 * the data never claims more elements than it points at. */
template <CtDataType Tag>
static void data_set_array_wrapper(CtData *a, CtData *) {
  CtData *d = ARG_DATA(0);
  if (!d) return;
  d->type = Tag;
  // A null element pointer forces the count to 0: setting null with a count of 5 stores an empty
  // array, so a later reader does not walk five elements from null.
  d->value.array.count = a[1].value.array.elements ? a[1].value.array.count : 0;
  d->value.array.elements = a[1].value.array.elements;
}
template <CtDataType Tag>
static void data_get_array_wrapper(CtData *a, CtData *r) {
  const CtData *d = ARG_DATA(0);
  if (!data_holds(d, Tag)) return;
  r->type = Tag;
  // Count and pointer are handed back together. The elements are not copied, so the caller shares
  // the array with whoever set it.
  r->value.array.count = d->value.array.count;
  r->value.array.elements = d->value.array.elements;
}

// The shape decides how the getter is registered: scalars and arrays return the value, records
// write an output argument.
enum { SCALAR, RECORD, ARRAY };
// One row describes a setter and getter pair. The name is the part after CvDataSet or CvDataGet,
// type is the registered type string, and set_id is the setter's call number, with the getter
// using the next one. A set_id of 0 leaves both without a number.
struct DataAccessor {
  CtString name, type;
  CtDataType tag;
  int shape;
  CtNat32 set_id;
  CiWrapper set, get;
};
#define SCALAR_ACCESSOR(Name, Type, Tag, id) \
  { Name, Type, Tag, SCALAR, id, data_set_wrapper<Tag>, data_get_wrapper<Tag> }
// Records share the setter with scalars, since both copy the whole union; they differ in the
// getter.
#define RECORD_ACCESSOR(Name, Type, Tag, id) \
  { Name, Type, Tag, RECORD, id, data_set_wrapper<Tag>, data_get_record_wrapper<Tag> }
#define ARRAY_ACCESSOR(Name, Type, Tag, id) \
  { Name, Type, Tag, ARRAY, id, data_set_array_wrapper<Tag>, data_get_array_wrapper<Tag> }

// Each row takes two call numbers in a row: Int32 sets with 0x10023 and gets with 0x10024, so
// Nat32 starts at 0x10025. A new row needs two free neighbours, and a tag of its own, because the
// search by tag below stops at the first match.
static const DataAccessor ss_data_accessors[] = {
    SCALAR_ACCESSOR("Int32", "CtInt32", CV_TYPE_INT32, 0x10023),
    SCALAR_ACCESSOR("Nat32", "CtNat32", CV_TYPE_NAT32, 0x10025),
    SCALAR_ACCESSOR("Bitfield", "CtBitfield", CV_TYPE_BITFIELD, 0x10066),
    SCALAR_ACCESSOR("Float", "CtFloat", CV_TYPE_FLOAT, 0x10027),
    SCALAR_ACCESSOR("Double", "CtDouble", CV_TYPE_DOUBLE, 0x10029),
    SCALAR_ACCESSOR("Boolean", "CtBoolean", CV_TYPE_BOOLEAN, 0x1002b),
    SCALAR_ACCESSOR("GenericPtr", "CtGenericPtr", CV_TYPE_POINTER, 0x1002d),
    SCALAR_ACCESSOR("Enum", "CtEnum", CV_TYPE_ENUM, 0x1002f),
    SCALAR_ACCESSOR("Int32Ptr", "CtInt32*", CV_TYPE_INT32_PTR, 0x10031),
    SCALAR_ACCESSOR("Nat32Ptr", "CtNat32*", CV_TYPE_NAT32_PTR, 0x10033),
    SCALAR_ACCESSOR("FloatPtr", "CtFloat*", CV_TYPE_FLOAT_PTR, 0x10035),
    SCALAR_ACCESSOR("DoublePtr", "CtDouble*", CV_TYPE_DOUBLE_PTR, 0x10037),
    SCALAR_ACCESSOR("EnumPtr", "CtEnum*", CV_TYPE_ENUM_PTR, 0x10039),
    SCALAR_ACCESSOR("BooleanPtr", "CtBoolean*", CV_TYPE_BOOLEAN_PTR, 0x1003b),
    SCALAR_ACCESSOR("DataPtr", "CtData*", CV_TYPE_DATA_PTR, 0x1003d),
    SCALAR_ACCESSOR("Func", "CtFunc", CV_TYPE_FUNCTION, 0x1003f),
    SCALAR_ACCESSOR("Status", "CtStatus", CV_TYPE_STATUS, 0x10041),
    SCALAR_ACCESSOR("String", "CtString", CV_TYPE_STRING, 0x10043),
    RECORD_ACCESSOR("Colour", "CtColour", CV_TYPE_COLOUR, 0x10045),
    RECORD_ACCESSOR("Vector", "CtVector", CV_TYPE_VECTOR, 0x10047),
    RECORD_ACCESSOR("Point", "CtPoint", CV_TYPE_POINT, 0x10049),
    RECORD_ACCESSOR("HPoint", "CtHPoint", CV_TYPE_HPOINT, 0x1004b),
    RECORD_ACCESSOR("Bounds", "CtBounds", CV_TYPE_BOUNDS, 0x10068),
    /* The journal writes these too: no call numbers of their own. */
    RECORD_ACCESSOR("DoublePoint", "CtDoublePoint", CV_TYPE_DOUBLE_POINT, 0),
    RECORD_ACCESSOR("DoubleVector", "CtDoubleVector", CV_TYPE_DOUBLE_VECTOR, 0),
    ARRAY_ACCESSOR("Int32Array", "CtInt32[]", CV_TYPE_INT32_ARRAY, 0x1004d),
    ARRAY_ACCESSOR("Nat32Array", "CtNat32[]", CV_TYPE_NAT32_ARRAY, 0x1004f),
    ARRAY_ACCESSOR("FloatArray", "CtFloat[]", CV_TYPE_FLOAT_ARRAY, 0x10051),
    ARRAY_ACCESSOR("DoubleArray", "CtDouble[]", CV_TYPE_DOUBLE_ARRAY, 0x10053),
    ARRAY_ACCESSOR("EnumArray", "CtEnum[]", CV_TYPE_ENUM_ARRAY, 0x10055),
};

// A plain search by tag. The getters take their tags from the rows of this same table, so each of
// them finds its own name. The declaration further up is needed because the templates come before
// the table.
static CtString data_getter_name(CtDataType tag) {
  for (const DataAccessor &x : ss_data_accessors)
    if (x.tag == tag) return x.name;
  return "";
}

static void ss_register_accessor(const DataAccessor &x) {
  char set[64], get[64];
  snprintf(set, sizeof set, "CvDataSet%s", x.name);
  snprintf(get, sizeof get, "CvDataGet%s", x.name);
  // No kernel function stands behind an accessor, hence the nullptr; the wrapper does the work.
  // The function is registered before its arguments, which are attached to it by name.
  ci_register_function(set, "CtVoid", nullptr, x.set, x.set_id);
  ci_register_arg(set, "CtData*", 0);
  ci_register_arg(set, x.type, 0);
  if (x.shape == RECORD) {
    // A set_id of 0 has to stay 0 for the getter; adding 1 without the test would give it call
    // number 1.
    ci_register_function(get, "CtVoid", nullptr, x.get, x.set_id ? x.set_id + 1 : 0);
    ci_register_arg(get, "CtData*", 0);
    // The 1 marks the argument as output, the place where data_get_record_wrapper stores the
    // record. The other arguments here are registered with 0.
    ci_register_arg(get, x.type, 1);
  } else {
    ci_register_function(get, x.type, nullptr, x.get, x.set_id ? x.set_id + 1 : 0);
    ci_register_arg(get, "CtData*", 0);
  }
}

// The wrapper is found by pasting _wrapper to the name, so a row compiles just when a wrapper of
// that exact name exists. The trailing strings are the argument types in call order; there may be
// none.
#define ROW(Name, result, fn, id, ...)                                   \
  {                                                                      \
#Name, result, (CtFunction)(fn), Name##_wrapper, id, { __VA_ARGS__ } \
  }

// The argument strings have to agree with the slots the wrapper reads. CvMatrixInverse lists
// matrix, double, matrix, and its wrapper takes elements 0, f64 1 and elements 2. Rows with
// nullptr have no kernel function to offer, and their wrapper is the whole implementation. A call
// number of 0, as for CvDataNew, stands for none.
static const CiRow ss_functions[] = {
    ROW(CvModuleIsInitialised, "CtStatus", CvModuleIsInitialised, 0x1006b, "CtNat32", "CtBoolean"),
    ROW(CvModuleGetVersion, "CtVersion", CvModuleGetVersion, 0x1007b, "CtNat32"),
    ROW(CvModuleVersionDiagnostic, "CtStatus", CvModuleVersionDiagnostic, 0x1007c, "CtNat32"),
    ROW(CvVersionString, "CtString", CvVersionString, 0x1007d, "CtNat32"),
    ROW(CvCallBackSet, "CtStatus", CvCallBackSet, 0x10007, "CtCallBack", "CtData*"),
    ROW(CvCallBackGet, "CtFunc", CvCallBackGet, 0x10006, "CtCallBack", ">CtData*"),
    ROW(CvControlSet, "CtStatus", CvControlSet, 0x10008, "CtControl", "CtData*"),
    ROW(CvControlGet, "CtStatus", CvControlGet, 0x10009, "CtControl", ">CtData*"),
    ROW(CvExecute, "CtStatus", CvExecute, 0x1000a, "CtExecute"),
    ROW(CvFileOpen, "FILE*", CvFileOpen, 0x10059, "CtString", "CtFileType"),
    ROW(CvFileClose, "CtStatus", CvFileClose, 0x1005a, "FILE*"),
    ROW(CvFileFlush, "CtStatus", CvFileFlush, 0x1005b, "CtGenericPtr"),
    ROW(CvFreeListCreate, "CtFreeList", CvFreeListCreate, 0x1000b, "CtNat32", "CtNat32"),
    ROW(CvFreeListDestroy, "CtStatus", CvFreeListDestroy, 0x1000c, "CtFreeList"),
    ROW(CvFreeListPurge, "CtStatus", CvFreeListPurge, 0x10065, "CtFreeList"),
    ROW(CvFreeListAllocate, "CtGenericPtr", CvFreeListAllocate, 0x1000d, "CtFreeList"),
    ROW(CvFreeListDeallocate, "CtStatus", CvFreeListDeallocate, 0x1000e, "CtFreeList",
        "CtGenericPtr"),
    ROW(CvMemoryDiagnostic, "CtStatus", CvMemoryDiagnostic, 0x10057, "CtNat32"),
    ROW(CvDataCreate, "CtData*", CvDataCreate, 0x10020),
    ROW(CvDataNew, "CtData*", CvDataNew, 0),
    ROW(CvDataDestroy, "CtData*", CvDataDestroy, 0x10021, "CtData*"),
    ROW(CvGenericReferenceCreate, "CtGref", CvGenericReferenceCreate, 0x1005c, "CtGenericPtr"),
    ROW(CvGenericReferenceAppend, "CtGref", CvGenericReferenceAppend, 0x1005e, "CtGref", "CtGref"),
    ROW(CvGenericReferenceDebug, "CtStatus", CvGenericReferenceDebug, 0x10063, "CtGref"),
    ROW(CvIntPower, "CtDouble", CvIntPower, 0x10017, "CtDouble", "CtNat32"),
    ROW(CvSqrtFast, "CtDouble", CvSqrtFast, 0x10064, "CtDouble"),
    ROW(CvMatrixSetZero, "CtStatus", CvMatrixSetZero, 0x1006c, "CtMatrix"),
    ROW(CvMatrixSetIdentity, "CtStatus", CvMatrixSetIdentity, 0x1006d, "CtMatrix"),
    ROW(CvMatrixAssign, "CtStatus", CvMatrixAssign, 0x1006e, "CtMatrix", "CtMatrix"),
    ROW(CvMatrixMultiply, "CtStatus", CvMatrixMultiply, 0x1006f, "CtMatrix", "CtMatrix",
        "CtMatrix"),
    ROW(CvMatrixDeterminant, "CtDouble", CvMatrixDeterminant, 0x10070, "CtMatrix"),
    ROW(CvMatrixInverse, "CtStatus", CvMatrixInverse, 0x10071, "CtMatrix", "CtDouble", "CtMatrix"),
    ROW(CvSystemPurge, "CtStatus", CvSystemPurge, 0x10004),
    ROW(CvClock, "CtFloat", CvClock, 0x1007a),
    ROW(CvDataGetType, "CtDataType", nullptr, 0x10058, "CtData*"),
    ROW(CvDataSetNull, "CtVoid", nullptr, 0x10022, "CtData*"),
    ROW(CvGenericReferenceSetItem, "CtVoid", nullptr, 0x1005f, "CtGref", "CtGenericPtr"),
    ROW(CvGenericReferenceGetItem, "CtGenericPtr", nullptr, 0x10060, "CtGref"),
    ROW(CvGenericReferenceSetNext, "CtVoid", nullptr, 0x10061, "CtGref", "CtGref"),
    ROW(CvGenericReferenceGetNext, "CtGref", nullptr, 0x10062, "CtGref"),
};

static void ss_register_constants(CtString type, const struct NamedValue *values, size_t n);
struct NamedValue {
  CtString name;
  CtInt32 value;
};
static void ss_register_constants(CtString type, const NamedValue *values, size_t n) {
  for (size_t k = 0; k < n; k++) ci_register_const(type, values[k].name, values[k].value);
}
// The count comes from sizeof, so table has to be a real array in scope; a pointer would compile
// and give a wrong count.
#define CONSTANTS(type, table) ss_register_constants(type, table, sizeof table / sizeof table[0])

// The numbers are what scripts compare with the answer of CvDataGetType, which returns the raw
// tag. They therefore have to equal the kernel's own enumerators, and a tag renumbered there has
// to be changed here as well.
static const NamedValue ss_data_types[] = {
    {"CV_TYPE_NULL", 0},         {"CV_TYPE_INT32", 1},        {"CV_TYPE_NAT32", 2},
    {"CV_TYPE_FLOAT", 3},        {"CV_TYPE_DOUBLE", 4},       {"CV_TYPE_ENUM", 5},
    {"CV_TYPE_BOOLEAN", 6},      {"CV_TYPE_COLOUR", 7},       {"CV_TYPE_VECTOR", 8},
    {"CV_TYPE_POINT", 9},        {"CV_TYPE_STRING", 10},      {"CV_TYPE_POINTER", 11},
    {"CV_TYPE_INT32_PTR", 12},   {"CV_TYPE_NAT32_PTR", 13},   {"CV_TYPE_FLOAT_PTR", 14},
    {"CV_TYPE_DOUBLE_PTR", 15},  {"CV_TYPE_ENUM_PTR", 16},    {"CV_TYPE_BOOLEAN_PTR", 17},
    {"CV_TYPE_COLOUR_PTR", 18},  {"CV_TYPE_VECTOR_PTR", 19},  {"CV_TYPE_POINT_PTR", 20},
    {"CV_TYPE_STATUS", 21},      {"CV_TYPE_FUNCTION", 22},    {"CV_TYPE_INT32_ARRAY", 23},
    {"CV_TYPE_NAT32_ARRAY", 24}, {"CV_TYPE_FLOAT_ARRAY", 25}, {"CV_TYPE_DOUBLE_ARRAY", 26},
    {"CV_TYPE_ENUM_ARRAY", 27},  {"CV_TYPE_DATA", 28},        {"CV_TYPE_DATA_PTR", 29},
    {"CV_TYPE_DATA_ARRAY", 30},  {"CV_TYPE_HPOINT", 31},      {"CV_TYPE_POINTER_ARRAY", 32},
};
static const NamedValue ss_callbacks[] = {{"CV_CALL_DIAGNOSTIC", 0x10000},
                                          {"CV_CALL_JOURNAL_TEXT", 0x10001}};
static const NamedValue ss_executes[] = {{"CV_EXECUTE_MODULE_INFO", 0x10001}};
static const NamedValue ss_controls[] = {
    {"CV_CONTROL_MESSAGES_FILE", 0x10001},        {"CV_CONTROL_DIAGNOSTIC_FILE", 0x10002},
    {"CV_CONTROL_DIAGNOSTIC_FILTER", 0x10003},    {"CV_CONTROL_STATUS", 0x10007},
    {"CV_CONTROL_FREE_LIST_DEALLOCATE", 0x10008}, {"CV_CONTROL_JOURNAL_FILE", 0x10005},
    {"CV_CONTROL_JOURNALING", 0x10006},
};
// 0 is the one value that turns the journal off; its helpers treat any other mode as active.
// Scripts see these as plain CtEnum constants, as there is no separate type for them.
static const NamedValue ss_journal_modes[] = {
    {"CV_JOURNAL_OFF", 0}, {"CV_JOURNAL_TEXT", 1}, {"CV_JOURNAL_BINARY", 3}};
static const NamedValue ss_file_types[] = {
    {"CV_FILE_READ", 1}, {"CV_FILE_WRITE", 2}, {"CV_FILE_APPEND", 3}};

static void ss_declare_stream(CtString name, FILE *stream) {
  CtData value;
  CvDataSetGenericPtr(&value, stream);
  // The value is set just when the declaration succeeded, so a name that could not be declared
  // does not get an existing variable overwritten with the stream.
  if (ci_declare_variable("FILE*", name) == CV_STATUS_OK) ci_set_variable(name, &value);
}

CtStatus ss_register_api(void) {
  /* FILE is a pointer-sized handle, so the streams keep their addresses. */
  ci_register_typedef("CtGenericPtr", "FILE");
  // These are all enums to the interpreter. The separate names let the function rows and the
  // constants below refer to each kind by its own type.
  for (CtString name : {"CtDataType", "CtCallBack", "CtExecute", "CtControl", "CtFileType"})
    ci_register_typedef("CtEnum", name);
  ci_register_typedef("CtGenericPtr", "CtFreeList");
  ci_register_typedef("CtGenericPtr", "CtGref");
  ci_register_typedef("CtEnum", "CtBitfield");
  ci_register_typedef("CtNat32", "CtVersion");

  // The streams follow the FILE typedef because they are declared with the type FILE*, which the
  // interpreter has to know by then.
  ss_declare_stream("stdout", stdout);
  ss_declare_stream("stdin", stdin);
  ss_declare_stream("stderr", stderr);

  // The constants are entered under type names registered above, so the typedefs have to stay
  // ahead of them.
  CONSTANTS("CtDataType", ss_data_types);
  CONSTANTS("CtCallBack", ss_callbacks);
  CONSTANTS("CtExecute", ss_executes);
  CONSTANTS("CtControl", ss_controls);
  CONSTANTS("CtEnum", ss_journal_modes);
  CONSTANTS("CtFileType", ss_file_types);

  // The functions with fixed rows go in first, then a setter and a getter for each accessor row.
  // Both groups use the type names set up at the start of this function.
  ci_register_rows(ss_functions, sizeof ss_functions / sizeof ss_functions[0]);
  for (const DataAccessor &x : ss_data_accessors) ss_register_accessor(x);
  return CV_STATUS_OK;
}
