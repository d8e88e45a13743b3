// DTranslateWidget: the bare outline of the object's bounding box shown while
// moving, drawn under the pick base id + 0x10000000. Complete when made;
// nothing rebuilds it.
#pragma once

#include <cstdint>

#include "framework/DWidget.h"
#include "qd3d.h"

class DTranslateWidget : public DWidget {
public:
    DTranslateWidget(const TQ3BoundingBox& box, std::uint32_t pickBaseId);
    std::uint32_t GetKind() const override { return kTranslate; }
};
