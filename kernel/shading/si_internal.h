/* si_internal.h - the shading module's operations that its own files and
 * the shader libraries call, but that are not part of the public API. */
#ifndef SI_INTERNAL_H
#define SI_INTERNAL_H

#include "si_state.h"

/* Diagnostics of module 5: begin, then arguments, then post. */
void si_diag(CtStatus status, CtInt32 number);
CtInt32 si_diag_begin(CtStatus status, CtInt32 number);

/* Shader-strings table and prototypes. */
CtStatus si_shader_strings_register(CtString compiled_name, CtNat32 n, const CtString strings[]);
char **si_shader_strings_find(CtString compiled_name);
void si_shader_strings_free_all(void);
CtStatus si_prototypes_init(void);
void si_prototypes_term(void);
SiClassList *si_class_list(CtShaderClass cls); /* reflectance-use maps to reflectance */
SiPrototype *si_prototype_find(CtShaderClass cls, CtString user_name);
CtStatus si_prototype_set_callback(CtInt32 slot, CtData *function);
CtStatus si_prototype_use_global(CtString name);
CtInt32 si_shader_uses_global(CtShader shader, CtString name);
CtStatus si_shader_get_callback(CtShader shader, CtInt32 slot, CtData *out);

/* CvPrimitiveSetMaterial and CvPrimitiveSetTextureSpace for the kernel's
 * own primitives (the copies it makes and draws inside a frame): no handle
 * check, no frame guard. */
CtStatus si_prim_set_material(CtPrim prim, CtMaterial m);
/* CvPrimitiveGetMaterial without the look at the primitive's record: the
 * kernel's own, for a primitive it knows lives (every span it draws). */
CtMaterial si_prim_material(CtPrim prim);
/* CvPrimitiveGetTextureSpace unchecked, for a primitive a frame draws. */
CtShader si_prim_texture_space(CtPrim prim);
CtStatus si_prim_set_texture_space(CtPrim prim, CtShader shader);
/* CvMaterialReset of a material a primitive being drawn holds, without
 * the check of the handle. */
CtStatus si_material_reset(CtMaterial m);

/* Instances. */
void si_shader_reference_add(CtShader shader);
void si_shader_reference_drop(CtShader shader);
CtSref si_sref_list_join(CtSref a, CtSref b);
CtStatus si_shader_evaluate(CtShader shader);
/* CvShaderSetArg for the kernel's own shaders (a surface tree's, the
 * radiosity solution's), set inside a frame too: a program's call is
 * refused then for a shader a frame shades with (485). */
CtStatus si_shader_set_arg(CtShader shader, CtString name, CtData *value);
/* Frees every instance still alive, at terminate. */
void si_shaders_free_live(void);

/* Shading globals. */
CtStatus si_globals_init(void);
void si_globals_term(void);
CtStatus si_globals_push(void);
CtStatus si_globals_pop(void);
const SiGlobalDesc *si_global_find(CtString name);
/* Registers one descriptor; value is null for a pointer slot or must be
 * record + offset. */
CtStatus si_global_register(CtString name, CtInt32 offset, const void *value);

/* Noise, turbulence and colour splines. */
CtStatus si_noise_init(void);
void si_noise_term(void);
CtFloat si_noise2(CtDouble x, CtDouble y);
CtFloat si_noise3(const CtPoint *point);
CtFloat si_turbulence(const CtPoint *point, CtInt32 octaves);
CtInt32 si_colour_spline(CtColour *out, CtDouble x, CtInt32 n, const CtColour knots[]);

/* Textures. */
typedef void (*SiTexelFetch)(CtNat8 *texel, const void *source, CtNat32 x, CtNat32 y,
                             CtInt32 stride);
CtStatus si_textures_init(void);
void si_textures_term(void);
/* The largest side, in texels, of a texture si_texture_build makes. */
#define SI_TEXTURE_MAX 2048u
CtTexture si_texture_build(CtInt32 bordered, CtInt32 copy, const void *source,
                           CtInt32 pixel_type, CtNat32 width, CtNat32 height, CtInt32 stride,
                           SiTexelFetch fetch);
CtTexture si_texture_build_face(CtInt32 copy, const void *source, CtInt32 pixel_type,
                                CtNat32 width, CtNat32 height, SiTexelFetch fetch);
CtStatus si_texture_release(CtTexture texture, CtBoolean free_texels);
CtStatus si_texture_lookup(CtFloat *out, CtInt32 count, CtTexture texture);
CtStatus si_texture_lookup_filtered(CtFloat *out, CtInt32 count, CtTexture texture);
CtTexture si_bump_texture_read(CtString file_name);

/* Environments. */
void si_environments_term(void); /* destroys every environment left */
/* The colour (0..1 per channel) seen along direction from point in the
 * environment (null: the current one; none: black), filtered over a cone
 * of the given width in radians. */
void si_environment_lookup(CtColour *out, CtEnvironment environment, const CtPoint *point,
                           const CtVector *direction, CtDouble width);
/* The cone width of one pixel's normal turn on the polygon being shaded,
 * from its curvature (0 when unknown). */
CtDouble si_environment_angle_width(void);
CtStatus si_bump_texture_release(CtTexture texture);

/* Materials and primitive shader properties. */
CtStatus si_materials_init(void);
void si_materials_term(void);
CtStatus si_material_props_init(void);
CtMaterial si_default_material(void);

/* Background and foreground. */
void si_slots_init(void);
void si_slots_term(void);

/* The view: fetching the current view's addresses (update), and taking a
 * frame's eye, projection and centre of projection from it (the lights'
 * begin frame calls it). si_shade_set_view installs view data directly. */
void si_view_fetch(void);
CtStatus si_shade_begin_view(void);

/* The pipeline. */
void si_shade_set_view(const SiViewInfo *view);
void si_shade_set_render_mode(CtInt32 mode);
CtStatus si_shade_bind_polygon(CtPrim prim, CtPoly poly);
CtStatus si_shade_bind_material(CtPrim prim);
CtStatus si_shade_load_point(CtPrim prim, void *vertex, const CtPoint *eye, CtBoolean perspective);
CtStatus si_shade_run_material(void);
CtStatus si_shade_point(CtPrim prim, void *vertex, const CtPoint *eye, CtBoolean perspective);
CtStatus si_shade_vertex(CtPrim prim, void *vertex);
/* Shades the ray tracer's hit: the globals' Pw points at the hit point. */
CtStatus si_shade_ray_hit(const CtPoint *origin, const CtVector *direction, CtPoly hit);
/* The same for a hit polygon looked up before (si_bind.h), so that a
 * polygon hit again and again is looked up once. */
CtStatus si_shade_ray_hit_lookup(struct SiPolyLookup *lookup, const CtPoint *origin,
                                 const CtVector *direction);
/* The four vertices and weights that interpolate a hit point inside a
 * polygon (np the plane normal); si_hit_edge_weights answers 1 when the
 * point lies inside by the parity of the crossings. */
CtInt32 si_hit_edge_weights(const CtPoint *p, CtPrim prim, CtPoly poly, const CtVector *np,
                            CtVert refs[4], CtFloat weights[4]);
void si_hit_vertex_weights(CtPrim prim, CtPoly poly, const CtVector *np, const CtPoint *p,
                           CtFloat weights[4], CtVert refs[4]);

/* Bump and displacement built-ins. */
typedef CtFloat (*SiSolidHeight)(const CtPoint *point, void *data);
typedef CtFloat (*SiStHeight)(CtDouble s, CtDouble t, void *data);
void si_bump_normal(CtVector *out, CtDouble scale, CtTexture texture);
void si_bump_normal_filtered(CtVector *out, CtDouble scale, CtTexture texture);
void si_displace_normal_solid(CtVector *out, const CtPoint *point, SiSolidHeight h, void *data);
void si_displace_normal_st(CtVector *out, CtDouble s, CtDouble t, SiStHeight h, void *data);

/* Other modules. */
CtStatus si_poll_interrupt(void);
void si_fetch_callbacks(void);

#endif
