// Internal: the engine shared by the interactive ('ctwn') and wireframe
// ('wrfr') renderers; each class's metahandler is this engine's with the
// wireframe switch set or not.
#ifndef QD3D_SRC_Q3_RENDERER_INTERACTIVE_H
#define QD3D_SRC_Q3_RENDERER_INTERACTIVE_H

#include "q3_view.h"

TQ3XFunctionPointer ir_metahandler(TQ3XMethodType type, bool wireframe);

#endif
