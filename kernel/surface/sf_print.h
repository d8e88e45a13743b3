/* sf_print.h - the surface module's diagnostic printers, shared by the
 * properties, the curves and the topology. */
#ifndef SF_PRINT_H
#define SF_PRINT_H

#include "sf_vars.h"

/* 403 for each slot: its label and 0xDEF when set, 0 when null. */
void sf_print_slots(const CtFunction slots[], const char *const labels[], int n);
/* 405 with label and count, then the values three (408), two (407) or one
 * (406) at a time. */
void sf_print_discontinuities(const char *label, CtNat32 count, const CtDouble values[]);
/* 409 for each field set in a surface flags word. */
void sf_print_flags(CtSurfFlag flags);
/* 409 with a label and a value. */
void sf_print_flag(const char *label, CtInt32 value);

#endif
