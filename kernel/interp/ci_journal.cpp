/* ci_journal.cpp - the statements of journalled API calls, written from
 * the functions' registrations.
 *
 * A statement is the result's pointer name and "=" (for a handle result),
 * the function's name and its arguments by their registered types:
 * handles as pointer names (a driver by the variable that names it),
 * numbers, strings, records as lists of their floats or doubles, sized
 * arrays as lists of their elements, and an array without a size as a
 * list of as many elements as the nearest count argument before it says.
 * A CtData argument becomes its own statement filling ADV, a property
 * value (a CtData after a property argument) a declared array, a matrix
 * given by its address a declared CtMatrix passed by reference. Outputs
 * other than handles are left for the replay to prepare.
 *
 * A function whose array lengths follow from several arguments has length
 * rules (ci_lengths.h): its arrays are as long as they say, and a call
 * that did not read them whole writes only what it left behind. */
#include <string.h>

#include "ci_interp.h"
#include "ci_lengths.h"
#include "ss_journ.h"

static bool ci_is_handle_code(CtNat32 code) { return code == CV_TYPE_POINTER; }

/* A driver by the name it is registered under, which the driver
 * registrations declare as a variable. */
static void ci_journal_driver(const void *driver) {
  if (!driver) {
    ss_journal_write_word("CV_NULL_DRIVER");
    return;
  }
  CtNat32 count = 0;
  const char *const *names = nullptr;
  if (CvDriverGetList(&count, &names) == CV_STATUS_OK)
    for (CtNat32 k = 0; names && k < count; k++)
      if (CvDriverFindFromName(names[k]) == driver && ci_find_variable(names[k])) {
        ss_journal_write_word(names[k]);
        return;
      }
  ss_journal_write_pointer(driver);
}

static void ci_journal_list(CtNat32 code, CtNat32 count, const void *elements) {
  if (!elements) count = 0;
  switch (code) {
  case CV_TYPE_INT32: ss_journal_write_int32_list(count, (const CtInt32 *)elements); break;
  case CV_TYPE_FLOAT: ss_journal_write_float_list(count, (const CtFloat *)elements); break;
  case CV_TYPE_DOUBLE: ss_journal_write_double_list(count, (const CtDouble *)elements); break;
  case CV_TYPE_POINTER: ss_journal_write_pointer_list(count, (const void *const *)elements); break;
  default: ss_journal_write_nat32_list(count, (const CtNat32 *)elements); break;
  }
}

/* A record copied into the value, or given as a pointer to its elements
 * (three doubles for a point of the implicit primitives). */
static void ci_journal_record(CtNat32 code, const CtData &d) {
  const void *v = d.type == CV_TYPE_POINTER ? d.value.ptr : &d.value;
  if (!v) {
    ss_journal_write_pointer(nullptr);
    return;
  }
  switch (code) {
  case CV_TYPE_COLOUR: ss_journal_write_colour((const CtColour *)v); break;
  case CV_TYPE_VECTOR: ss_journal_write_vector((const CtVector *)v); break;
  case CV_TYPE_POINT: ss_journal_write_point((const CtPoint *)v); break;
  case CV_TYPE_HPOINT: ss_journal_write_hpoint((const CtHPoint *)v); break;
  case CV_TYPE_BOUNDS: ss_journal_write_bounds((const CtBounds *)v); break;
  case CV_TYPE_DOUBLE_POINT: ss_journal_write_double_point((const CtDoublePoint *)v); break;
  case CV_TYPE_DOUBLE_VECTOR: ss_journal_write_double_vector((const CtDoubleVector *)v); break;
  }
}

static void ci_journal_scalar(const CiType *type, const CtData &d) {
  switch (type->code) {
  case CV_TYPE_INT32: ss_journal_write_int32(d.value.i32); break;
  case CV_TYPE_FLOAT: ss_journal_write_float(d.value.f32); break;
  case CV_TYPE_DOUBLE: ss_journal_write_double(d.value.f64); break;
  case CV_TYPE_BOOLEAN: ss_journal_write_boolean(d.value.i32 ? CV_TRUE : CV_FALSE); break;
  case CV_TYPE_STRING: ss_journal_write_string(d.value.str ? d.value.str : ""); break;
  case CV_TYPE_POINTER:
    if (!strcmp(type->name, "CtDriver"))
      ci_journal_driver(d.value.ptr);
    else
      ss_journal_write_pointer(d.value.ptr);
    break;
  case CV_TYPE_COLOUR:
  case CV_TYPE_VECTOR:
  case CV_TYPE_POINT:
  case CV_TYPE_HPOINT:
  case CV_TYPE_BOUNDS:
  case CV_TYPE_DOUBLE_POINT:
  case CV_TYPE_DOUBLE_VECTOR: ci_journal_record(type->code, d); break;
  default: ss_journal_write_nat32(d.value.n32); break;
  }
}

/* ---- The polygon constructors ----
 * Their functions take the property data as a list of CtData values; the
 * command form takes one float array per property, as many values as the
 * primitive has vertices. */

static const CtNat32 *ci_nat32s(const CtData &d) { return (const CtNat32 *)d.value.ptr; }

static CtNat32 ci_sum(const CtNat32 *v, CtNat32 n) {
  CtNat32 sum = 0;
  for (CtNat32 k = 0; v && k < n; k++) sum += v[k];
  return sum;
}

/* Vertices that indices refer to: the highest index and one. */
static CtNat32 ci_vertex_count(const CtNat32 *indices, CtNat32 n) {
  CtNat32 count = 0;
  for (CtNat32 k = 0; indices && k < n; k++)
    if (indices[k] + 1 > count) count = indices[k] + 1;
  return count;
}

/* The properties (the first `nprops`) and one list of `nverts` values each. */
static void ci_journal_vertex_data(CtNat32 nverts, CtNat32 nprops, const CtProp *props,
                                   const CtData *values) {
  ss_journal_write_nat32(nprops);
  ci_journal_list(CV_TYPE_NAT32, props ? nprops : 0, props);
  for (CtNat32 k = 0; props && values && k < nprops; k++) {
    ss_journal_write_word("[");
    ss_journal_write_vertex_values(nverts, props[k], values[k].value.ptr);
    ss_journal_write_word("]");
  }
}

/* (nverts, nprops, props, values) */
static void ci_journal_polygon(const CtData *a, CtNat32 line) {
  const CtNat32 nprops = line && a[1].value.n32 > 1 ? 1 : a[1].value.n32;
  ss_journal_write_nat32(a[0].value.n32);
  ci_journal_vertex_data(a[0].value.n32, nprops, (const CtProp *)a[2].value.ptr,
                         (const CtData *)a[3].value.ptr);
}

/* (npolys, nloops or null, nverts, indices, nprops, props, values), or
 * without nloops (`loops` false). */
static void ci_journal_mesh(const CtData *a, bool loops, CtNat32 line) {
  const CtNat32 npolys = a[0].value.n32;
  int k = 1;
  CtNat32 nloops = npolys;
  if (loops) {
    const CtNat32 *per_poly = ci_nat32s(a[k++]);
    if (per_poly) nloops = ci_sum(per_poly, npolys);
    ss_journal_write_nat32(npolys);
    ci_journal_list(CV_TYPE_NAT32, per_poly ? npolys : 0, per_poly);
  } else {
    ss_journal_write_nat32(npolys);
  }
  const CtNat32 *nverts = ci_nat32s(a[k++]);
  const CtNat32 *indices = ci_nat32s(a[k++]);
  const CtNat32 nindices = ci_sum(nverts, nloops);
  ci_journal_list(CV_TYPE_NAT32, nverts ? nloops : 0, nverts);
  ci_journal_list(CV_TYPE_NAT32, indices ? nindices : 0, indices);
  const CtNat32 nprops = line && a[k].value.n32 > 1 ? 1 : a[k].value.n32;
  ci_journal_vertex_data(ci_vertex_count(indices, nindices), nprops,
                         (const CtProp *)a[k + 1].value.ptr, (const CtData *)a[k + 2].value.ptr);
}

/* Writes the arguments of a function whose command form differs from its
 * C form; false for every other function. */
static bool ci_journal_special(CtString name, const CtData *a) {
  if (!strcmp(name, "CvPrimitiveCreatePolygon"))
    ci_journal_polygon(a, 0);
  else if (!strcmp(name, "CvPrimitiveCreatePolyLine"))
    ci_journal_polygon(a, 1);
  else if (!strcmp(name, "CvPrimitiveCreateMesh"))
    ci_journal_mesh(a, true, 0);
  else if (!strcmp(name, "CvPrimitiveCreateMeshOld"))
    ci_journal_mesh(a, false, 0);
  else if (!strcmp(name, "CvPrimitiveCreatePolyLineSet"))
    ci_journal_mesh(a, false, 1);
  else
    return false;
  return true;
}

/* True when the call read every element its length rules name, each
 * length fitting a list; otherwise writes what the call left. */
static bool ci_journal_lengths_read(const CiLengths &rules, const CtData *args, CtNat32 n,
                                    const CtData *result) {
  const CiCallArgs call{args, false};
  bool whole = rules.read_all(call, result);
  for (CtNat32 k = 0; whole && k < rules.count; k++)
    whole = rules.rules[k].arg <= n && rules.rules[k].length(call) <= UINT32_MAX;
  if (!whole && rules.failed) rules.failed(call);
  return whole;
}

/* An array argument by its length rule. */
static void ci_journal_ruled_array(const CiLength &rule, CtNat32 code, const CtData *args) {
  const CiCallArgs call{args, false};
  if (rule.write && args[rule.arg - 1].value.ptr)
    rule.write(call);
  else
    ci_journal_list(code, (CtNat32)rule.length(call), args[rule.arg - 1].value.ptr);
}

static void ci_journal_statement(CtString name, const CtData *args, CtNat32 n,
                                 const CtData *result) {
  const CiFunction *f = ci_state ? ci_find_function(name) : nullptr;
  if (!f) return;
  if (f->lengths && !ci_journal_lengths_read(*f->lengths, args, n, result)) return;
  /* A handle result, or a FILE* one (CvFileOpen's). */
  if (result && f->return_type->code == CV_TYPE_POINTER &&
      (f->return_desc->kind == CI_PLAIN || f->return_desc->kind == CI_POINTER) && result->value.ptr)
    ss_journal_write_pointer(result->value.ptr);
  ss_journal_write_name(name);
  if (ci_journal_special(name, args)) {
    ss_journal_flush_line();
    return;
  }
  CtNat32 count = 0;    /* the last count argument seen */
  CtNat32 property = 0; /* the last property argument seen */
  CtNat32 k = 0;
  for (const CiArg *a = f->args; a && k < n; a = a->next, k++) {
    const CiTypeDesc *shape = ci_effective_desc(a->type, a->desc);
    const CtData &d = args[k];
    const CtNat32 code = a->type->code;
    const CiLength *rule = f->lengths ? ci_find_length(*f->lengths, k + 1) : nullptr;
    if (rule && shape->kind == CI_UNSIZED) {
      ci_journal_ruled_array(*rule, code, args);
    } else if (shape->kind == CI_SIZED || shape->kind == CI_UNSIZED) {
      CtNat32 elements = shape->kind == CI_SIZED ? shape->count : count;
      if (shape->kind == CI_SIZED && shape->count == 16 && code == CV_TYPE_DOUBLE)
        ss_journal_write_matrix((const CtDouble *)d.value.ptr);
      else
        ci_journal_list(code, elements, d.value.ptr);
    } else if (shape->kind == CI_POINTER) {
      if (code == CV_TYPE_DATA && !a->is_output) {
        if (property && d.value.ptr)
          ss_journal_declare_array(property, (const CtData *)d.value.ptr);
        else if (d.value.ptr)
          ss_journal_write_data((const CtData *)d.value.ptr);
        else
          ss_journal_write_pointer(nullptr);
      } else if (!a->is_output && !strcmp(a->type->name, "CtMatrix")) {
        ss_journal_declare_matrix((const CtDouble *)d.value.ptr);
      } else if (!a->is_output) {
        ss_journal_write_pointer(d.value.ptr);
      }
    } else if (a->is_output && !ci_is_handle_code(code)) {
      ss_journal_write_output();
    } else {
      ci_journal_scalar(a->type, d);
    }
    if (code == CV_TYPE_NAT32 && shape->kind == CI_PLAIN) count = d.value.n32;
    property = !strcmp(a->type->name, "CtProp") ? d.value.n32 : 0;
  }
  ss_journal_flush_line();
}

void ci_journal_start(void) { ss_journal_set_statement_writer(ci_journal_statement); }
void ci_journal_stop(void) { ss_journal_set_statement_writer(nullptr); }
