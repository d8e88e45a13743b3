/* go_check.cpp - what a finished intersection must leave: every cut edge
 * vertex met by an even number of cut edges (the cuts close into loops),
 * and no open edge in a mesh that had none. */
#include <algorithm>

#include "core/mm_alloc.h"
#include "go_mesh.h"

using namespace go;

CtNat32 go_mesh_open_edges(const GoMesh *m) {
  CtNat32 n = 0;
  CtEdge first = first_edge(m), e = first;
  if (e) do {
      if (!e_poly(m, e, 0) || !e_poly(m, e, 1)) n++;
      e = e_next(m, e);
    } while (e && e != first);
  return n;
}

CtStatus go_mesh_cuts_closed(const GoMesh *m, CtBoolean *closed) {
  *closed = CV_TRUE;
  CtNat32 n = 0;
  CtEdge first = first_edge(m), e = first;
  if (e) do {
      if (e_flags(m, e) & GO_EDGE_FLAG_CUT) n += 2;
      e = e_next(m, e);
    } while (e && e != first);
  if (!n) return 0;
  auto *ends = static_cast<CtVert *>(mm_alloc(n * sizeof(CtVert)));
  if (!ends) return go_out_of_memory();
  n = 0;
  e = first;
  do {
    if (e_flags(m, e) & GO_EDGE_FLAG_CUT) {
      ends[n++] = e_vert(m, e, 0);
      ends[n++] = e_vert(m, e, 1);
    }
    e = e_next(m, e);
  } while (e && e != first);
  std::sort(ends, ends + n);
  for (CtNat32 i = 0; i < n;) {
    CtNat32 j = i;
    while (j < n && ends[j] == ends[i]) j++;
    if ((j - i) % 2) *closed = CV_FALSE;
    i = j;
  }
  mm_free(ends);
  return 0;
}
