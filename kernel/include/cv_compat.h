/* cv_compat.h - the compatibility layer "cvcompat" (module 8): the older,
 * verb-first API of the kernel (CvSetView, CvCreateLight, ...) on top of
 * the current one.
 *
 * The old API takes floats where the current one takes doubles, addresses
 * the kernel's current view, keeps a render mode of its own (0 wireframe,
 * 1 hidden, 2 drawn-hidden, 3 preview, 4 full, 5 flat, 6 gouraud, 7 null,
 * 8 ray-traced preview, 9 ray-traced full, 10 phong), calls a material a
 * "state" and hands out object lists as arrays it owns, valid until the
 * next call of the same kind. Old calls without a counterpart post debug
 * diagnostic 103 and leave their out-arguments at 0. A polygon call takes
 * at most CV_COMPAT_TOKENS_MAX token-value items. */
#ifndef CV_COMPAT_H
#define CV_COMPAT_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_geom.h"
#include "cv_facet.h" /* after cv_geom.h, whose types it uses */
#include "cv_shader.h"
#include "cv_status.h"
#include "cv_view.h"
#include "cv_xform.h"

#define CV_COMPAT_TOKENS_MAX 32

CV_API CtStatus co_module_query(CtNat32 code, CtData *answer);

/* ---- Kernel, driver and modes ---- */
/* Starts the whole kernel with the layer's module list and makes the
 * layer's display driver current; CvTerminate closes the kernel. */
CV_API CtStatus CvInitialise(void);
CV_API CtStatus CvTerminate(void);
CV_API CtString CvGetVersion(void);
/* Runs the render of the current mode: 1 when it succeeded, else the
 * render's status (which has bit 0x2 or 0x40). */
CV_API CtStatus CvRenderImage(CtInt32 clear);
CV_API CtStatus CvSetRenderMode(CtInt32 mode);
CV_API CtStatus CvGetRenderMode(CtInt32 *mode);
/* Output modes: 0 RGB bytes, 2 RGB floats, 3 RGB floats clamped. */
CV_API CtStatus CvSetOutputMode(CtInt32 mode);
CV_API CtStatus CvGetOutputMode(CtInt32 *mode);
/* Ray-tracer, hidden-line and scanline controls; value points at a 32-bit
 * integer or float. */
CV_API CtStatus CvSetControlVariable(CtControl id, const void *value);
CV_API CtStatus CvGetControlVariable(CtControl id, void *value);

/* ---- The current view ---- */
CV_API CtStatus CvSetView(const CtFloat from[3], const CtFloat to[3], const CtFloat up[3],
                          CtProj projection, CtDouble field_of_view);
CV_API CtStatus CvGetView(CtFloat from[3], CtFloat to[3], CtFloat up[3], CtProj *projection,
                          CtFloat *field_of_view);
CV_API CtStatus CvSetClipping(CtDouble near_distance, CtDouble far_distance);
CV_API CtStatus CvGetClipping(CtFloat *near_distance, CtFloat *far_distance);
CV_API CtStatus CvAutoClipping(void);
CV_API CtStatus CvSetResolution(CtInt32 width, CtInt32 height, CtDouble aspect, CtDouble scale);
CV_API CtStatus CvGetResolution(CtInt32 *width, CtInt32 *height, CtFloat *aspect, CtFloat *scale);
CV_API CtStatus CvSetSubImage(CtInt32 left, CtInt32 right, CtInt32 top, CtInt32 bottom);
CV_API CtStatus CvGetSubImage(CtInt32 *left, CtInt32 *right, CtInt32 *top, CtInt32 *bottom);
CV_API CtStatus CvProjectWorldToScreen(const CtFloat point[3], CtFloat out[4]);
CV_API CtStatus CvProjectScreenToImage(const CtFloat point[4], CtInt32 pixel[2]);
CV_API CtStatus CvProjectWorldToImage(const CtFloat point[3], CtInt32 pixel[2]);
CV_API CtStatus CvProjectImageToWorld(const CtInt32 pixel[2], CtFloat point[3],
                                      CtFloat direction[3]);
/* The primitives under pixel (x, y), nearest first; the array is the
 * layer's until the next pick. */
CV_API CtStatus CvPickPrimitives(CtInt32 x, CtInt32 y, CtInt32 *count, CtPrim **primitives);

/* ---- Transforms (matrices row by row; angles in degrees) ---- */
CV_API CtTransform CvCreateTransform(void);
CV_API CtTransform CvCopyTransform(CtTransform t);
CV_API CtTransform CvDefineTransform(const CtFloat matrix[16]);
CV_API CtStatus CvDeleteTransform(CtTransform t);
CV_API CtStatus CvResetTransform(CtTransform t);
CV_API CtStatus CvConcatenateTransforms(CtTransform first, CtTransform second);
CV_API CtStatus CvTranslationTransform(CtTransform t, const CtFloat vector[3]);
CV_API CtStatus CvRotationAxisTransform(CtTransform t, CtDouble angle, const CtFloat axis[3]);
CV_API CtStatus CvRotationMatrixTransform(CtTransform t, const CtFloat row1[3],
                                          const CtFloat row2[3], const CtFloat row3[3]);
CV_API CtStatus CvScaleTransform(CtTransform t, CtDouble x, CtDouble y, CtDouble z);
CV_API CtStatus CvSkewTransform(CtTransform t, CtDouble angle, const CtFloat axis1[3],
                                const CtFloat axis2[3]);
CV_API CtStatus CvSetPrimitiveTransform(CtPrim prim, CtTransform t);
CV_API CtStatus CvGetPrimitiveTransform(CtPrim prim, CtTransform *t);

/* ---- Calls without a counterpart: diagnostic 103 ---- */
CV_API CtStatus CvSetTransparencyStatus(CtMaterial state);
CV_API CtStatus CvGetTransparencyStatus(CtMaterial state, CtInt32 *on);
CV_API CtStatus CvSetDisplacementStatus(CtMaterial state);
CV_API CtStatus CvGetDisplacementStatus(CtMaterial state, CtInt32 *on);
CV_API CtStatus CvSetLineStyle(CtMaterial state);
CV_API CtStatus CvGetLineStyle(CtMaterial state, CtInt32 *style);
CV_API CtStatus CvSetLineType(void);
CV_API CtStatus CvGetLineType(CtInt32 *type);

/* ---- Geometry ---- */
/* n vertices; k items of token codes (vertex property identifiers, such as
 * CV_PROP_VERT_WORLD) and float arrays. Null for k <= 0 or k above
 * CV_COMPAT_TOKENS_MAX. */
CV_API CtPrim CvCreatePolygon(CtInt32 n, CtInt32 k, const CtInt32 tokens[], CtFloat *arrays[]);
CV_API CtPrim CvCreatePolygonPointMesh(CtInt32 polygons, const CtInt32 counts[],
                                       const CtInt32 indices[], CtInt32 k, const CtInt32 tokens[],
                                       CtFloat *arrays[]);
/* Positions only: the last item of code CV_PROP_VERT_WORLD, passed on as a
 * pointer. */
CV_API CtPrim CvCreatePositionPolygon(CtInt32 n, CtInt32 k, const CtInt32 tokens[], void *values[]);
CV_API CtPrim CvCreatePositionPolygonMesh(CtInt32 polygons, const CtInt32 counts[],
                                          const CtInt32 indices[], CtInt32 k,
                                          const CtInt32 tokens[], void *values[]);
CV_API CtStatus CvDeletePrimitive(CtPrim prim);
CV_API CtStatus CvSetPrimitiveSidedness(CtPrim prim, CtInt32 two_sided);
CV_API CtStatus CvGetPrimitiveSidedness(CtPrim prim, CtInt32 *two_sided);
/* The scene list; null entries are skipped. */
CV_API CtStatus CvSetPrimitiveList(CtInt32 count, CtPrim primitives[]);
CV_API CtStatus CvGetPrimitiveList(CtInt32 *count, CtPrim **primitives);
CV_API CtStatus CvSetBounds(CtDouble xmin, CtDouble ymin, CtDouble zmin, CtDouble xmax,
                            CtDouble ymax, CtDouble zmax);
CV_API CtStatus CvGetBounds(CtFloat *xmin, CtFloat *ymin, CtFloat *zmin, CtFloat *xmax,
                            CtFloat *ymax, CtFloat *zmax);
CV_API CtPrim CvCreateInstance(CtInt32 count, CtPrim primitives[]);
CV_API CtPrim CvCreateGroup(CtInt32 count, CtPrim primitives[]);
/* A primitive whose expansion the application makes: bounds xmin, ymin,
 * zmin, xmax, ymax, zmax. */
typedef void (*CoCompositeExpand)(CtInt32 *count, CtPrim **primitives, void *user);
typedef void (*CoCompositeDestroy)(void *user);
CV_API CtPrim CvCreateCompositePrimitive(const CtDouble bounds[6], void *user,
                                         CoCompositeExpand expand, CoCompositeDestroy destroy);
CV_API CtStatus CvTestCompositePrimitive(CtPrim prim, CtInt32 *composite, CtInt32 *count,
                                         CtPrim **primitives);

/* ---- Implicit surfaces (points 3 floats; angles in degrees) ---- */
CV_API CtPrim CvCreateSphere(const CtFloat centre[3], CtDouble radius);
CV_API CtStatus CvSectionSphere(CtPrim sphere, const CtFloat axis[3], CtDouble latitude_min,
                                CtDouble latitude_max, const CtFloat reference[3], CtDouble angle);
CV_API CtPrim CvCreateCone(const CtFloat p1[3], const CtFloat p2[3], CtDouble r1, CtDouble r2);
CV_API CtPrim CvCreateCylinder(const CtFloat p1[3], const CtFloat p2[3], CtDouble radius);
CV_API CtPrim CvCreateParaboloid(const CtFloat p1[3], const CtFloat p2[3], CtDouble r1,
                                 CtDouble r2);
CV_API CtPrim CvCreateDisk(const CtFloat centre[3], const CtFloat normal[3], CtDouble radius);
CV_API CtPrim CvCreateTorus(const CtFloat centre[3], const CtFloat normal[3], CtDouble minor_radius,
                            CtDouble major_radius);
CV_API CtStatus CvSectionCone(CtPrim prim, const CtFloat reference[3], CtDouble angle);
CV_API CtStatus CvSectionCylinder(CtPrim prim, const CtFloat reference[3], CtDouble angle);
CV_API CtStatus CvSectionDisk(CtPrim prim, const CtFloat reference[3], CtDouble angle);
CV_API CtStatus CvSectionParaboloid(CtPrim prim, const CtFloat reference[3], CtDouble angle);
CV_API CtStatus CvSectionTorus(CtPrim torus, const CtFloat reference[3], CtDouble angle,
                               CtDouble phi_min, CtDouble phi_max);

/* ---- Patches and trims (control points 3 floats, 4 when rational) ---- */
CV_API CtPrim CvCreateBilinearPatch(CtInt32 rational, const CtFloat corners[]);
CV_API CtPrim CvCreateBilinearPatchMesh(CtInt32 rational, CtInt32 nu, CtInt32 u_periodic,
                                        CtInt32 nv, CtInt32 v_periodic, const CtFloat mesh[]);
CV_API CtPrim CvCreateBicubicPatch(CtInt32 rational, const CtFloat mesh[]);
CV_API CtPrim CvCreateBicubicPatchMesh(CtInt32 rational, CtInt32 nu, CtInt32 u_step,
                                       CtInt32 u_periodic, CtInt32 nv, CtInt32 v_step,
                                       CtInt32 v_periodic, const CtFloat mesh[]);
CV_API CtPrim CvCreateBezierPatch(CtInt32 rational, CtInt32 nu, CtInt32 nv, const CtFloat mesh[]);
CV_API CtPrim CvCreateBsplinePatch(CtInt32 rational, CtInt32 nu, CtInt32 u_order,
                                   const CtFloat u_knots[], CtDouble u_min, CtDouble u_max,
                                   CtInt32 nv, CtInt32 v_order, const CtFloat v_knots[],
                                   CtDouble v_min, CtDouble v_max, const CtFloat mesh[]);
CV_API CtStatus CvLinearTrimCurve(CtPrim prim, CtInt32 loops, const CtInt32 counts[],
                                  CtFloat points[]);
CV_API CtStatus CvBsplineTrimCurve(CtPrim prim, CtInt32 rational, CtInt32 loops,
                                   const CtInt32 curves[], const CtInt32 counts[],
                                   const CtInt32 orders[], const CtFloat knots[],
                                   const CtFloat t_min[], const CtFloat t_max[], CtFloat points[]);
CV_API CtStatus CvGeneralTrimCurve(void);
CV_API CtStatus CvSetBicubicPatchBases(CtPrim patch, const CtFloat u_basis[16],
                                       const CtFloat v_basis[16]);
/* Two arrays of 16 floats the caller releases with free(); both null on
 * failure. */
CV_API CtStatus CvGetBicubicPatchBases(CtPrim patch, CtFloat **u_basis, CtFloat **v_basis);

/* ---- Shader objects: texture spaces, lights, backgrounds, foregrounds ----
 * Argument listings answer the prototype name, the count, the names, the
 * type codes (1 integer, 3 float, 5 enumeration, 6 boolean, 7 colour,
 * 8 vector or point, 10 string, 11 pointer) and the value addresses, all
 * the layer's. A set-arg value points at the new value's bytes. */
#define CV_COMPAT_SHADER_KIND(Kind)                                                       \
  CV_API CtStatus CvGet##Kind##TypeList(CtInt32 *count, CtString **names);                \
  CV_API CtShader CvCreate##Kind(CtString prototype);                                     \
  CV_API CtShader CvCopy##Kind(CtShader shader);                                          \
  CV_API CtStatus CvDelete##Kind(CtShader shader);                                        \
  CV_API CtStatus CvGet##Kind##Args(CtShader shader, CtString *prototype, CtInt32 *count, \
                                    CtString **names, CtInt32 **types, void ***values);   \
  CV_API CtStatus CvSet##Kind##Arg(CtShader shader, CtString name, const void *value);
CV_COMPAT_SHADER_KIND(TextureSpace)
CV_COMPAT_SHADER_KIND(Light)
CV_COMPAT_SHADER_KIND(Background)
CV_COMPAT_SHADER_KIND(Foreground)
#undef CV_COMPAT_SHADER_KIND
CV_API CtStatus CvResetLight(CtShader light, CtFloat colour[3]);
/* 1 when the shadow was made, else 0. */
CV_API CtInt32 CvCreateLightShadow(CtShader light);
CV_API CtStatus CvDeleteLightShadow(CtShader light);
CV_API CtStatus CvSetLightList(CtInt32 count, CtShader lights[]);
CV_API CtStatus CvGetLightList(CtInt32 *count, CtShader **lights);
CV_API CtStatus CvResetBackground(CtShader background, CtFloat colour[3]);
CV_API CtStatus CvSetBackground(CtShader background);
CV_API CtStatus CvGetBackground(CtShader *background);
CV_API CtStatus CvSetForeground(CtShader foreground);
CV_API CtStatus CvGetForeground(CtShader *foreground);

/* ---- States (materials) and their components ---- */
CV_API CtMaterial CvCreateState(void);
CV_API CtMaterial CvCopyState(CtMaterial state);
CV_API CtStatus CvDeleteState(CtMaterial state);
CV_API CtStatus CvResetState(CtMaterial state, CtFloat colour[3]);
#define CV_COMPAT_COMPONENT(Kind)                                                               \
  CV_API CtStatus CvGet##Kind##ComponentList(CtInt32 *count, CtString **names);                 \
  CV_API CtStatus CvSet##Kind##Component(CtMaterial state, CtString prototype);                 \
  CV_API CtStatus CvDefault##Kind##Component(CtString prototype);                               \
  CV_API CtStatus CvGet##Kind##Component(CtMaterial state, CtString *prototype, CtInt32 *count, \
                                         CtString **names, CtInt32 **types, void ***values);    \
  CV_API CtStatus CvSet##Kind##Arg(CtMaterial state, CtString name, const void *value);
CV_COMPAT_COMPONENT(Colour)
CV_COMPAT_COMPONENT(Transparency)
CV_COMPAT_COMPONENT(Reflectance)
CV_COMPAT_COMPONENT(Displacement)
#undef CV_COMPAT_COMPONENT
CV_API CtStatus CvSetPrimitiveState(CtPrim prim, CtMaterial state);
CV_API CtStatus CvGetPrimitiveState(CtPrim prim, CtMaterial *state);
CV_API CtStatus CvSetPrimitiveTextureSpace(CtPrim prim, CtShader space);
CV_API CtStatus CvGetPrimitiveTextureSpace(CtPrim prim, CtShader *space);

/* ---- Environments ---- */
/* Fills dest (3 bytes) with pixel (x, y) of a face. */
typedef void (*CoPixelSource)(CtNat8 *dest, void *face, CtInt32 x, CtInt32 y);
CV_API CtEnvironment CvCreateEnvironment(void *faces[6], CtInt32 bytes_per_pixel,
                                         const CtInt32 widths[6], const CtInt32 heights[6],
                                         CoPixelSource source);
CV_API CtEnvironment CvRenderCubeEnvironment(CtInt32 resolution, const CtFloat position[3]);
CV_API CtStatus CvSetEnvironment(CtEnvironment environment);
CV_API CtStatus CvGetEnvironment(CtEnvironment *environment);
CV_API CtStatus CvDeleteEnvironment(CtEnvironment environment);

/* ---- Refinements ----
 * Criteria: 0 image flatness, 1 silhouette flatness, 3 world flatness,
 * 4 maximum angle, 5000 minimum image area (floats); 7 minimum level,
 * 8 maximum level (integers). Others post diagnostic 103. */
CV_API CtFacetRefinement CvCreateRefinement(void);
CV_API CtFacetRefinement CvCopyRefinement(CtFacetRefinement refinement);
CV_API CtStatus CvDeleteRefinement(CtFacetRefinement refinement);
CV_API CtStatus CvSetDefaultRefinement(CtFacetRefinement refinement);
CV_API CtStatus CvGetDefaultRefinement(CtFacetRefinement *refinement);
CV_API CtStatus CvSetPrimitiveRefinement(CtPrim prim, CtFacetRefinement refinement);
CV_API CtStatus CvGetPrimitiveRefinement(CtPrim prim, CtFacetRefinement *refinement);
CV_API CtStatus CvSetRefinementCriterion(CtFacetRefinement refinement, CtInt32 criterion,
                                         const void *value);
/* *value points at the layer's copy of the value (a float or an integer),
 * valid until the next query of the criterion. */
CV_API CtStatus CvGetRefinementCriterion(CtFacetRefinement refinement, CtInt32 criterion,
                                         void **value);

#endif
