/* q3_corvane.h - the exported entries of the renderer front end: the
 * library's entry and exit, the registration of the renderer class with the
 * 3D system, the kernel start, and the settings functions that programs use
 * on renderer objects and on geometry. Every entry has C linkage.
 *
 * Start-up order of a program: initialise the 3D system, q3_register_class,
 * Q3Corvane_BR_Initialise. Shut-down: q3_unregister_class before the 3D
 * system is closed. */
#ifndef Q3_CORVANE_H
#define Q3_CORVANE_H

#include "cv.h"
#include "qd3d.h"

/* The reason codes of the library entry. */
#define CVR_ENTRY_PROCESS_DETACH 0
#define CVR_ENTRY_PROCESS_ATTACH 1
#define CVR_ENTRY_THREAD_ATTACH 2
#define CVR_ENTRY_THREAD_DETACH 3

/* The attribute that marks a light as casting shadows (an Int32). */
#define Q3_CAST_SHADOWS_CLASS_NAME "CorvanDesign:Attribute:CastShadows"

/* One module of the kernel start's list; query is null while the module is
 * not part of this build. */
typedef struct CvrKernelModule {
  const char *name;
  CtEntryQuery query;
} CvrKernelModule;

/* Library entry and exit. The library's constructor calls the entry with
 * CVR_ENTRY_PROCESS_ATTACH and the window system's handle of the library's
 * resources (its dialogs and bitmaps). */
CV_API CtInt32 CvrQD3D_BR_Register_EntryPoint(void *instance, CtNat32 reason, void *reserved);
CV_API CtInt32 CvrQD3D_BR_Register_ExitPoint(void);

/* Registration: 1 on success, 0 on failure. */
CV_API CtInt32 q3_register_class(const char *class_name, const char *nickname,
                                 const char *splash_text, const char *material_class_name);
CV_API TQ3Status q3_unregister_class(void);

/* Kernel start and stop; only the first start does the work. */
CV_API CtStatus q3_kernel_start(void);
CV_API void q3_kernel_stop(void);
/* The kernel start's lists: the first modules (count out), initialised
 * before the driver mode is set, then the others (count out). */
CV_API const CvrKernelModule *q3_kernel_first_modules(CtNat32 *count);
CV_API const CvrKernelModule *q3_kernel_later_modules(CtNat32 *count);

CV_API CtInt32 q3_register_cast_shadows_class(void);
CV_API CtInt32 q3_unregister_cast_shadows_class(void);
CV_API CtInt32 q3_register_material_class(const char *name);
CV_API CtInt32 q3_unregister_material_class(void);

/* Settings. Booleans that callers may pass as any 32-bit value are
 * TQ3Int32: only 1 is true. */
CV_API TQ3Status Q3Corvane_BR_Initialise(void);
CV_API TQ3Status Q3Corvane_BR_GetVersion(TQ3Uns32 *major, TQ3Uns32 *minor);
CV_API TQ3Status Q3Corvane_BR_SetConfigureFlags(TQ3RendererObject renderer, TQ3Uns32 flags);
CV_API TQ3Status Q3Corvane_BR_GetConfigureFlags(TQ3RendererObject renderer, TQ3Uns32 *flags);
CV_API TQ3Boolean Q3Corvane_BR_StackLimitWasReached(TQ3RendererObject renderer);
CV_API TQ3Status Q3Corvane_BR_SetTransparencyAffectsAlpha(TQ3RendererObject renderer,
                                                          TQ3Int32 value);
CV_API TQ3Boolean Q3Corvane_BR_GetTransparencyAffectsAlpha(TQ3RendererObject renderer);
CV_API TQ3Status Q3Corvane_BR_SetCastShadows(TQ3Object object, TQ3Int32 value);
CV_API TQ3Status Q3Corvane_BR_GetCastShadows(TQ3Object object, TQ3Boolean *value);
CV_API TQ3Status Q3Corvane_BR_SetMaterial(TQ3Object object, CtMaterial material);
CV_API TQ3Status Q3Corvane_BR_GetMaterial(TQ3Object object, CtMaterial *material);
CV_API TQ3ElementType Q3Corvane_BR_GetCastShadowsType(void);
CV_API TQ3ElementType Q3Corvane_BR_GetMaterialType(void);
CV_API TQ3ObjectType Q3Corvane_BR_GetRendererType(void);

#endif
