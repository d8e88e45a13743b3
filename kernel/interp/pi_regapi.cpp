/* pi_regapi.cpp - the polygon constructors as the interpreter sees them.
 *
 * The constructors take one CtData per vertex property, tagged as a float
 * pointer; a command gives the property data as separate float arrays (at
 * most four, the later ones optional) and the wrappers gather them. Every
 * count that a constructor reads an array by is checked against that
 * array before the call; any failure answers a null primitive. */
#include "ci_rows.h"
#include "core/ss_diagn.h"

static const CtNat32 PI_MAX_DATA = 4;

enum { PI_MSG_SHORT_VALUES = 651, PI_MSG_NO_VALUES = 655 };

/* Posts 655: the property count asks for the values at argument
 * `argument` (property k + 1 of nprops), which the command left off. */
static void pi_post_no_values(int argument, CtNat32 k, CtNat32 nprops) {
  ci_report_position();
  ss_diag_begin(CV_STATUS_ERROR_ARGUMENT, PI_MSG_NO_VALUES, CV_MODULE_INTERP);
  ss_diag_arg_int(argument);
  ss_diag_arg_nat(k + 1);
  ss_diag_arg_nat(nprops);
  ss_diag_post();
}

/* The data list from the float arrays at a[first]..; false after 655 when
 * the property count asks for an array the command left off. */
static bool pi_gather(CtData *a, int first, CtNat32 nprops, CtData *list) {
  for (CtNat32 k = 0; k < nprops; k++) {
    void *elements = a[first + (int)k].value.array.elements;
    if (!elements) {
      pi_post_no_values(first + (int)k + 1, k, nprops);
      return false;
    }
    list[k].type = CV_TYPE_FLOAT_PTR;
    list[k].value.ptr = elements;
  }
  return true;
}

/* The constructor copies each stored vertex property's bytes from its
 * float array, one vertex after another: every array must hold what
 * nverts vertices take (a property not stored in vertices is not read).
 * A short array posts 651 with its argument number. */
static bool pi_values_fit(const CtData *a, int first, CtNat32 nprops, const CtData &props,
                          uint64_t nverts) {
  const CtProp *list = (const CtProp *)props.value.array.elements;
  for (CtNat32 k = 0; k < nprops && k < props.value.array.count; k++) {
    CtNat32 size = 0;
    if ((list[k] >> 8) != 4 || CvPropertyEnquire(list[k], nullptr, nullptr, nullptr, &size) ||
        !size)
      continue;
    const CtData &values = a[first + (int)k];
    const uint64_t have = values.value.array.count, need = (nverts * size + 3) / 4;
    if (have >= need) continue;
    ci_report_position();
    ss_diag_begin(CV_STATUS_ERROR_ARGUMENT, PI_MSG_SHORT_VALUES, CV_MODULE_INTERP);
    ss_diag_arg_nat((CtNat32)(first + (int)k + 1));
    ss_diag_arg_nat((CtNat32)have);
    ss_diag_arg_nat(nverts > UINT32_MAX ? UINT32_MAX : (CtNat32)nverts);
    ss_diag_arg_nat(need > UINT32_MAX ? UINT32_MAX : (CtNat32)need);
    ss_diag_post();
    return false;
  }
  return true;
}

/* The vertices a mesh's index list makes: its largest index plus one. */
static uint64_t pi_mesh_vertices(const CtData &indices) {
  const CtNat32 *v = (const CtNat32 *)indices.value.array.elements;
  uint64_t largest = 0;
  for (CtNat32 k = 0; v && k < indices.value.array.count; k++)
    if (v[k] > largest) largest = v[k];
  return largest + 1;
}

static CtNat32 pi_clamp(CtNat32 nprops) { return nprops > PI_MAX_DATA ? PI_MAX_DATA : nprops; }

/* The sum of the first n entries of a counts array. */
static uint64_t pi_sum(const CtData &counts, CtNat32 n) {
  const CtNat32 *v = (const CtNat32 *)counts.value.array.elements;
  uint64_t sum = 0;
  for (CtNat32 k = 0; k < n; k++) sum += v[k];
  return sum;
}

/* A counts array must hold at least n entries before it is summed. */
static bool pi_holds(const CtData &counts, CtNat32 n, CtNat32 argument) {
  return counts.value.array.count >= n || ci_check_count(counts.value.array.count, n, argument);
}

static CtNat32 *pi_nat32s(const CtData &d) { return (CtNat32 *)d.value.array.elements; }
static CtProp *pi_props(const CtData &d) { return (CtProp *)d.value.array.elements; }

static void CvPrimitiveCreatePolygon_wrapper(CtData *a, CtData *r) {
  ci_fail_handle(r);
  const CtNat32 nprops = pi_clamp(a[1].value.n32);
  CtData list[PI_MAX_DATA] = {};
  if (!pi_gather(a, 3, nprops, list)) return;
  if (!ci_check_array_count(a[2].value.array.count, nprops, 3)) return;
  if (!pi_values_fit(a, 3, nprops, a[2], a[0].value.n32)) return;
  CvDataSetGenericPtr(r, CvPrimitiveCreatePolygon(a[0].value.n32, nprops, pi_props(a[2]), list));
}

static void CvPrimitiveCreateMesh_wrapper(CtData *a, CtData *r) {
  ci_fail_handle(r);
  const CtNat32 npolys = a[0].value.n32;
  const CtNat32 nprops = pi_clamp(a[4].value.n32);
  CtData list[PI_MAX_DATA] = {};
  if (!pi_gather(a, 6, nprops, list)) return;
  CtNat32 *loops = nullptr;
  uint64_t nloops = npolys;
  if (a[1].value.array.count) {
    if (!pi_holds(a[1], npolys, 2)) return;
    loops = pi_nat32s(a[1]);
    nloops = pi_sum(a[1], npolys);
  }
  /* More loops than the array can hold fail here, so the sum below stays
   * inside the array. */
  if (nloops > a[2].value.array.count && !ci_check_count(a[2].value.array.count, nloops, 3)) return;
  if (!ci_check_count(a[3].value.array.count, pi_sum(a[2], (CtNat32)nloops), 4)) return;
  if (!ci_check_array_count(a[5].value.array.count, nprops, 6)) return;
  if (!pi_values_fit(a, 6, nprops, a[5], pi_mesh_vertices(a[3]))) return;
  CvDataSetGenericPtr(r, CvPrimitiveCreateMesh(npolys, loops, pi_nat32s(a[2]), pi_nat32s(a[3]),
                                               nprops, pi_props(a[5]), list));
}

/* Every polygon with one loop: the mesh function without loop counts. */
static void CvPrimitiveCreateMeshOld_wrapper(CtData *a, CtData *r) {
  ci_fail_handle(r);
  const CtNat32 npolys = a[0].value.n32;
  const CtNat32 nprops = pi_clamp(a[3].value.n32);
  CtData list[PI_MAX_DATA] = {};
  if (!pi_gather(a, 5, nprops, list)) return;
  if (!ci_check_array_count(a[1].value.array.count, npolys, 2)) return;
  if (!ci_check_count(a[2].value.array.count, pi_sum(a[1], npolys), 3)) return;
  if (!ci_check_array_count(a[4].value.array.count, nprops, 5)) return;
  if (!pi_values_fit(a, 5, nprops, a[4], pi_mesh_vertices(a[2]))) return;
  CvDataSetGenericPtr(r, CvPrimitiveCreateMesh(npolys, nullptr, pi_nat32s(a[1]), pi_nat32s(a[2]),
                                               nprops, pi_props(a[4]), list));
}

/* One property only, whatever the property count says. */
static void CvPrimitiveCreatePolyLine_wrapper(CtData *a, CtData *r) {
  ci_fail_handle(r);
  if (!ci_check_array_count(a[2].value.array.count, 1, 3)) return;
  CtData list[1] = {};
  if (!pi_gather(a, 3, 1, list) || !pi_values_fit(a, 3, 1, a[2], a[0].value.n32)) return;
  CvDataSetGenericPtr(r, CvPrimitiveCreatePolyLine(a[0].value.n32, 1, pi_props(a[2]), list));
}

static void CvPrimitiveCreatePolyLineSet_wrapper(CtData *a, CtData *r) {
  ci_fail_handle(r);
  const CtNat32 nlines = a[0].value.n32;
  if (!ci_check_array_count(a[1].value.array.count, nlines, 2)) return;
  if (!ci_check_count(a[2].value.array.count, pi_sum(a[1], nlines), 3)) return;
  if (!ci_check_array_count(a[4].value.array.count, 1, 5)) return;
  CtData list[1] = {};
  if (!pi_gather(a, 5, 1, list) || !pi_values_fit(a, 5, 1, a[4], pi_mesh_vertices(a[2]))) return;
  CvDataSetGenericPtr(r, CvPrimitiveCreatePolyLineSet(nlines, pi_nat32s(a[1]), pi_nat32s(a[2]), 1,
                                                      pi_props(a[4]), list));
}

static const CiRow pi_functions[] = {
    CI_FN_WRAP(CvPrimitiveCreatePolygon, 0x30001, "CtPrim", "CtNat32", "CtNat32", "CtProp[]",
               "CtFloat[]", ">CtFloat[]", ">CtFloat[]", ">CtFloat[]"),
    CI_FN_WRAP(CvPrimitiveCreateMeshOld, 0, "CtPrim", "CtNat32", "CtNat32[]", "CtNat32[]",
               "CtNat32", "CtProp[]", "CtFloat[]", ">CtFloat[]", ">CtFloat[]", ">CtFloat[]"),
    CI_FN_WRAP(CvPrimitiveCreateMesh, 0x30002, "CtPrim", "CtNat32", "CtNat32[]", "CtNat32[]",
               "CtNat32[]", "CtNat32", "CtProp[]", "CtFloat[]", ">CtFloat[]", ">CtFloat[]",
               ">CtFloat[]"),
    CI_FN_WRAP(CvPrimitiveCreatePolyLine, 0x30003, "CtPrim", "CtNat32", "CtNat32", "CtProp[]",
               "CtFloat[]"),
    CI_FN_WRAP(CvPrimitiveCreatePolyLineSet, 0, "CtPrim", "CtNat32", "CtNat32[]", "CtNat32[]",
               "CtNat32", "CtProp[]", "CtFloat[]"),
};

CtStatus pi_register_api(void) {
  ci_register_rows(pi_functions, CI_COUNT(pi_functions));
  return CV_STATUS_OK;
}
