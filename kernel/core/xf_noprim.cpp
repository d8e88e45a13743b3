/* xf_noprim.cpp - placeholder until the geometry database is in the build:
 * no primitive property is declared and callback 0xf0006 answers null. */
#include "xf_prim.h"

CtStatus xf_prim_declare(void) { return 0; }

CtFunction xf_prim_set_function(void) { return nullptr; }
