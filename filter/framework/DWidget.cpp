/*
 * Records the pick base id and colours the group grey, about 0.49 per channel.
 */
#include "framework/DWidget.h"

DWidget::DWidget(std::uint32_t pickBaseId) : fPickBaseId(pickBaseId) {
    SetDiffuseColor(kGrey, kGrey, kGrey);
}
