/* pi_internal.h - the polygon constructors' state and shared helpers.
 *
 * The four base contents are remade lazily whenever the default contents
 * change. Vertex values are copied straight into the vertex blocks at the
 * offsets of the constructed contents, so building a polygon costs one
 * block per vertex and one reference per point and nothing else: the
 * per-call scratch lives on the stack, and the mesh's vertex table is a
 * buffer of the module state that only ever grows. */
#ifndef PI_INTERNAL_H
#define PI_INTERNAL_H

#include "pg_internal.h"
#include "cv_poly.h"

#define PI_MODULE_ID 3u

enum { PI_POLYGON, PI_MESH, PI_POLYLINE, PI_POLYLINE_SET, PI_NKINDS };

typedef struct PiGlobals {
  CtContents cached_default;
  CtContents base[PI_NKINDS];
  CtFloat tol;
  CtVert *table; /* vertex handles of the mesh being built */
  /* The last contents chosen, for the common case of one property list
   * used for polygon after polygon. */
  int last_kind;
  CtNat32 last_n;
  CtProp last_props[16];
  CtContents last_contents;
  CtNat32 table_size;
} PiGlobals;

extern PiGlobals *pi_state;

/* Per-call view of the caller's value arrays. */
#define PI_STACK_PROPS 16
typedef struct PiValues {
  CtNat32 n;
  CtNat32 *size;   /* bytes per element of each property */
  CtInt32 *offset; /* offset in the vertex block, -1 when not stored */
  const unsigned char **cursor;
  CtNat32 size_s[PI_STACK_PROPS];
  CtInt32 offset_s[PI_STACK_PROPS];
  const unsigned char *cursor_s[PI_STACK_PROPS];
  CtInt32 world; /* offset of the position in the vertex block */
} PiValues;

CtContents pi_contents_for(int kind, CtNat32 nprops, CtProp props[]);
bool pi_values_open(PiValues *v, CtPrim prim, CtNat32 nprops, CtProp props[], CtData values[]);
void pi_values_close(PiValues *v);
/* A new primitive of the contents and type, with its value readers open in
 * v; null, with nothing left made, when either fails. */
CtPrim pi_prim_create(CtContents c, CtPrimType type, PiValues *v, CtNat32 nprops, CtProp props[],
                      CtData values[]);
/* Copy the values at the cursors into vert and advance them. */
void pi_values_fill(PiValues *v, CtVert vert);
/* Copy element k of every value array into vert. */
void pi_values_fill_at(PiValues *v, CtVert vert, CtNat32 k);
bool pi_same_point(const PiValues *v, CtVert a, CtVert b);

CtStatus pi_check_vertex_props(CtNat32 nprops, CtProp props[]);

#endif
