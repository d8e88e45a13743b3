/* sf_class.h - surface classes and evaluated surfaces. */
#ifndef SF_CLASS_H
#define SF_CLASS_H

#include "sf_vars.h"

CtStatus sf_class_initialise(void); /* the class and evaluated-surface pools */
CtStatus sf_class_terminate(void);

void sf_class_retain(CtSurfClass cls);
void sf_class_release(CtSurfClass cls);
void sf_class_print(CtSurfClass cls);

/* An evaluated surface bound to (class, primitive, data); null when the
 * pool is exhausted. */
SfEvaluatedSurface *sf_surface_create(CtSurfClass cls, CtPrim prim, CtPointer data);
/* 0 for a null class or one without POINT or DERIVS1; else binds it and
 * answers 1. */
CtInt32 sf_bind_surface_instance(SfEvaluatedSurface *s, CtSurfClass cls);

#endif
