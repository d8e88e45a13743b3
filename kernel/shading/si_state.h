/* si_state.h - the records of the shading module and its one state
 * record. Everything here is private to kernel/shading; other modules see
 * only the handles of cv_shader.h. */
#ifndef SI_STATE_H
#define SI_STATE_H

#include "cv.h"
#include "cv_shader.h"

#define SI_CLASS_LISTS 8
#define SI_SLOTS 11         /* slot numbers 0..10; 2..10 are stored */
#define SI_MAX_GLOBALS 100
#define SI_GLOBAL_NAMES 1000
#define SI_NAME_MAX 31      /* compiled names are cut to this length */
#define SI_TEXTURE_LEVELS 12

/* One compiled shader's names in one heap block: the compiled name and n
 * strings (entry 0 the user name, then the argument names). */
typedef struct SiShaderStrings {
  struct SiShaderStrings *next;
  CtNat32 count;
  char *compiled_name;
  char *strings[1]; /* count entries; the characters follow */
} SiShaderStrings;

typedef struct SiPrototype {
  struct SiPrototype *next, *prev;
  CtShaderClass cls;
  CtString user_name;
  CtNat32 argument_count;
  CtString *argument_names;
  /* Holder rule: a callback slot. */
  CtFunction slot[SI_SLOTS];
  CtInt32 needs_raytrace;
  CtInt32 uses_parameterisation;
  CtInt32 global_count;
  CtNat8 *used_globals;
} SiPrototype;

typedef struct SiShader {
  /* Holder rule: the kernel's own (one frame). */
  struct SiShader *next; /* the light evaluation chain */
  /* Holder rule: the kernel's own. */
  struct SiShader *live_previous, *live_next; /* every live instance, freed at terminate */
  SiPrototype *prototype;
  CtShaderClass cls;
  void *data;
  CtNat32 references;
} SiShader;

/* Material slots, in the order used for resets and destruction. */
enum { SI_MAT_COLOUR = 0, SI_MAT_TRANSPARENCY, SI_MAT_REFLECTANCE, SI_MAT_REFLECTANCE_USE,
       SI_MAT_DISPLACEMENT, SI_MAT_SLOTS };

typedef struct SiMaterial {
  CtInt32 stamp;
  CtInt32 transparency_on;
  CtInt32 displacement_on;
  CtInt32 uses_parameterisation;
  CtInt32 needs_raytrace;
  /* Holder rule: a counted holder. */
  CtShader slot[SI_MAT_SLOTS];
  CtColour average;
} SiMaterial;

typedef struct SiTexture {
  /* Holder rule: the kernel's own. */
  struct SiTexture *prev, *next; /* cache list links */
  CtNat32 width, height;
  CtNat32 size;
  CtInt32 components;
  CtFloat fsize;
  CtNat8 *texels;
  CtNat8 *level[SI_TEXTURE_LEVELS];
  CtInt32 n;
  CtNat32 smallest_width, smallest_height;
  size_t level_bytes;
  CtInt32 bordered;
  char *name;
  CtInt32 references;
  CtInt32 row_bytes;
} SiTexture;

typedef struct SiGlobalDesc {
  CtInt32 offset;
  CtInt32 index;
  const char *name;
  CtInt32 parameterisation;
} SiGlobalDesc;

typedef struct SiClassList {
  CtShaderClass cls;
  SiPrototype *head;
  CtNat32 count;
  CtString *names; /* cache of CvShaderGetPrototypes, null when stale */
} SiClassList;

/* The view data the pipeline and the filtered texture lookup read: the
 * eye, the kind of projection, the centre of projection (third row of the
 * screen-to-world matrix), the resolution and a world-to-screen
 * projection. */
typedef void (*SiProjectFunc)(const CtPoint *world, CtHPoint *screen);
typedef struct SiViewInfo {
  CtPoint eye;
  CtBoolean perspective;
  CtVector direction;  /* unit view direction */
  CtDouble centre[4];  /* centre of projection, homogeneous */
  CtFloat resolution[2];
  SiProjectFunc project; /* null: no screen footprint can be measured */
} SiViewInfo;

/* Addresses of the current view's values, fetched at every update. */
typedef struct SiViewRefs {
  const CtNat32 *resolution;      /* two */
  const CtFloat *from, *to, *direction;
  const CtDouble *screen_to_world; /* the second of the view's two matrices */
  const CtEnum *projection;
  const CtNat32 *serial;          /* view parameter 22 */
  const CtFloat *view_angle;      /* view parameter 24 */
  const CtFloat *tan_pixel_angle;
} SiViewRefs;

/* Transform module callbacks. */
typedef CtTransformType (*SiXfTypeFunc)(CtTransform transform);
typedef CtStatus (*SiXfVectorFunc)(CtVector *out, const CtVector *in, CtTransform transform);
typedef CtStatus (*SiXfPointFunc)(CtPoint *out, const CtPoint *in, CtTransform transform);
#define SI_PROP_PRIM_TRANSFORM CV_PROP_PRIM_TRANSFORM
typedef CtNat32 (*SiInterruptFunc)(void);
#define SI_TRANSFORM_TYPE_IDENTITY CV_TRANSFORM_TYPE_IDENTITY

/* An environment cube (si_envmap.cpp). */
typedef struct SiEnvironment {
  CtDouble distance, reciprocal;
  CtFloat texel_angle;
  CtFloat cached_width, cached_level;
  CtPoint centre;
  CtNat32 size;
  CtInt32 fixed;
  /* Holder rule: a reference. */
  CtTexture faces[6];
} SiEnvironment;

typedef struct SiState {
  /* Holder rule: the kernel's own. */
  CtFreeList shader_pool, material_pool, prototype_pool, globals_pool, texture_pool;
  CtInt32 render_mode;
  /* Holder rule: a place. */
  CtShader background, foreground; /* places of the handle records (si_slots.cpp) */
  /* Holder rule: the kernel's own. */
  struct SiEnvironment *environment; /* the current one, or null */
  /* Holder rule: the kernel's own. */
  struct SiEnvironment **environments; /* every live environment: a set keyed by
                                          address (si_envmap.cpp), null slots empty */
  size_t environment_room, environment_count;
  /* Holder rule: the kernel's own. */
  CtShader eye_light; /* the kernel's own, never handed out */
  /* Holder rule: the kernel's own. */
  CtSref eye_list;
  /* Holder rule: the kernel's own. */
  SiShader *live_shaders; /* the newest live instance */
  CtNat32 light_count;
  /* Holder rule: a root. */
  CtSref light_list; /* a root of the handle records */
  /* Holder rule: the kernel's own (one frame). */
  CtShader first_light; /* rebuilt from light_list at each frame start */
  SiViewInfo view;
  SiViewRefs view_refs;

  /* Shading globals. */
  CtShaderGlobals globals;
  SiGlobalDesc *descriptors;
  char *global_names;
  CtInt32 global_names_used;
  CtInt32 global_count;
  CtNat32 record_size;
  CtInt32 s_index, t_index;

  /* Controls. */
  CtBoolean shadows;
  CtBoolean shader_raytrace;
  CtBoolean raytrace_pending;
  CtBoolean in_frame;
  CtBitfield transparent_shadow;
  CtNat32 transparent_shadow_limit; /* nested passes, the ray tracer's level */

  /* The kernel's own, held by every primitive that names them. */
  /* Holder rule: the kernel's own. */
  CtMaterial default_material;
  /* Holder rule: the kernel's own. */
  CtShader default_texture_space;
  CtInt32 change_counter;
  CtNat32 bind_serial; /* counts polygon binds */
  /* The bind that last bound a whole primitive's part of the globals
   * (si_shade_bind_lookup) and the change counter and render mode it
   * bound them under: a later bind of another polygon of that primitive,
   * with nothing bound in between, only sets the polygon's own part. */
  CtNat32 prim_bind;
  CtInt32 prim_bind_counter, prim_bind_mode;
  /* Holder rule: the kernel's own (one frame). */
  CtShader prim_bind_foreground;
  /* The globals that depend only on the bound polygon (si_pipe.cpp) hold
   * what loading them gives for the bound polygon (loaded for a layout of
   * this key, and no shader that may change them bound since). */
  CtInt32 polygon_part_ok;
  CtNat32 polygon_part_key;
  /* Descriptor indices of the globals that depend only on the polygon
   * (si_pipe.cpp), found at their first use; -1 for an unknown one. */
  CtInt32 polygon_global_index[10];
  CtInt32 polygon_global_indices_known;
  /* The last answer of whether the shaders that run at a point of a
   * material leave the polygon's part of the globals alone (si_pipe.cpp),
   * and what it was worked out for: the material and the change counter.
   * Cleared when the light chain is rebuilt, the background or foreground
   * is set, or the material destroyed. */
  /* Holder rule: the kernel's own. */
  CtMaterial survives_material;
  CtInt32 survives_counter;
  CtBoolean survives;
  CtVector axis_x, axis_y, axis_minus_y, zero;

  SiClassList lists[SI_CLASS_LISTS];
  SiPrototype *under_construction;
  SiShaderStrings *strings;

  /* Callbacks of other modules, refetched at every update. */
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtFunction rt_initialise, rt_terminate, rt_trace, rt_shadow, rt_hit_point, rt_hit_polygon;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  SiXfTypeFunc xf_type;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  SiXfVectorFunc xf_vector;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  SiXfPointFunc xf_inverse_point;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  SiInterruptFunc check_interrupt;
  CtNat32 *status_word;

  /* Noise tables. */
  CtFloat *gradients; /* 2048 */
  CtInt32 *permutation; /* 512 */
  CtFloat *amplitudes; /* 11 */

  /* Texture caches. */
  /* Holder rule: the kernel's own. */
  SiTexture *image_textures;
  /* Holder rule: the kernel's own. */
  SiTexture *bump_textures;
  const void *build_source;
} SiState;

extern SiState *si_state;

#endif
