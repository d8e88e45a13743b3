#include "geom_fixture.h"
