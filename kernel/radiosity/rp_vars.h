/* rp_vars.h - the radiosity solver's records and its one state record.
 *
 * The mesh lives in solved copies of the scene's polygon primitives: each
 * copy's polygons are triangle elements, linked into a ring through their
 * next property, and every element names its patch (the unit that shoots)
 * and its three edges (shared with the neighbours, so that splits stay
 * conforming). Vertex colours carry the radiosity. */
#ifndef RP_VARS_H
#define RP_VARS_H

#include "cv.h"

struct RpEntity;
struct RpSource;

/* A unit that shoots: made from one element, owning its later halves. */
typedef struct RpPatch {
  struct RpPatch *next;
  struct RpEntity *owner;
  CtFloat unshot[3];
  CtFloat area;
  CtVert vertex[3];
  CtFloat *plane; /* the element's plane: normal and offset */
  /* The vertices' positions, read while other copies' offsets are
   * current. */
  CtFloat corner[3][3];
} RpPatch;

/* An edge shared by the triangles on either side. poly[0] runs from
 * vertex[0] to vertex[1], poly[1] the other way (null on a border). */
typedef struct RpEdge {
  CtPoly poly[2];
  CtVert vertex[2];
  struct RpEdge *next; /* in vertex[0]'s edge list */
} RpEdge;

typedef struct RpMesh {
  struct RpMesh *next;
  RpPatch *patches;
  CtPoly ring; /* the element ring's last polygon */
} RpMesh;

/* Kind word: low byte receiver or light geometry; bits 16-23 normals. */
#define RP_KIND_RECEIVER 0x0fu
#define RP_KIND_LIGHT 0xf0u
#define RP_KIND_MASK 0xffu
#define RP_KIND_NORMALS 0xf00000u
#define RP_KIND_NO_NORMALS 0x0f0000u

/* One solved polygon primitive. */
typedef struct RpEntity {
  /* Holder rule: the kernel's own. */
  CtPrim scene; /* the primitive of the expanded scene */
  /* Holder rule: the kernel's own. */
  CtPrim copy; /* its solved copy */
  CtPoly ring; /* the element ring's last polygon */
  CtNat32 id;
  CtNat32 kind;
  /* Holder rule: the kernel's own. */
  CtMaterial material;
  CtFloat plane[4]; /* of the copy's first polygon */
  struct RpSource *light;
  RpMesh *mesh;
  struct RpEntity *next;
  CtColour average; /* the material's average colour */
  CtFloat rho;      /* the material's diffuse reflectivity */
  CtFloat area;     /* of its elements */
  CtFloat visible_area;
} RpEntity;

/* Source kinds. */
enum { RP_SOURCE_PATCH = 0, RP_SOURCE_AREA = 1, RP_SOURCE_POINT = 2, RP_SOURCE_DISTANT = 3 };

typedef struct RpSource {
  CtNat32 kind;
  /* Holder rule: the kernel's own. */
  CtPrim geometry;  /* area light: the light's primitive */
  RpPatch *patch;   /* patch shooter */
  RpEntity *entity; /* area light: its geometry */
  CtFloat xyz[3];   /* point: position; distant: unit direction */
  CtFloat power[3];
  struct RpSource *next;
} RpSource;

/* Byte offsets of the properties the solver reads, for one contents. */
typedef struct RpOffsets {
  CtContents contents;
  CtInt32 prim_verts, prim_polys, prim_npolys, prim_nverts;
  CtInt32 poly_rad_edges, poly_area, poly_aspect, poly_plane, poly_rad_patch, poly_next, poly_prev,
      poly_vrefs, poly_flags, poly_nverts;
  CtInt32 vert_world, vert_normal, vert_colour, vert_delta, vert_flags, vert_rad_edge, vert_next;
} RpOffsets;

/* Element flag: skip in the refinement pass that made it. */
#define RP_POLY_FLAG_SKIP 0x100u
/* Vertex flag: visible from the eye (or view dependence is off). */
#define RP_VERT_FLAG_VISIBLE 0x2u

/* Level flags: the counts the caller set. */
#define RP_LEVEL_PATCHES 1u
#define RP_LEVEL_ELEMENTS 2u
#define RP_LEVEL_SOURCES 4u
#define RP_LEVEL_ALL 7u

/* Counters kept by the mesh and the shooting. */
typedef struct RpCounters {
  CtNat32 entities, meshes, patches, elements, light_elements, edges, vertices, vrefs, rays;
} RpCounters;

typedef CtStatus (*RpInterruptCheck)(void);

typedef struct RpState {
  CtFloat light_area, receiver_area, visible_area, initial_unshot;
  /* The unshot power that point and distant lights have brought to the
   * patches since the sources were last rewound. */
  CtFloat primary_unshot;
  CtFloat min_element_area, radiance_cutoff;
  CtNat32 level_flags;
  /* Holder rule: the kernel's own. */
  CtMaterial default_material;
  /* Holder rule: the kernel's own. */
  CtShader radiosity_shader;
  CtNat32 quality, iterations, steps_completed;
  CtBoolean view_dependence, shadows, ambient_on;
  CtNat32 num_sources, num_patches, init_elements, max_elements, refine_every;
  CtFloat mesh_cutoff, mesh_accuracy;
  CtNat32 ff_accuracy;
  CtNat8 min_samples, max_samples;
  CtFloat min_area, converge;
  CtNat32 statistics[6];
  CtInt32 patch_depth, source_depth, start_depth, element_depth;
  CtNat32 light_polygons, receiver_polygons;
  /* Holder rule: the kernel's own. */
  CtPref temporaries;
  /* Holder rule: the kernel's own. */
  CtPref saved_scene;
  RpOffsets offsets;
  RpCounters count;
  CtNat8 sample_row;
  CtStatus *status_word;
  CtStatus status_stand_in;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  RpInterruptCheck interrupt_check;

  /* Module-wide values. */
  CtNat32 stage; /* 0 no scene, 1 scene built, 3 radiosity zeroed */
  CtNat32 primary_count;
  CtBoolean out_of_memory;
  CtBoolean debug;
  /* Holder rule: the kernel's own. */
  CtPref solution;
  /* Holder rule: the kernel's own. */
  CtPref retired; /* earlier solutions, destroyed with the current one */
  /* Holder rule: the kernel's own. */
  CtMaterial *solution_materials; /* the solved copies' own materials */
  CtNat32 solution_material_count;
  CtColour ambient;
  CtFloat average_radiance[3], log_average_radiance[3];

  /* Pools. */
  /* Holder rule: the kernel's own. */
  CtFreeList entity_pool, mesh_pool, edge_pool, source_pool, patch_pool;

  /* The scene. */
  RpEntity *entities, *last_entity;
  CtNat32 next_id;
  /* Holder rule: the kernel's own. */
  CtPref expanded;
  /* Holder rule: the kernel's own. */
  CtPref visibility_list;
  CtFloat box[6]; /* min x, y, z, max x, y, z of the receivers' vertices */
  CtFloat diagonal;

  /* Sources and the primary cursor. */
  RpSource *primaries;
  RpSource *cursor;
  RpMesh *cursor_mesh;
  RpPatch *cursor_patch;
  CtPoint eye;

  /* Scratch of the secondary selection. */
  RpPatch **selected;
  CtFloat *selected_weight;
  CtNat32 selected_capacity;
  /* Every receiver patch, from index 1 on (rp_patch_array); null until the
   * first secondary selection after a reset. */
  RpPatch **patch_array;
  CtNat32 patch_array_count;
  CtNat32 vertices_since_poll;
  uint64_t gathers; /* shooter-vertex pairs gathered, for benchmarks */
  CtBoolean interrupted;

  /* The elements the mesh may hold (CV_CONTROL_RADIOS_ELEMENT_BUDGET), and
   * whether a split was left out for it in the current execute. */
  CtNat32 element_budget;
  CtBoolean over_budget;
  CtNat32 work_since_poll; /* mesh work (elements visited, splits) since the last poll */
  CtNat32 poll_every;      /* the work between two polls, RP_POLL_WORK */
  /* Told of every split while the initial mesh is made. */
  struct RpSplitWatch *split_watch;
} RpState;

/* Told that a split left kept in the ring with added right after it. */
typedef struct RpSplitWatch {
  void (*made)(struct RpSplitWatch *watch, CtPoly kept, CtPoly added);
} RpSplitWatch;

extern RpState *rp_state;

/* The solution stages. */
enum { RP_STAGE_NONE = 0, RP_STAGE_BUILT = 1, RP_STAGE_ZEROED = 3 };

#endif
