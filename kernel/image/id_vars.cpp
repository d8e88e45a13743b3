/* id_vars.cpp: the one pointer to the driver module's state record. */
#include "id_vars.h"

IdState *id_state = nullptr;
