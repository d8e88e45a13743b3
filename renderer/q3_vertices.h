/* q3_vertices.h - the per-vertex arrays handed to the kernel's primitive
 * builders (positions, colours, normals, texture coordinates), how a
 * vertex's attribute sets fill an entry, and the combined attribute sets
 * of a geometry. */
#ifndef Q3_VERTICES_H
#define Q3_VERTICES_H

#include "q3_front.h"

typedef struct Q3Vertices {
  CtNat32 count;
  CtFloat *world;       /* 3 per vertex */
  CtFloat *colour;      /* 3 per vertex */
  CtFloat *normal;      /* 3 per vertex */
  CtFloat *uv;          /* 2 per vertex */
  CtNat8 *given_normal; /* 1 where a vertex has its own normal */
  CtBoolean normals;    /* some vertex has its own normal */
  CtBoolean texcoords;  /* some vertex has texture coordinates */
} Q3Vertices;

/* Allocates the arrays, zeroed; false when memory runs out. */
bool q3_vertices_alloc(Q3Vertices *v, CtNat32 count);
void q3_vertices_free(Q3Vertices *v);

/* The values one vertex takes from its attributes, looked up in order. */
typedef struct Q3VertexValues {
  const TQ3ColorRGB *colour; /* null: the current diffuse colour */
  const TQ3Vector3D *normal; /* null: none */
  const TQ3Param2D *uv;      /* null: none */
} Q3VertexValues;

/* The first of sets (null entries allowed) that holds each value. */
Q3VertexValues q3_values_of(const TQ3AttributeSet *sets, int count);
/* Fills entry k: position, colour, normal, texture coordinates (through
 * the current UV transform, stored as (u', 1 - v')). */
void q3_vertex_fill(Q3Vertices *v, CtNat32 k, const TQ3Point3D &position,
                    const Q3VertexValues &values, const Q3StyleState *style);
/* Entries without a normal of their own take the normal given. */
void q3_vertex_default_normal(Q3Vertices *v, CtNat32 k, const CtFloat normal[3]);

/* The unit normal of a loop of points (Newell's method); (0, 0, 1) for a
 * degenerate loop. indices null: the points in order. */
void q3_loop_normal(const CtFloat *world, const CtNat32 *indices, CtNat32 count, CtFloat out[3]);

/* Reverses the first count entries of every array. */
void q3_vertices_reverse(Q3Vertices *v, CtNat32 count);

/* The builder's property list: world, colour (when asked for), then normal
 * and texture coordinates when present; answers the count. */
CtNat32 q3_vertex_properties(const Q3Vertices *v, bool colours, CtProp props[4], CtData data[4]);

/* The geometry's attribute set over the view's current set (a new set the
 * caller disposes), or null when it cannot be made. */
TQ3AttributeSet q3_geometry_set(TQ3ViewObject view, TQ3AttributeSet own);
/* parent inherited by child, as a new set; null when it cannot be made. */
TQ3AttributeSet q3_inherit(TQ3AttributeSet parent, TQ3AttributeSet child);

#endif
