/* pg_vars.cpp - the geometry module's one state pointer, null while the
 * module is not initialised. */
#include "pg_vars.h"

PgGlobals *pg_state = nullptr;
