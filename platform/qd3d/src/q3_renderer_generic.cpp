// The generic renderer ('gnrr'): a renderer class that accepts every pass
// and draws nothing (it has no geometry methods, so geometry submitted to
// it is decomposed and dropped).
#include "q3_view.h"

namespace {

TQ3Status gn_nickname(unsigned char *buffer, TQ3Uns32 size, TQ3Uns32 *length) {
    static const char kName[] = "Generic";
    if (!length)
        return kQ3Failure;
    if (!buffer) {
        *length = sizeof kName;
        return kQ3Success;
    }
    TQ3Uns32 n = size < sizeof kName ? size : TQ3Uns32(sizeof kName);
    for (TQ3Uns32 i = 0; i < n; ++i)
        buffer[i] = static_cast<unsigned char>(kName[i]);
    if (n)
        buffer[n - 1] = '\0';
    *length = n;
    return kQ3Success;
}

} // namespace

TQ3XFunctionPointer q3_generic_metahandler(TQ3XMethodType type) {
    if (type == kQ3XMethodTypeRendererGetNickNameString)
        return reinterpret_cast<TQ3XFunctionPointer>(gn_nickname);
    return nullptr;
}
