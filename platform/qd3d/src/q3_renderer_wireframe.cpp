// The wireframe renderer ('wrfr'): the interactive renderer's engine with
// every surface drawn as its edges, unlit, in its diffuse colour.
#include "q3_renderer_interactive.h"

TQ3XFunctionPointer q3_wireframe_metahandler(TQ3XMethodType type) { return ir_metahandler(type, true); }
