/* cv_shader.h - the shader interface module "cvshader" (id 5): shader
 * classes, prototypes, instances and their arguments, reference lists, the
 * shading-globals record, background and foreground slots, materials,
 * primitive shader properties and textures.
 *
 * A shader is registered once as a prototype (class, user name, argument
 * names, callbacks); instances are made from prototypes by class and user
 * name and carry their own argument values. Everything a shader reads or
 * writes while shading lives in the one shading-globals record, whose
 * address never moves while the module is initialised. */
#ifndef CV_SHADER_H
#define CV_SHADER_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_geom.h"
#include "cv_image.h"
#include "cv_status.h"
#include "cv_types.h"

/* Shader classes. */
typedef CtNat32 CtShaderClass;
#define CV_SHADER_CLASS_COLOUR 0x50001u
#define CV_SHADER_CLASS_REFLECTANCE 0x50002u
#define CV_SHADER_CLASS_TRANSPARENCY 0x50003u
#define CV_SHADER_CLASS_DISPLACEMENT 0x50004u
#define CV_SHADER_CLASS_TEXTURE_SPACE 0x50005u
#define CV_SHADER_CLASS_FOREGROUND 0x50006u
#define CV_SHADER_CLASS_BACKGROUND 0x50007u
#define CV_SHADER_CLASS_LIGHT 0x50008u
#define CV_SHADER_CLASS_REFLECTANCE_USE 0x50009u

/* Controls of the shading module. */
#define CV_CONTROL_DEFAULT_COLOUR 0x50001u       /* CV_TYPE_STRING */
#define CV_CONTROL_DEFAULT_REFLECTANCE 0x50002u  /* CV_TYPE_STRING */
#define CV_CONTROL_DEFAULT_DISPLACEMENT 0x50003u /* CV_TYPE_STRING */
#define CV_CONTROL_DEFAULT_TRANSPARENCY 0x50004u /* CV_TYPE_STRING */
#define CV_CONTROL_SHADOWS 0x50005u              /* CV_TYPE_BOOLEAN */
#define CV_CONTROL_SHADER_RAYTRACE 0x50006u      /* CV_TYPE_BOOLEAN */
#define CV_CONTROL_TRANSPARENT_SHADOW 0x50007u   /* CV_TYPE_BITFIELD */

/* Pools of the shading module. */
#define CV_POOL_SHADER 0x50001u
#define CV_POOL_MATERIAL 0x50002u
#define CV_POOL_PROTOTYPE 0x50003u
#define CV_POOL_TEXTURE 0x50004u
#define CV_POOL_GLOBALS 0x50005u

/* Primitive shader properties declared by the module. */
#define CV_PROP_PRIM_MATERIAL 271u
#define CV_PROP_PRIM_TEXSPACE 272u

/* Callback slots of a prototype. */
#define CV_SHADER_SLOT_EVALUATE 2
#define CV_SHADER_SLOT_EVALUATE_FULL 3
#define CV_SHADER_SLOT_PARAMETERS_CHANGED 4
#define CV_SHADER_SLOT_INIT_INSTANCE 5
#define CV_SHADER_SLOT_RELEASE 6
#define CV_SHADER_SLOT_CREATE_INSTANCE 7
#define CV_SHADER_SLOT_FREE_INSTANCE 8
#define CV_SHADER_SLOT_GET_ARG 9
#define CV_SHADER_SLOT_SET_ARG 10

/* Callback signatures, by slot. */
typedef void (*CtShaderDataFunc)(void *data); /* 2, 3, 4, 5, 6, 8 */
typedef void *(*CtShaderCreateFunc)(void);    /* 7 */
typedef void (*CtShaderArgFunc)(void *data, CtNat32 index, CtData *value); /* 9, 10 */

typedef struct SiShader *CtShader;
typedef struct SiMaterial *CtMaterial;
typedef struct SiTexture *CtTexture;
typedef CtGref CtSref; /* a ring whose items are CtShader */

/* The shading-globals record. Pointer slots hold the address of their
 * value; the pipeline points them at vertex data or at the storage fields
 * inside the record. Shaders find fields by name through
 * CvShaderFindGlobalOffset (0 for an unknown name) and keep their
 * addresses. */
typedef struct CtShaderGlobalsRecord {
  /* The first 32 bytes hold no field, so that the offset 0 means "no such
   * global" in CvShaderFindGlobalOffset's answers. */
  unsigned char reserved[32];
  /* Holder rule: the kernel's own (one frame). */
  CtPrim prim;
  CtPoly poly;
  CtColour *Ci;
  CtVector *dPds;
  CtVector *dPdt;
  CtVector *dPdu;
  CtVector *dPdv;
  CtVector *N;
  CtPoint *P;
  CtPoint *Pw;
  CtColour *Ti;
  CtFloat alpha;
  CtColour Cb;
  CtColour Co;
  CtFloat ds, dt, du, dv;
  CtPoint E;
  CtVector I;
  CtFloat modI;
  CtVector Ng;
  CtFloat s, t;
  CtColour To;
  CtFloat u;
  CtVector unitI;
  CtFloat v;
  CtFloat xi, yi;
  CtFloat xs, ys;
  CtInt32 phong_power;
  CtInt32 specular_power;
  CtNat32 xp, yp;
  CtInt32 reverse;
  CtVector light_direction;
  CtColour light_colour;
  CtInt32 double_sided;
  CtInt32 receives_shadows;
  CtPoint P_storage;
  CtPoint Pw_storage;
  CtVector N_storage;
  CtColour Ci_storage;
  /* The point's own directions of s and t: texture-space shaders write
   * them and the object transform maps them in place. */
  CtVector dPds_storage;
  CtVector dPdt_storage;
  struct CtShaderGlobalsRecord *saved; /* the copy saved by the last push */
  void *first_light; /* instance data of the first light evaluated per point */
  void *lit_light;   /* instance data of the first light lit at the point */
  CtColour ambient;
  /* Holder rule: the kernel's own (one frame). */
  CtMaterial material;
  /* Holder rule: the kernel's own (one frame). */
  CtShader foreground;
  /* Holder rule: the kernel's own (one frame). */
  CtShader texture_space;
  /* Bound evaluate functions and instance data, in the order below. */
  /* Holder rule: the kernel's own (one frame). */
  CtShaderDataFunc bound[6];
  void *bound_data[6];
  /* Offsets in the bound primitive's vertex block, -1 when absent. */
  CtInt32 vertex_offset[8];
  CtPointer transform; /* object transform of the bound primitive, or null */
} CtShaderGlobalsRecord, *CtShaderGlobals;

/* Indices of bound[] and bound_data[]. */
enum {
  CV_BOUND_COLOUR = 0,
  CV_BOUND_TRANSPARENCY,
  CV_BOUND_REFLECTANCE,
  CV_BOUND_DISPLACEMENT,
  CV_BOUND_FOREGROUND,
  CV_BOUND_TEXTURE_SPACE
};

/* Indices of vertex_offset[]. */
enum {
  CV_VOFF_WORLD = 0,
  CV_VOFF_COLOUR,
  CV_VOFF_TRANSPARENCY,
  CV_VOFF_NORMAL,
  CV_VOFF_TEXCOORDS,
  CV_VOFF_PARAMCOORDS,
  CV_VOFF_PARAMCHANGE,
  CV_VOFF_PARAMDERIVS
};

CV_API CtStatus si_module_query(CtNat32 code, CtData *answer);
CV_API CtStatus st_module_query(CtNat32 code, CtData *answer); /* "cvshstd" */
CV_API CtStatus ba_module_query(CtNat32 code, CtData *answer); /* "cvshadv" */
/* Registers the transparency shader "alpha_plain"; the renderer front end
 * calls it once the shader modules have started. */
CV_API void cvh_alpha_plain_transparency(void);

/* Prototypes. */
CV_API CtStatus CvShaderPrototypeCreate(CtShaderClass cls, CtString compiled_name,
                                        CtNat32 user_name_index, CtNat32 n,
                                        const CtNat32 argument_indices[]);
/* The user names of the class's prototypes in list order. *names belongs
 * to the shader module: valid until the next prototype registration in
 * that class, never freed by the caller. */
CV_API CtStatus CvShaderGetPrototypes(CtShaderClass cls, CtNat32 *count, CtString **names);

/* Instances. */
CV_API CtShader CvShaderCreate(CtShaderClass cls, CtString user_name);
/* Drops one reference; the last frees the shader. Null: warning 244,
 * CV_STATUS_WARNING_ARGUMENT. */
CV_API CtStatus CvShaderDestroy(CtShader shader);
CV_API CtShader CvShaderCopy(CtShader shader);
CV_API CtStatus CvShaderReset(CtShader shader);
CV_API CtStatus CvShaderEnquire(CtShader shader, CtShaderClass *cls, CtString *user_name,
                                CtNat32 *count, CtString **names);
CV_API CtStatus CvShaderSetArg(CtShader shader, CtString name, CtData *value);
CV_API CtStatus CvShaderGetArg(CtShader shader, CtString name, CtData *out);
CV_API CtStatus CvShaderSetColour(CtShader shader, CtColour colour);

/* Shader reference lists. */
CV_API CtSref CvShaderReferenceCreate(CtShader shader);
CV_API CtStatus CvShaderReferenceDestroy(CtSref list, CtBoolean destroy_shaders);
CV_API CtSref CvShaderListCreate(CtNat32 n, CtShader shaders[]);

/* Shading globals. */
CV_API CtShaderGlobals CvShaderGetGlobals(void);
CV_API CtNat32 CvShaderFindGlobalOffset(CtString name);
/* The record's address plus the global's offset: an unknown name gives the
 * record's own address (its 32 reserved bytes). */
CV_API CtPointer CvShaderFindGlobalAddress(CtString name);
CV_API CtStatus CvShaderAddGlobal(CtDataType type, CtString name);

/* Background and foreground slots. */
CV_API CtStatus CvBackgroundSet(CtShader shader);
CV_API CtShader CvBackgroundGet(void);
CV_API CtStatus CvForegroundSet(CtShader shader);
CV_API CtShader CvForegroundGet(void);

/* Environments: a cube of six faces (+x, -x, +y, -y, +z, -z) that the
 * environment shaders look up by direction. A cube from images lies at
 * infinity; a fixed cube has a centre and an edge length. The images are
 * RGB, one power of two square, all of one size. */
typedef struct SiEnvironment *CtEnvironment;
CV_API CtEnvironment CvEnvironmentCreateCube(CtImage faces[6]);
CV_API CtEnvironment CvEnvironmentCreateFixedCube(CtImage faces[6], const CtPoint *centre,
                                                  CtDouble edge);
/* Renders the scene six times from centre with the anti-aliased renderer,
 * each face the smallest power of two of at least resolution pixels
 * (2048 at most): a fixed cube twice as large as the farthest clipping
 * distance seen. */
CV_API CtEnvironment CvEnvironmentRenderCube(CtNat32 resolution, const CtPoint *centre);
CV_API CtStatus CvEnvironmentSet(CtEnvironment environment);
CV_API CtEnvironment CvEnvironmentGet(void);
CV_API CtStatus CvEnvironmentDestroy(CtEnvironment environment);

/* Materials. */
CV_API CtMaterial CvMaterialCreate(void);
CV_API CtMaterial CvMaterialCopy(CtMaterial material);
/* Null: warning 237, CV_STATUS_WARNING_ARGUMENT. */
CV_API CtStatus CvMaterialDestroy(CtMaterial material);
CV_API CtStatus CvMaterialSetShader(CtMaterial material, CtShader shader);
CV_API CtStatus CvMaterialSetShaderByPrototype(CtMaterial material, CtShaderClass cls,
                                               CtString user_name);
CV_API CtShader CvMaterialGetShader(CtMaterial material, CtShaderClass cls);
CV_API CtStatus CvMaterialReset(CtMaterial material);
CV_API CtStatus CvMaterialGetAverageColour(CtMaterial material, CtColour *out);
CV_API CtStatus CvMaterialSetColour(CtMaterial material, CtColour colour);
CV_API CtStatus CvPrimitiveSetMaterial(CtPrim prim, CtMaterial material);
CV_API CtMaterial CvPrimitiveGetMaterial(CtPrim prim);
CV_API CtStatus CvPrimitiveSetTextureSpace(CtPrim prim, CtShader shader);
CV_API CtShader CvPrimitiveGetTextureSpace(CtPrim prim);
CV_API CtMaterial CvApplyVertexShading(CtDouble scale);

/* Textures. */
CV_API CtTexture CvTextureCreate(CtImage image, CtNat32 pixel_type);
CV_API CtTexture CvTextureRead(CtString file_name, CtNat32 pixel_type);
/* Drops one reference; null: nothing, 0. */
CV_API CtStatus CvTextureDestroy(CtTexture texture);

#endif
