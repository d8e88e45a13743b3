/* Compiled as C: the layer's headers must serve C callers as they are. */
#include "qd3d.h"

int q3_c_caller_round_trip(void) {
    TQ3ColorRGB red, got;
    TQ3AttributeSet set = Q3AttributeSet_New();
    int ok;
    if (!set)
        return 0;
    Q3ColorRGB_Set(&red, 1.0f, 0.0f, 0.0f);
    ok = Q3AttributeSet_Add(set, kQ3AttributeTypeDiffuseColor, &red) == kQ3Success &&
         Q3AttributeSet_Get(set, kQ3AttributeTypeDiffuseColor, &got) == kQ3Success && got.r == 1.0f;
    Q3Object_Dispose(set);
    return ok;
}
