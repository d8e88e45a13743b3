// A library that looks like a filter but lacks the entry its property list
// names: the host must refuse it. Built with FAILING_ENTRY it has the entry,
// which answers out of memory at Prepare.
#include "host/filter_record.h"

#include <cstring>

namespace {
// kind '8BFM', wx86 "ENTRYPOINT"; codes little-endian.
const std::uint8_t kList[] = {
    1,   0,   0,   0,   0,   0,   2,   0,   0,   0,                      // header, 2 properties
    'M', 'I', 'B', '8', 'd', 'n', 'i', 'k', 0,   0,   0, 0, 4,  0, 0, 0, // '8BIM' 'kind'
    'M', 'F', 'B', '8',                                                  // '8BFM'
    'M', 'I', 'B', '8', '6', '8', 'x', 'w', 0,   0,   0, 0, 12, 0, 0, 0, // '8BIM' 'wx86'
    'E', 'N', 'T', 'R', 'Y', 'P', 'O', 'I', 'N', 'T', 0, 0,
};
} // namespace

extern "C" __attribute__((visibility("default"))) const std::uint8_t *PluginPropertyList(std::uint32_t *size) {
    *size = sizeof kList;
    return kList;
}

#ifdef FAILING_ENTRY
extern "C" __attribute__((visibility("default"))) void ENTRYPOINT(std::int16_t selector, void *, intptr_t *,
                                                                  std::int16_t *result) {
    *result = selector == kFilterSelectorPrepare ? kResultMemFullErr : 0;
}
#endif
