/* pg_setprop.cpp - a script's data for a property setter.
 *
 * The setters copy the property's bytes from where the data's value
 * points. A script's data often holds the value itself (CvDataSetNat32 D
 * 4 for a primitive's NU): the setter is then given the address of that
 * value. Data holding an array gives its elements; data holding a pointer
 * must point at storage the interpreter knows (an array variable, as a
 * journal's CvDataSetGenericPtr ADV with a declared array). Whatever
 * offers fewer bytes than the property takes is refused with 652 and the
 * failed-argument status; the setter is not called. */
#include "pg_setprop.h"

#include "ci_known.h"
#include "ci_rows.h"
#include "core/ss_diagn.h"

enum { PG_MSG_DATA_SHORT = 652 };

/* The bytes a value of this tag holds in the data itself; 0 for none. */
static size_t pg_inline_bytes(CtNat32 tag) {
  switch (tag) {
  case CV_TYPE_INT32:
  case CV_TYPE_NAT32:
  case CV_TYPE_FLOAT:
  case CV_TYPE_ENUM:
  case CV_TYPE_BOOLEAN:
  case CV_TYPE_STATUS:
  case CV_TYPE_BITFIELD: return 4;
  case CV_TYPE_DOUBLE: return 8;
  case CV_TYPE_STRING: return sizeof(CtString);
  case CV_TYPE_COLOUR:
  case CV_TYPE_VECTOR:
  case CV_TYPE_POINT: return 12;
  case CV_TYPE_HPOINT: return 16;
  case CV_TYPE_INT16:
  case CV_TYPE_NAT16: return 2;
  case CV_TYPE_DOUBLE_POINT:
  case CV_TYPE_DOUBLE_VECTOR:
  case CV_TYPE_BOUNDS: return 24;
  case 45: return 1;
  default: return 0;
  }
}

/* The data the setter is given for `data`: true with *pass ready, false
 * (after 652 for argument `argument`) when it offers too few bytes. */
static bool pg_property_data(CtProp prop, CtData *data, CtNat32 argument, CtData *pass) {
  if (!data) return true; /* the setter answers null data itself */
  CtNat32 need = 0;
  CvPropertyEnquire(prop, nullptr, nullptr, nullptr, &need);
  *pass = *data;
  size_t have = 0;
  const CtNat32 tag = data->type;
  if (size_t bytes = pg_inline_bytes(tag)) {
    pass->value.ptr = &data->value;
    have = bytes;
  } else if (tag >= CV_TYPE_INT32_ARRAY && tag <= CV_TYPE_ENUM_ARRAY) {
    pass->value.ptr = data->value.array.elements;
    have = data->value.array.elements
               ? (size_t)data->value.array.count * (tag == CV_TYPE_DOUBLE_ARRAY ? 8 : 4)
               : 0;
  } else if ((tag >= CV_TYPE_POINTER && tag <= CV_TYPE_POINT_PTR) || tag == CV_TYPE_DATA_PTR) {
    have = ci_known_bytes(data->value.ptr);
  }
  if (have >= need && (have || !need)) return true;
  ci_report_position();
  ss_diag_begin(CV_STATUS_ERROR_ARGUMENT, PG_MSG_DATA_SHORT, CV_MODULE_INTERP);
  ss_diag_arg_nat(argument);
  ss_diag_arg_nat(need);
  ss_diag_arg_nat(prop);
  ss_diag_post();
  return false;
}

void CvPrimitiveSetProperty_wrapper(CtData *a, CtData *r) {
  CtData pass;
  CtData *data = (CtData *)a[2].value.ptr;
  if (!pg_property_data(a[1].value.n32, data, 3, &pass)) return ci_fail_status(r);
  CvDataSetStatus(
      r, CvPrimitiveSetProperty((CtPrim)a[0].value.ptr, a[1].value.n32, data ? &pass : nullptr));
}

void CvPolygonSetProperty_wrapper(CtData *a, CtData *r) {
  CtData pass;
  CtData *data = (CtData *)a[3].value.ptr;
  if (!pg_property_data(a[2].value.n32, data, 4, &pass)) return ci_fail_status(r);
  CvDataSetStatus(r, CvPolygonSetProperty((CtPrim)a[0].value.ptr, (CtPoly)a[1].value.ptr,
                                          a[2].value.n32, data ? &pass : nullptr));
}

void CvEdgeSetProperty_wrapper(CtData *a, CtData *r) {
  CtData pass;
  CtData *data = (CtData *)a[3].value.ptr;
  if (!pg_property_data(a[2].value.n32, data, 4, &pass)) return ci_fail_status(r);
  CvDataSetStatus(r, CvEdgeSetProperty((CtPrim)a[0].value.ptr, (CtEdge)a[1].value.ptr,
                                       a[2].value.n32, data ? &pass : nullptr));
}

void CvVertexSetProperty_wrapper(CtData *a, CtData *r) {
  CtData pass;
  CtData *data = (CtData *)a[3].value.ptr;
  if (!pg_property_data(a[2].value.n32, data, 4, &pass)) return ci_fail_status(r);
  CvDataSetStatus(r, CvVertexSetProperty((CtPrim)a[0].value.ptr, (CtVert)a[1].value.ptr,
                                         a[2].value.n32, data ? &pass : nullptr));
}
