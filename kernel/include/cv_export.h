/* cv_export.h - linkage of the kernel's public API.
 *
 * The kernel's object libraries are compiled with hidden visibility, so
 * libCorvaneBrisa.so shows only what is marked CV_API: the Cv functions,
 * the module entry query functions and the kernel start and stop entries.
 * Everything is declared with C linkage so that the names stay plain. */
#ifndef CV_EXPORT_H
#define CV_EXPORT_H

#ifdef __cplusplus
#define CV_EXTERN_C extern "C"
#else
#define CV_EXTERN_C extern
#endif

#define CV_API CV_EXTERN_C __attribute__((visibility("default")))

#endif
