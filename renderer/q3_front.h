/* q3_front.h - what the renderer front end's files share: the process-wide
 * globals, the renderer's private record with its sub-states, and the
 * functions one file offers the others.
 *
 * The 3D system keeps pointer-sized instance data per renderer object: a
 * pointer to a heap cell that holds the pointer to the private record. The
 * callbacks that the kernel renderers call reach the frame being rendered
 * through one process-wide pointer (one frame at a time). */
#ifndef Q3_FRONT_H
#define Q3_FRONT_H

#include "q3_corvane.h"

/* Errors the front end posts to the 3D system. */
#define Q3_ERROR_CAMERA (-28392)           /* a camera could not be converted */
#define Q3_ERROR_MATERIAL_TAG (-28452)     /* a material element names an unknown value type */
#define Q3_ERROR_NOT_OUR_RENDERER (-28474) /* the object is no renderer of this class */
#define Q3_ERROR_RENDER (-28478)           /* the kernel render failed */

/* The renderer class's version word. */
#define Q3_CLASS_VERSION 0x10030u

/* Configure flags. */
#define Q3_CONFIGURE_SHADOWS 0x1u
#define Q3_CONFIGURE_ANTI_ALIAS 0x2u
#define Q3_CONFIGURE_TRANSPARENCY 0x4u
#define Q3_CONFIGURE_DEFAULT 0x7u

#define Q3_TEXT_SIZE 1024

/* ---- Process-wide state ---- */
typedef struct Q3FrontGlobals {
  void *instance; /* the library's handle, kept by the entry */
  TQ3XObjectClass renderer_class;
  TQ3XObjectClass material_attribute_class, cast_shadows_class;
  TQ3ElementType material_attribute_type, cast_shadows_type;
  char nickname[Q3_TEXT_SIZE];
  char splash_text[Q3_TEXT_SIZE];
  CtBoolean kernel_started;
  CtInt32 renderer_count;
  CtBoolean stack_limit_indicator; /* nothing in this system raises it */
} Q3FrontGlobals;

extern Q3FrontGlobals q3_globals;

/* ---- Sub-states of the private record ---- */

/* The kernel lights of a pass (built from the view's light group). */
typedef struct Q3LightState {
  CtSref lights;           /* ring of light shaders, the kernel's light list */
  CtBoolean casts_shadows; /* a light of the pass casts shadows */
} Q3LightState;

/* The kernel view and the camera values of the pass. */
typedef struct Q3CameraState {
  CtPoint from, to;
  CtVector up;
  CtProj projection;
  CtDouble hither, yon;
  CtDouble angle;
  CtFloat pixel_aspect;
  CtView view;
  CtNat32 image_width, image_height; /* of the draw context, set at StartFrame */
  /* The last values handed to the view, for callers and tests. */
  CtNat32 resolution[2];
  CtNat32 sub_image[4];
} Q3CameraState;

/* Illumination models. */
#define Q3_ILLUMINATION_PHONG 1
#define Q3_ILLUMINATION_LAMBERT 2
#define Q3_ILLUMINATION_NONE 3

/* Bits of Q3StyleState.changed. */
#define Q3_CHANGED_MATRIX 0x1u
#define Q3_CHANGED_ATTRIBUTES 0x2u
#define Q3_CHANGED_SURFACE_SHADER 0x4u
#define Q3_CHANGED_ILLUMINATION 0x8u

/* The matrices the 3D system announces, in the order of
 * Q3StyleState.matrices. */
enum {
  Q3_MATRIX_LOCAL_TO_WORLD,
  Q3_MATRIX_LOCAL_TO_FRUSTUM,
  Q3_MATRIX_WORLD_TO_FRUSTUM,
  Q3_MATRIX_LOCAL_TO_WORLD_INVERSE_TRANSPOSE,
  Q3_MATRIX_COUNT
};

/* Surface values of the geometry being converted, and their defaults. */
typedef struct Q3SurfaceValues {
  CtFloat ambient_coefficient;
  CtFloat specular_control;
  TQ3ColorRGB diffuse_colour, specular_colour, transparency_colour;
  TQ3Switch highlight_state;
} Q3SurfaceValues;

/* The matrices, shaders, styles and attribute values the 3D system
 * announces during a pass, and what they mean for the geometry being
 * converted. Values are copied: the 3D system's pointers live only until
 * the next announcement. Shaders and sets are held by reference. */
typedef struct Q3StyleState {
  CtTransform transform; /* for the local-to-world matrix; null for the identity */
  TQ3Matrix4x4 matrices[Q3_MATRIX_COUNT];
  CtNat32 matrices_known;                   /* bit per matrix */
  Q3SurfaceValues current;                  /* of the geometry being converted */
  Q3SurfaceValues defaults;                 /* from the attribute updates */
  TQ3ShaderObject attribute_texture_shader; /* the geometry's own */
  TQ3ShaderObject default_texture_shader;   /* from the attribute updates */
  TQ3ShaderObject view_texture_shader;      /* the view's surface shader */
  TQ3ShaderObject texture_shader;           /* one of the three above, not held */
  CtFloat uv_transform[9];
  CtBoolean uv_transform_active;
  TQ3AttributeSet highlight_set;
  CtInt32 illumination;
  CtNat32 changed;
  TQ3Uns32 backfacing, orientation, interpolation, fill, receive_shadows;
  TQ3Boolean cast_shadows;
  TQ3AntiAliasStyleData antialias;
  CtBoolean antialias_known;
} Q3StyleState;

/* A texture built in this frame for a texture shader of the 3D system. */
typedef struct Q3CachedTexture {
  CtTexture texture;
  TQ3ShaderObject key; /* not held: the key is compared, never used */
} Q3CachedTexture;

/* What decides a primitive's material besides the kernel's default
 * material and the material attribute's own shaders: compared whole, so
 * it is cleared before it is filled. */
typedef struct Q3MaterialKey {
  CtMaterial own;           /* the material attribute's, null for none */
  TQ3ShaderObject texture;  /* the texture shader in force, not held */
  CtNat32 transparency;     /* the configure flag, and whether it affects alpha */
  CtNat32 one_colour;       /* the vertex colours are all colour[] */
  CtNat32 has_transparency; /* a transparency colour attribute, transparency[] */
  CtInt32 illumination;
  CtFloat colour[3], transparency_colour[3], specular_colour[3];
  CtFloat specular_control, ambient_coefficient;
} Q3MaterialKey;

/* A material made for a key, shared by the primitives of one geometry
 * whose keys are equal, and whether making it marked the pass
 * transparent. */
typedef struct Q3SharedMaterial {
  Q3MaterialKey key;
  CtMaterial material;
  CtBoolean transparent;
} Q3SharedMaterial;

#define Q3_SHARED_MATERIALS 8u

/* The kernel primitives made in a pass, the materials made for them and
 * the textures of the frame. Materials are shared only within one
 * geometry (its decomposed pieces), where nothing else runs that could
 * change the material attribute's material or the kernel's default. */
typedef struct Q3MaterialState {
  CtPref primitives;
  CtBoolean transparent;
  Q3CachedTexture *textures;
  CtNat32 texture_count;
  /* Every material the pass made, each once, destroyed after the
   * primitives that hold them. */
  CtMaterial *made;
  CtNat32 made_count, made_capacity;
  /* The geometry whose pieces share: its view and serial. */
  TQ3ViewObject scope_view;
  TQ3Uns32 scope_serial;
  CtBoolean scope_open;
  CtMaterial fresh; /* a default material of the geometry, for comparisons */
  Q3SharedMaterial shared[Q3_SHARED_MATERIALS];
  CtNat32 shared_count, shared_next;
} Q3MaterialState;

/* A draw region's pixel format: bits and maxima of R, G, B, A. */
typedef struct Q3PixelFormat {
  CtNat32 bits[4];
  CtFloat max[4];
  CtInt32 pixel_type; /* the device pixel type it was made for */
} Q3PixelFormat;

typedef struct Q3ImageOutput {
  /* The memory image driver's own functions, put back at the frame's end. */
  CtFunction saved_draw_line, saved_write_row, saved_write_row_rgba;
  CtFunction saved_check_interrupt, saved_image_begin;
  CtBoolean bound;             /* the callbacks are installed */
  TQ3ViewObject progress_view; /* null after a cancel */
  CtNat32 rows_done, rows_total;
  CtNat32 last_progress;
  CtBoolean started;
  CtNat32 last_flush;
  CtNat32 rows_buffered;
  CtNat32 row_bytes;
  CtFloat *row_buffer; /* 20 rows */
  CtFloat *marker_row;
  CtFloat marker_colour[4];
  CtFloat clear_colour[4];
  Q3PixelFormat format;
  CtBoolean wants_alpha;
  CtNat32 channels;
  CtImage output_image;
  CtImage pixmap_image;
  CtShader background_shader;
  TQ3DrawContextObject draw_context;
} Q3ImageOutput;

typedef struct Q3RendererPrivate {
  Q3LightState *light_state;
  Q3CameraState *camera_state;
  Q3StyleState *style_state;
  Q3MaterialState *material_state;
  Q3ImageOutput *image_output;
  CtInt32 in_frame;
  CtInt32 stack_limit_reached;
  CtInt32 transparency_affects_alpha;
  CtNat32 configure_flags;
  CtBoolean cancelled;   /* the pass was cancelled at its start */
  CtExecute last_render; /* the render the last pass ran, 0 before any */
} Q3RendererPrivate;

/* Rows buffered before they are written into the draw regions. */
#define Q3_ROWS_PER_FLUSH 20u
#define Q3_FLUSH_INTERVAL_MS 1000u
#define Q3_PROGRESS_INTERVAL_MS 333u

/* ---- q3_private.cpp ---- */
Q3RendererPrivate *q3_private_new(void);
void q3_private_delete(Q3RendererPrivate *record);
/* The record behind a renderer method's instance data (null when none). */
Q3RendererPrivate *q3_private_of(void *instance_data);
/* The record of a renderer object of this class; null when it is none. */
Q3RendererPrivate *q3_private_of_renderer(TQ3RendererObject renderer);
void q3_set_configure_flags(Q3RendererPrivate *record, CtNat32 flags);
CtNat32 q3_get_configure_flags(const Q3RendererPrivate *record);

/* ---- q3_renderer_methods.cpp ---- */
TQ3XFunctionPointer q3_metahandler(TQ3XMethodType method);
/* Empties the lists of the pass and ends the frame's image output. */
void q3_frame_cleanup(Q3RendererPrivate *record);

/* ---- q3_style_updates.cpp ---- */
/* The update tables: a matrix, shader, style or attribute key -> method. */
TQ3XFunctionPointer q3_matrix_updates(TQ3Int32 key);
TQ3XFunctionPointer q3_shader_updates(TQ3Int32 key);
TQ3XFunctionPointer q3_style_updates(TQ3Int32 key);
TQ3XFunctionPointer q3_attribute_updates(TQ3Int32 key);

/* ---- q3_style_state.cpp ---- */
/* The style values of a new frame. */
void q3_style_frame_reset(Q3StyleState *style);
/* Reads the view's style states at a pass start. */
TQ3Status q3_style_start_pass(Q3StyleState *style, TQ3ViewObject view);
/* Lets go of the 3D objects and the transform the state holds. */
void q3_style_release(Q3StyleState *style);
/* Derives the current values of a geometry from its combined attribute
 * set (null allowed). */
TQ3Status q3_style_current_values(Q3StyleState *style, TQ3AttributeSet set);

/* ---- q3_material.cpp ---- */
/* Gives a primitive made from a geometry its material, transform,
 * texture, sidedness and shadow flags and adds it to the pass; a null
 * primitive is accepted and adds nothing. colours: 3 floats per vertex.
 * The pieces of one geometry the view delivers whose material inputs are
 * equal share one material. */
TQ3Status q3_finish_primitive(Q3RendererPrivate *record, TQ3ViewObject view, CtPrim prim,
                              CtNat32 vertex_count, const CtFloat *colours, TQ3AttributeSet set);
/* Whether the primitive's shading reads its vertex colours: not when they
 * are all one colour that its "plain" colour shader will carry (no texture
 * in force, no material attribute with a colour shader of its own). */
bool q3_vertex_colours_read(Q3RendererPrivate *record, TQ3ViewObject view, CtNat32 vertex_count,
                            const CtFloat *colours, TQ3AttributeSet set);
/* Destroys the primitives of the pass, then the materials made for them,
 * and the textures of the frame. */
void q3_material_release(Q3MaterialState *materials);

/* ---- q3_texture.cpp ---- */
/* Sets a "wrapped image" colour shader for the texture shader on the
 * material; the material is left as it was when the shader has no usable
 * pixmap texture. */
void q3_apply_texture(Q3MaterialState *materials, TQ3ShaderObject shader, CtMaterial material);
void q3_texture_cache_release(Q3MaterialState *materials);

/* ---- q3_texture_reduce.cpp ---- */
/* The size a width x height picture takes to fit in most x most keeping
 * its aspect (its own size when it fits; each side at least 1). */
void q3_texture_fit(CtNat32 width, CtNat32 height, CtNat32 most, CtNat32 *fit_width,
                    CtNat32 *fit_height);
/* The 32-bit native-word pixmap reduced to fit_width x fit_height (no
 * larger than it), each pixel the average of the area it covers; rows
 * packed, malloc'ed (the caller frees it). Null without memory. */
CtNat32 *q3_texture_reduce(const unsigned char *pixels, CtNat32 width, CtNat32 height,
                           CtNat32 row_bytes, CtNat32 fit_width, CtNat32 fit_height);

/* ---- q3_lights.cpp ---- */
TQ3Status q3_build_light_list(Q3RendererPrivate *record, TQ3GroupObject lights);
void q3_build_shadow_maps(Q3RendererPrivate *record);
void q3_release_lights(Q3LightState *lights);

/* ---- q3_geometry.cpp ---- */
/* The geometry table: a geometry type -> its submit method. */
TQ3XFunctionPointer q3_geometry_methods(TQ3Int32 type);

/* ---- q3_camera.cpp ---- */
TQ3Status q3_convert_camera(Q3RendererPrivate *record, TQ3CameraObject camera);

/* ---- q3_image_output.cpp ---- */
TQ3Status q3_image_start_frame(Q3RendererPrivate *record, TQ3DrawContextObject context);
TQ3Status q3_image_start_pass(Q3RendererPrivate *record, TQ3ViewObject view, CtBoolean *cancelled);
void q3_image_end_frame(Q3RendererPrivate *record);
/* The record of the frame being rendered (null outside a frame). */
Q3ImageOutput *q3_image_current(void);

/* ---- q3_draw_region.cpp ---- */
/* Writes one row of float pixels (channels per pixel, from column 0) into
 * a region; the region's status. */
TQ3Status q3_region_write_row(Q3ImageOutput *out, TQ3XDrawRegion region, CtInt32 row,
                              const CtFloat *pixels, CtNat32 width);
/* Draws a line in the marker colour between two image points. */
TQ3Status q3_region_draw_line(Q3ImageOutput *out, TQ3XDrawRegion region, const CtInt32 *start,
                              const CtInt32 *end);

/* ---- q3_pixel_pack.cpp ---- */
void q3_pixel_format_set(Q3PixelFormat *format, CtInt32 device_pixel_type);
/* Packs a colour (changed in place when dithered) into the format. */
CtNat32 q3_pixel_pack(const Q3ImageOutput *out, const Q3PixelFormat *format, CtNat32 pixel_size,
                      CtFloat colour[4]);
/* Stores a packed value at (x, y) of an image buffer. */
void q3_pixel_store(void *image, CtNat32 row_bytes, CtNat32 pixel_size, TQ3Endian byte_order,
                    CtInt32 x, CtInt32 y, CtNat32 value);
/* Forgets the cached last colour. */
void q3_pixel_cache_reset(void);

/* ---- q3_configure.cpp ---- */
/* The configuration data block's size in bytes. */
#define Q3_CONFIG_SIZE 56u

/* The configure method's process-wide state: whether the splash has been
 * shown, the owner window of the dialogs, and the dialog's three values
 * and its cancelled flag. */
typedef struct Q3ConfigureGlobals {
  CtBoolean splash_shown;
  void *owner;
  CtBoolean shadows, anti_alias, transparency;
  CtBoolean cancelled;
} Q3ConfigureGlobals;

extern Q3ConfigureGlobals q3_configure;

/* 'rdgp': size out is always 56; a null buffer is the size query. */
TQ3Status q3_config_data_get(TQ3RendererObject renderer, unsigned char *buffer, TQ3Uns32 size,
                             TQ3Uns32 *size_out, void *instance_data);
/* 'rdsp': exactly 56 bytes with the magic, or the flags stay. */
TQ3Status q3_config_data_set(TQ3RendererObject renderer, unsigned char *buffer, TQ3Uns32 size,
                             void *instance_data);
/* 'rdmc': the splash once per process, then the configure dialog. */
TQ3Status q3_modal_configure(TQ3RendererObject renderer, TQ3DialogAnchor anchor,
                             TQ3Boolean *cancelled, void *instance_data);

/* ---- q3_dialogs.cpp and q3_resources.cpp ---- */
#define Q3_MODULE_NAME "CorvaneBrisa"
#define Q3_SPLASH_DIALOG "SplashDialog"
#define Q3_CONFIGURE_DIALOG "ConfigureDialog"
#define Q3_CONFIGURE_CAPTION "Corvane Brisa 1.3"
#define Q3_LARGE_LOGO "LargeLogo"
#define Q3_SMALL_LOGO "SmallLogo"
#define Q3_ITEM_SPLASH_TEXT 1008
#define Q3_ITEM_SHADOWS 1011
#define Q3_ITEM_ANTI_ALIAS 1012
#define Q3_ITEM_TRANSPARENCY 1013

/* Modal; the splash closes itself after three seconds. */
void q3_show_splash_dialog(void);
/* False when the dialog could not be shown. */
CtBoolean q3_show_configure_dialog(void);
/* The window system's handle of this library's resources, registered on
 * first use. */
void *q3_resources_module(void);

/* ---- q3_attribute_classes.cpp ---- */
TQ3Status q3_set_attribute(TQ3Object object, TQ3ElementType type, const void *value);
TQ3Status q3_get_attribute(TQ3Object object, TQ3ElementType type, void *value);

/* ---- q3_material_read.cpp ---- */
TQ3Status q3_material_read_data(TQ3Object parent, TQ3FileObject file);

/* ---- Kernel diagnostics (q3_diagnostics.cpp) ---- */
/* The messages file named by CV_DIR, opened after the kernel's start and
 * closed after its stop. */
void q3_diagnostics_open(void);
void q3_diagnostics_close(void);
/* Keeps the text of the errors and warnings the kernel notes from now on
 * (a frame's start) and shows it in one alert (the frame's end; nothing
 * when it noted none). Its routine information notes go, one line each, to
 * the idle-status method of `view` (the frame's view, null for none), for
 * the application to show with the render's progress. */
void q3_diagnostics_keep(TQ3ViewObject view);
void q3_diagnostics_show(void);

#endif
