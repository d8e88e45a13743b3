/* pg_regapi.cpp - the geometry database's API as the interpreter sees it.
 *
 * Most rows pass values; the hand-written wrappers below check the counts
 * of script arrays before a function reads them, print the properties of a
 * contents, and work the reference rings' nodes (link, then item) directly,
 * as those names have no function of their own. */
#include <stdio.h>

#include "ci_rows.h"
#include "pg_setprop.h"
#include "core/mm_alloc.h"
#include "core/ss_handle.h"

// Turns script calls on primitives, polygons, edges, vertices and contents into calls on the
// geometry database. pg_register_api hands over three tables: type names, constants and functions.
// A wrapper reads its arguments from a[0] upwards in the order its row in pg_functions lists them,
// and leaves its answer in r; those whose row says CtVoid leave r alone. Wrappers that take an
// array test its count before the database sees the pointer. Nothing here keeps state between
// calls, so a wrapper depends only on its arguments.
static void CvPropertyEnquire_wrapper(CtData *a, CtData *r) {
  /* The name goes into the argument's own value, so that it prints. */
  CvDataSetStatus(r,
                  CvPropertyEnquire(a[0].value.n32, &a[1].value.str, (CtDataType *)a[2].value.ptr,
                                    (CtNat32 *)a[3].value.ptr, (CtNat32 *)a[4].value.ptr));
}

// Two parallel arrays, vertices in a[3] and weights in a[4], share the one count in a[2]. The
// vertex that takes the result is a[5], passed as a plain handle.
static void CvVertexInterpolate_wrapper(CtData *a, CtData *r) {
  // The count comes from the script and need not agree with either array. With n = 3 and an array
  // of two elements, the function would read a third one past the end.
  const CtNat32 n = a[2].value.n32;
  // The last argument is the array's position counted from one, so a[3] is 4 and a[4] is 5. A
  // vertex array that fails ends the test before the weights are looked at.
  if (!ci_check_array_count(a[3].value.array.count, n, 4) ||
      !ci_check_array_count(a[4].value.array.count, n, 5)) {
    // The row answers a CtStatus, so the failure is a status too; wrappers that answer a pointer
    // use ci_fail_handle instead.
    ci_fail_status(r);
    return;
  }
  CvDataSetStatus(
      r, CvVertexInterpolate((CtPrim)a[0].value.ptr, (CtContents)a[1].value.ptr, n,
                             (CtVert *)a[3].value.array.elements,
                             (CtFloat *)a[4].value.array.elements, (CtVert)a[5].value.ptr));
}

/* A property's callback slot calls its function with the slot's own
 * signature, and a script has no function of that kind (CvCallBackGet
 * hands out the modules' callbacks): only null, which puts back the
 * property's default, is taken; any other function is refused (484). */
static void CvPropertySetCallBack_wrapper(CtData *a, CtData *r) {
  // The slot is read through the function member of the value, as the row declares this argument
  // CtFunc.
  CtFunction fn = a[2].value.fn;
  if (fn) {
    // The refusal's own result becomes the status of the command. The return that follows leaves
    // the property's callback as it was.
    CvDataSetStatus(r, ss_handle_refuse(reinterpret_cast<const void *>(fn), SS_KIND_CALLBACK,
                                        "CvPropertySetCallBack"));
    return;
  }
  // Null is written out because it is the one value that gets this far; a[0] is the property and
  // a[1] says which of its callbacks to put back.
  CvDataSetStatus(r, CvPropertySetCallBack(a[0].value.n32, a[1].value.n32, nullptr));
}

/* The reference rings' nodes: the link word, then the item word. */
static CtGref pg_node(const CtData &d) { return (CtGref)d.value.ptr; }
// Setting the item of a null node does nothing, and the script gets no answer, as the row is
// CtVoid. Only the node is tested: a null item is passed on.
static void pg_set_item_wrapper(CtData *a, CtData *) {
  if (pg_node(a[0])) CvGenericReferenceSetItem(pg_node(a[0]), a[1].value.ptr);
}
// A null node answers a null item, so a script can ask without testing its reference first.
static void pg_get_item_wrapper(CtData *a, CtData *r) {
  CvDataSetGenericPtr(r, pg_node(a[0]) ? CvGenericReferenceGetItem(pg_node(a[0])) : nullptr);
}
// Both arguments are nodes, but only the one being changed must be non-null. A null second
// argument is passed on as the new link.
static void pg_set_next_wrapper(CtData *a, CtData *) {
  if (pg_node(a[0])) CvGenericReferenceSetNext(pg_node(a[0]), pg_node(a[1]));
}
// A null node answers null, so a script's walk that has run off a chain stays at null instead of
// reading through it.
static void pg_get_next_wrapper(CtData *a, CtData *r) {
  CvDataSetGenericPtr(r, pg_node(a[0]) ? CvGenericReferenceGetNext(pg_node(a[0])) : nullptr);
}
// Vertex and primitive references have the same node layout, so both families share the four
// wrappers above. These names follow the pattern of function name plus _wrapper that the
// hand-written wrappers use, and must be defined before pg_functions, whose CI_FN_NOFN rows need
// them.
#define CvVertexReferenceSetVert_wrapper pg_set_item_wrapper
#define CvVertexReferenceGetVert_wrapper pg_get_item_wrapper
#define CvVertexReferenceSetNext_wrapper pg_set_next_wrapper
#define CvVertexReferenceGetNext_wrapper pg_get_next_wrapper
// The same four for primitive references. The item is a CtPrim here and a CtVert above, but both
// travel as a generic pointer, so the shared wrappers need not know which.
#define CvPrimitiveReferenceSetPrim_wrapper pg_set_item_wrapper
#define CvPrimitiveReferenceGetPrim_wrapper pg_get_item_wrapper
#define CvPrimitiveReferenceSetNext_wrapper pg_set_next_wrapper
#define CvPrimitiveReferenceGetNext_wrapper pg_get_next_wrapper

// The count is the first argument and the array the second, so the position given to the check is
// 2. The answer is a reference, hence a handle failure when the count does not hold.
static void CvPrimitiveListCreate_wrapper(CtData *a, CtData *r) {
  if (!ci_check_array_count(a[1].value.array.count, a[0].value.n32, 2)) {
    ci_fail_handle(r);
    return;
  }
  CvDataSetGenericPtr(r,
                      CvPrimitiveListCreate(a[0].value.n32, (CtPrim *)a[1].value.array.elements));
}

/* The contents functions read `count` identifiers from the array. */
static void CvContentsMatch_wrapper(CtData *a, CtData *r) {
  // Asking for four properties with an array of three would make CvContentsMatch read one
  // identifier too many; the check stands before the call for that reason.
  if (!ci_check_array_count(a[1].value.array.count, a[0].value.n32, 2)) {
    ci_fail_handle(r);
    return;
  }
  CvDataSetGenericPtr(r, CvContentsMatch(a[0].value.n32, (CtProp *)a[1].value.array.elements));
}
// The contents to add to comes first, which moves the count to a[1] and the array to a[2],
// position 3. In CvContentsMatch_wrapper they are one place earlier.
static void CvContentsUnion_wrapper(CtData *a, CtData *r) {
  if (!ci_check_array_count(a[2].value.array.count, a[1].value.n32, 3)) {
    ci_fail_handle(r);
    return;
  }
  CvDataSetGenericPtr(r, CvContentsUnion((CtContents)a[0].value.ptr, a[1].value.n32,
                                         (CtProp *)a[2].value.array.elements));
}
// Takes its arguments in the same places as CvContentsUnion_wrapper, so a change to the order in
// one row does not carry over to the other wrapper by itself.
static void CvContentsSubtract_wrapper(CtData *a, CtData *r) {
  if (!ci_check_array_count(a[2].value.array.count, a[1].value.n32, 3)) {
    ci_fail_handle(r);
    return;
  }
  CvDataSetGenericPtr(r, CvContentsSubtract((CtContents)a[0].value.ptr, a[1].value.n32,
                                            (CtProp *)a[2].value.array.elements));
}

/* One line: the count, then the identifiers in brackets. The line is
 * sized for its identifiers (at most ten digits and a blank each). */
static void CvPropertiesMatch_wrapper(CtData *a, CtData *r) {
  // Both start empty, so a call that fails without filling them still leaves something that can be
  // printed.
  CtNat32 n = 0;
  CtProp *list = nullptr;
  CtStatus status = CvPropertiesMatch((CtContents)a[0].value.ptr, &n, &list);
  // A count without a list must not drive the loop below. The line then reads "0 [ ]" and the
  // status still tells the script what happened.
  if (!list) n = 0;
  char local[256];
  // The 16 covers the count and the opening bracket, the 3 the closing bracket, newline and
  // terminator. For 21 identifiers this gives 16 + 231 + 3 = 250, which fits the local buffer; 22
  // give 261 and go to the heap. The cast comes before the multiplication so that it is done in
  // size_t.
  const size_t size = 16 + (size_t)n * 11 + 3;
  char *line = size <= sizeof local ? local : (char *)mm_alloc(size);
  if (line) {
    // at is the offset of the terminator, which each further piece overwrites. For the properties
    // 0x101 and 0x401 the line grows from "2 [ " (at 4) to "2 [ 257 " (at 8) and "2 [ 257 1025 "
    // (at 13), then takes the bracket.
    size_t at = (size_t)snprintf(line, size, "%d [ ", (int)n);
    for (CtNat32 k = 0; k < n; k++)
      at += (size_t)snprintf(line + at, size - at, "%d ", (int)list[k]);
    snprintf(line + at, size - at, "]\n");
    ci_print(line);
    // Only a line from mm_alloc may go back to the heap, and only after it has been printed.
    if (line != local) mm_free(line);
  } else {
    // The bit is added to the status of the query rather than replacing it, so an earlier warning
    // or failure is still reported. Nothing is printed in this case.
    status |= CV_STATUS_FAILED_MEMORY;
  }
  CvDataSetStatus(r, status);
}

// Each row gives a new name and the type it stands for. The base type must agree with the member
// the wrappers read: handles are CtGenericPtr and read through value.ptr, while CtProp is a CtEnum
// and read through value.n32.
static const CiTypedefRow pg_typedefs[] = {
    {"CtPrimType", "CtEnum"},     {"CtPrim", "CtGenericPtr"},     {"CtPoly", "CtGenericPtr"},
    {"CtEdge", "CtGenericPtr"},   {"CtVert", "CtGenericPtr"},     {"CtPref", "CtGenericPtr"},
    {"CtVref", "CtGenericPtr"},   {"CtContents", "CtGenericPtr"}, {"CtProp", "CtEnum"},
    {"CtPrimFlag", "CtNat32"},    {"CtExpand", "CtEnum"},         {"CtEdgeFlag", "CtEnum"},
    {"CtPropCallBack", "CtEnum"}, {"CtGeomEntity", "CtBitfield"},
};
// Property identifiers carry their entity in the second byte: 0x1xx for primitives, 0x2xx for
// polygons, 0x3xx for edges and 0x4xx for vertices. Callback kinds run in fives in the same order,
// so copy is 0x1, 0x6, 0xb and 0x10, with interpolate left over for vertices at 0x15. Edge flags
// and geometry entities are single bits that can be combined; CV_GEOM_ENTITY_ALL is 0x1 + 0x2 +
// 0x4 + 0x8 = 0xf.
static const CiConstRow pg_constants[] = {
    {"CtControl", "CV_CONTROL_EXPAND_CONTENTS", 0x20001},
    {"CtControl", "CV_CONTROL_PLANE_TOL", 0x20002},
    {"CtPrimType", "CV_PRIM_TYPE_POLY", 0x1},
    {"CtPrimType", "CV_PRIM_TYPE_POLY_WITH_HOLES", 0x2},
    {"CtPrimType", "CV_PRIM_TYPE_MESH", 0x3},
    {"CtPrimType", "CV_PRIM_TYPE_MESH_WITH_HOLES", 0x4},
    {"CtPrimType", "CV_PRIM_TYPE_POLY_LINE", 0x5},
    {"CtPrimType", "CV_PRIM_TYPE_POLY_LINE_SET", 0x6},
    {"CtPrimType", "CV_PRIM_TYPE_POINT", 0x7},
    {"CtPrimType", "CV_PRIM_TYPE_POINT_SET", 0x8},
    {"CtPrimType", "CV_PRIM_TYPE_GROUP", 0x9},
    {"CtPrimType", "CV_PRIM_TYPE_INSTANCE", 0xa},
    {"CtPrimType", "CV_PRIM_TYPE_CURVE", 0xb},
    {"CtPrimType", "CV_PRIM_TYPE_SURFACE", 0xc},
    {"CtPrimType", "CV_PRIM_TYPE_PROCEDURAL_MESH", 0xd},
    {"CtProp", "CV_PROP_PRIM_CONTENTS", 0x101},
    {"CtProp", "CV_PROP_PRIM_FLAGS", 0x102},
    {"CtProp", "CV_PROP_PRIM_COPRIM", 0x103},
    {"CtProp", "CV_PROP_PRIM_ID", 0x104},
    {"CtProp", "CV_PROP_PRIM_NEXT", 0x105},
    {"CtProp", "CV_PROP_PRIM_POLYS", 0x106},
    {"CtProp", "CV_PROP_PRIM_PARENT", 0x107},
    {"CtProp", "CV_PROP_PRIM_POLYCLASS", 0x108},
    {"CtProp", "CV_PROP_PRIM_NPOLYS", 0x109},
    {"CtProp", "CV_PROP_PRIM_VERTS", 0x10a},
    {"CtProp", "CV_PROP_PRIM_BOUNDS", 0x10b},
    {"CtProp", "CV_PROP_PRIM_EDGES", 0x10c},
    {"CtProp", "CV_PROP_PRIM_NVERTS", 0x10d},
    {"CtProp", "CV_PROP_PRIM_NEDGES", 0x10e},
    {"CtProp", "CV_PROP_PRIM_PREFS", 0x124},
    {"CtProp", "CV_PROP_PRIM_NPREFS", 0x125},
    {"CtProp", "CV_PROP_POLY_PRIM", 0x201},
    {"CtProp", "CV_PROP_POLY_VREFS", 0x202},
    {"CtProp", "CV_PROP_POLY_VREFSCLIP", 0x203},
    {"CtProp", "CV_PROP_POLY_NEXT", 0x204},
    {"CtProp", "CV_PROP_POLY_NVERTS", 0x205},
    {"CtProp", "CV_PROP_POLY_PLANE", 0x206},
    {"CtProp", "CV_PROP_POLY_PLANEPTR", 0x207},
    {"CtProp", "CV_PROP_POLY_PREV", 0x208},
    {"CtProp", "CV_PROP_POLY_AREA", 0x209},
    {"CtProp", "CV_PROP_POLY_CENTRE", 0x20a},
    {"CtProp", "CV_PROP_POLY_FLAGS", 0x20b},
    {"CtProp", "CV_PROP_POLY_EDGES", 0x211},
    {"CtProp", "CV_PROP_POLY_SQRT_AREA", 0x215},
    {"CtProp", "CV_PROP_POLY_ANGLE", 0x216},
    {"CtProp", "CV_PROP_EDGE_NEXT", 0x301},
    {"CtProp", "CV_PROP_EDGE_FLAGS", 0x302},
    {"CtProp", "CV_PROP_EDGE_VREFS", 0x303},
    {"CtProp", "CV_PROP_EDGE_POLYS", 0x304},
    {"CtProp", "CV_PROP_EDGE_LENGTH", 0x305},
    {"CtProp", "CV_PROP_EDGE_CENTRE", 0x306},
    {"CtProp", "CV_PROP_EDGE_EDGES", 0x307},
    {"CtProp", "CV_PROP_EDGE_VREFSCLIP", 0x308},
    {"CtProp", "CV_PROP_VERT_WORLD", 0x401},
    {"CtProp", "CV_PROP_VERT_NEXT", 0x402},
    {"CtProp", "CV_PROP_VERT_SCREEN", 0x403},
    {"CtProp", "CV_PROP_VERT_COLOUR", 0x404},
    {"CtProp", "CV_PROP_VERT_CONVERT", 0x405},
    {"CtProp", "CV_PROP_VERT_NORMAL", 0x406},
    {"CtProp", "CV_PROP_VERT_PARAMETRICCOORDS", 0x407},
    {"CtProp", "CV_PROP_VERT_PARAMETRICCHANGE", 0x408},
    {"CtProp", "CV_PROP_VERT_PARAMETRICDERIVS", 0x409},
    {"CtProp", "CV_PROP_VERT_TEXCOORDS", 0x40a},
    {"CtProp", "CV_PROP_VERT_TRANSPARENCY", 0x40b},
    {"CtProp", "CV_PROP_VERT_FLAGS", 0x40c},
    {"CtEdgeFlag", "CV_EDGE_FLAG_BOUNDARY", 0x2},
    {"CtEdgeFlag", "CV_EDGE_FLAG_BRIDGING", 0x20},
    {"CtEdgeFlag", "CV_EDGE_FLAG_HIDDEN", 0x1},
    {"CtEdgeFlag", "CV_EDGE_FLAG_INTERNAL", 0x10},
    {"CtEdgeFlag", "CV_EDGE_FLAG_SILHOUETTE", 0x4},
    {"CtEdgeFlag", "CV_EDGE_FLAG_VISIBLE", 0x8},
    {"CtPropCallBack", "CV_PROP_CALL_PRIM_COPY", 0x1},
    {"CtPropCallBack", "CV_PROP_CALL_PRIM_CREATE", 0x2},
    {"CtPropCallBack", "CV_PROP_CALL_PRIM_DEBUG", 0x3},
    {"CtPropCallBack", "CV_PROP_CALL_PRIM_DEFAULT", 0x4},
    {"CtPropCallBack", "CV_PROP_CALL_PRIM_DESTROY", 0x5},
    {"CtPropCallBack", "CV_PROP_CALL_POLY_COPY", 0x6},
    {"CtPropCallBack", "CV_PROP_CALL_POLY_CREATE", 0x7},
    {"CtPropCallBack", "CV_PROP_CALL_POLY_DEBUG", 0x8},
    {"CtPropCallBack", "CV_PROP_CALL_POLY_DEFAULT", 0x9},
    {"CtPropCallBack", "CV_PROP_CALL_POLY_DESTROY", 0xa},
    {"CtPropCallBack", "CV_PROP_CALL_EDGE_COPY", 0xb},
    {"CtPropCallBack", "CV_PROP_CALL_EDGE_CREATE", 0xc},
    {"CtPropCallBack", "CV_PROP_CALL_EDGE_DEBUG", 0xd},
    {"CtPropCallBack", "CV_PROP_CALL_EDGE_DEFAULT", 0xe},
    {"CtPropCallBack", "CV_PROP_CALL_EDGE_DESTROY", 0xf},
    {"CtPropCallBack", "CV_PROP_CALL_VERT_COPY", 0x10},
    {"CtPropCallBack", "CV_PROP_CALL_VERT_CREATE", 0x11},
    {"CtPropCallBack", "CV_PROP_CALL_VERT_DEBUG", 0x12},
    {"CtPropCallBack", "CV_PROP_CALL_VERT_DEFAULT", 0x13},
    {"CtPropCallBack", "CV_PROP_CALL_VERT_DESTROY", 0x14},
    {"CtPropCallBack", "CV_PROP_CALL_VERT_INTERPOLATE", 0x15},
    {"CtGeomEntity", "CV_GEOM_ENTITY_PRIM", 0x1},
    {"CtGeomEntity", "CV_GEOM_ENTITY_POLY", 0x2},
    {"CtGeomEntity", "CV_GEOM_ENTITY_EDGE", 0x4},
    {"CtGeomEntity", "CV_GEOM_ENTITY_VERT", 0x8},
    {"CtGeomEntity", "CV_GEOM_ENTITY_ALL", 0xf},
};
// A row holds the function, its id, the type it answers and then its argument types in call order;
// reordering the arguments of a wrapped row means changing the a[] indices in its wrapper. A
// leading ">" marks an argument the call fills in, and "[]" an array whose count is a separate
// argument. CI_FN_TAGGED rows also name a value tag that differs from the declared type:
// CvContentsIsSubset is declared as CtContents but tagged as a boolean.
static const CiRow pg_functions[] = {
    CI_FN_WRAP(CvPropertyEnquire, 0x20005, "CtStatus", "CtProp", ">CtString*", ">CtDataType*",
               ">CtNat32*", ">CtNat32*"),
    CI_FN(CvPrimitiveCreate, 0x2000a, "CtPrim", "CtContents", "CtPrimType"),
    CI_FN(CvPrimitiveCreateGroup, 0x20045, "CtPrim", "CtPref"),
    CI_FN(CvPrimitiveCreateInstance, 0x20046, "CtPrim", "CtPref"),
    CI_FN(CvPrimitiveDestroy, 0x2000b, "CtStatus", "CtPrim"),
    CI_FN_WRAP(CvPrimitiveSetProperty, 0x2000d, "CtStatus", "CtPrim", "CtProp", "CtData*"),
    CI_FN(CvPrimitiveGetProperty, 0x2000c, "CtStatus", "CtPrim", "CtProp", ">CtData*"),
    CI_FN(CvPrimitiveResetProperty, 0x20030, "CtStatus", "CtPrim", "CtProp"),
    CI_FN(CvPrimitiveDebug, 0x20036, "CtStatus", "CtPrim"),
    CI_FN(CvPrimitiveExpand, 0x2004d, "CtPref", "CtPrim", "CtContents", "CtExpand"),
    CI_FN(CvPrimitiveGetFlags, 0x20040, "CtPrimFlag", "CtPrim"),
    CI_FN(CvPolygonCreate, 0x20027, "CtPoly", "CtPrim"),
    CI_FN(CvPolygonDestroy, 0x20028, "CtStatus", "CtPrim", "CtPoly"),
    CI_FN(CvPolygonDebug, 0x20037, "CtStatus", "CtPrim", "CtPoly"),
    CI_FN_WRAP(CvPolygonSetProperty, 0x2002a, "CtStatus", "CtPrim", "CtPoly", "CtProp", "CtData*"),
    CI_FN(CvPolygonGetProperty, 0x20029, "CtStatus", "CtPrim", "CtPoly", "CtProp", ">CtData*"),
    CI_FN(CvPolygonResetProperty, 0x20031, "CtStatus", "CtPrim", "CtPoly", "CtProp"),
    CI_FN(CvEdgeCreate, 0x20012, "CtEdge", "CtPrim"),
    CI_FN(CvEdgeDestroy, 0x20013, "CtStatus", "CtPrim", "CtEdge"),
    CI_FN_WRAP(CvEdgeSetProperty, 0x20015, "CtStatus", "CtPrim", "CtEdge", "CtProp", "CtData*"),
    CI_FN(CvEdgeGetProperty, 0x20014, "CtStatus", "CtPrim", "CtEdge", "CtProp", ">CtData*"),
    CI_FN(CvEdgeResetProperty, 0x20032, "CtStatus", "CtPrim", "CtEdge", "CtProp"),
    CI_FN(CvEdgeDebug, 0x20038, "CtStatus", "CtPrim", "CtEdge"),
    CI_FN(CvVertexCreate, 0x20016, "CtVert", "CtPrim"),
    CI_FN(CvVertexDestroy, 0x20017, "CtStatus", "CtPrim", "CtVert"),
    CI_FN_WRAP(CvVertexSetProperty, 0x20019, "CtStatus", "CtPrim", "CtVert", "CtProp", "CtData*"),
    CI_FN(CvVertexGetProperty, 0x20018, "CtStatus", "CtPrim", "CtVert", "CtProp", ">CtData*"),
    CI_FN(CvVertexResetProperty, 0x20033, "CtStatus", "CtPrim", "CtVert", "CtProp"),
    CI_FN(CvVertexDebug, 0x20039, "CtStatus", "CtPrim", "CtVert"),
    CI_FN_WRAP(CvVertexInterpolate, 0x2001a, "CtStatus", "CtPrim", "CtContents", "CtNat32",
               "CtVert[]", "CtFloat[]", ">CtVert"),
    CI_FN(CvVertexAssign, 0x2005c, "CtStatus", "CtPrim", "CtVert", "CtVert"),
    CI_FN(CvVertexIncrement, 0x2005d, "CtStatus", "CtPrim", "CtVert", "CtDouble", "CtVert"),
    CI_FN(CvVertexReferenceCreate, 0x2001b, "CtVref", "CtVert"),
    CI_FN(CvVertexReferenceDestroy, 0x2001c, "CtStatus", "CtPrim", "CtVref", "CtBoolean"),
    CI_FN_NOFN(CvVertexReferenceSetVert, 0x20041, "CtVoid", "CtVref", "CtVert"),
    CI_FN_NOFN(CvVertexReferenceGetVert, 0x20042, "CtVert", "CtVref"),
    CI_FN_NOFN(CvVertexReferenceSetNext, 0x20043, "CtVoid", "CtVref", "CtVref"),
    CI_FN_NOFN(CvVertexReferenceGetNext, 0x20044, "CtVref", "CtVref"),
    CI_FN(CvVertexReferenceAppend, 0x2004f, "CtVref", "CtVref", "CtVref"),
    CI_FN(CvVertexReferenceRemove, 0x20050, "CtVref", "CtVref", ">CtVref*"),
    CI_FN(CvPrimitiveReferenceCreate, 0x2001d, "CtPref", "CtPrim"),
    CI_FN(CvPrimitiveReferenceDestroy, 0x2001e, "CtStatus", "CtPref", "CtBoolean"),
    CI_FN_NOFN(CvPrimitiveReferenceSetPrim, 0x2003c, "CtVoid", "CtPref", "CtPrim"),
    CI_FN_NOFN(CvPrimitiveReferenceGetPrim, 0x2003d, "CtPrim", "CtPref"),
    CI_FN_NOFN(CvPrimitiveReferenceSetNext, 0x2003e, "CtVoid", "CtPref", "CtPref"),
    CI_FN_NOFN(CvPrimitiveReferenceGetNext, 0x2003f, "CtPref", "CtPref"),
    CI_FN(CvPrimitiveReferenceAppend, 0x2001f, "CtPref", "CtPref", "CtPref"),
    CI_FN(CvPrimitiveReferenceRemove, 0x20020, "CtPref", "CtPref", ">CtPref*"),
    CI_FN(CvPrimitiveCopy, 0x2003a, "CtPrim", "CtPrim", "CtContents"),
    CI_FN(CvBoundsGet, 0x20026, "CtStatus", ">CtBounds"),
    CI_FN(CvBoundsSet, 0x20025, "CtStatus", "CtBounds"),
    CI_FN(CvPrimitiveSetSidedness, 0x2002b, "CtStatus", "CtPrim", "CtBoolean"),
    CI_FN(CvPrimitiveGetSidedness, 0x2002c, "CtBoolean", "CtPrim"),
    CI_FN(CvPrimitiveSetContents, 0x20034, "CtStatus", "CtPrim", "CtContents"),
    CI_FN(CvPrimitiveGetContents, 0x20035, "CtContents", "CtPrim"),
    CI_FN_WRAP(CvPrimitiveListCreate, 0x20021, "CtPref", "CtNat32", "CtPrim[]"),
    CI_FN(CvPrimitiveReferenceCopy, 0x2003b, "CtPref", "CtPref", "CtBoolean"),
    CI_FN(CvPrimitiveListGet, 0x20023, "CtPref"),
    CI_FN(CvPrimitiveListSet, 0x20024, "CtStatus", "CtPref"),
    CI_FN_TAGGED(CvContentsDebug, 0x20066, "CtContents", CV_TYPE_STATUS, "CtContents"),
    CI_FN_WRAP(CvContentsMatch, 0x20006, "CtContents", "CtNat32", "CtProp[]"),
    CI_FN_WRAP(CvPropertiesMatch, 0x20007, "CtStatus", "CtContents"),
    CI_FN_WRAP(CvContentsUnion, 0x20008, "CtContents", "CtContents", "CtNat32", "CtProp[]"),
    CI_FN_TAGGED(CvContentsIsSubset, 0x20065, "CtContents", CV_TYPE_BOOLEAN, "CtContents",
                 "CtContents", "CtGeomEntity"),
    CI_FN(CvContentsUnionContents, 0x20064, "CtContents", "CtContents", "CtContents",
          "CtGeomEntity"),
    CI_FN_WRAP(CvContentsSubtract, 0x20009, "CtContents", "CtContents", "CtNat32", "CtProp[]"),
    CI_FN(CvContentsFindOffset, 0x2002d, "CtInt32", "CtContents", "CtProp"),
    CI_FN(CvContentsSetDefault, 0x2002e, "CtStatus", "CtContents"),
    CI_FN(CvContentsGetDefault, 0x2002f, "CtContents"),
    CI_FN_TAGGED(CvPrimitiveDeclareProperty, 0x20047, "CtProp", CV_TYPE_NAT32, "CtString",
                 "CtDataType", "CtNat32"),
    CI_FN_TAGGED(CvPolygonDeclareProperty, 0x20048, "CtProp", CV_TYPE_NAT32, "CtString",
                 "CtDataType", "CtNat32"),
    CI_FN_TAGGED(CvEdgeDeclareProperty, 0x20049, "CtProp", CV_TYPE_NAT32, "CtString", "CtDataType",
                 "CtNat32"),
    CI_FN_TAGGED(CvVertexDeclareProperty, 0x2004a, "CtProp", CV_TYPE_NAT32, "CtString",
                 "CtDataType", "CtNat32"),
    CI_FN_WRAP(CvPropertySetCallBack, 0x2004b, "CtStatus", "CtProp", "CtPropCallBack", "CtFunc"),
    CI_FN(CvPrimitiveSetShadowCast, 0x2005e, "CtStatus", "CtPrim", "CtBoolean"),
    CI_FN(CvPrimitiveGetShadowCast, 0x2005f, "CtBoolean", "CtPrim"),
    CI_FN(CvPrimitiveSetShadowReceive, 0x20060, "CtStatus", "CtPrim", "CtBoolean"),
    CI_FN(CvPrimitiveGetShadowReceive, 0x20061, "CtBoolean", "CtPrim"),
    CI_FN(CvPrimitiveSetBackDrop, 0x20062, "CtStatus", "CtPrim", "CtBoolean"),
    CI_FN(CvPrimitiveGetBackDrop, 0x20063, "CtBoolean", "CtPrim"),
};
// Type names go in first because the constants and functions after them refer to those types by
// name, such as CtProp and CtPrim. The answer is CV_STATUS_OK in every case, as no result of the
// three calls is looked at.
CtStatus pg_register_api(void) {
  // CI_COUNT takes the length from the array itself, so a row added to a table is registered
  // without a change here.
  ci_register_typedef_rows(pg_typedefs, CI_COUNT(pg_typedefs));
  ci_register_const_rows(pg_constants, CI_COUNT(pg_constants));
  ci_register_rows(pg_functions, CI_COUNT(pg_functions));
  return CV_STATUS_OK;
}
