/*
 * Hands out shared widgets, each built at the first request for its kind and kept in a slot until
 * the factory is deleted.
 */
#include "framework/DWidgetFactory.h"

#include "framework/DCameraWidget.h"
#include "framework/DCentroidWidget.h"
#include "framework/DOrbitWidget.h"
#include "framework/DRotateWidget.h"
#include "framework/DScaleWidget.h"

DWidgetFactory::~DWidgetFactory() = default;

DWidgetFactory& DWidgetFactory::Get() {
    if (DWidgetFactory* factory = GetInstance()) return *factory;
    // Nothing is stored here: the constructor passes itself to Singleton, where GetInstance finds
    // it next time.
    return *new DWidgetFactory;
}

void DWidgetFactory::Release() {
    // Pointers obtained from GetWidget dangle after this; a later Get starts a new factory with
    // empty slots.
    delete GetInstance();
}

DWidget* DWidgetFactory::GetWidget(std::uint32_t kind) {
    // Must precede kind - 1, which would wrap round for 0. Kind 1 uses slot 0 and kind 7 slot 6.
    if (kind < 1 || kind > kSlots) return nullptr;
    std::unique_ptr<DWidget>& slot = fWidgets[kind - 1];
    if (slot == nullptr) {
        switch (kind) {
        case 1:
            slot = std::make_unique<DScaleWidget>();
            break;
        case 2:
            slot = std::make_unique<DRotateWidget>();
            break;
        case 3:
            slot = std::make_unique<DOrbitWidget>();
            break;
        case 4:
            slot = std::make_unique<DCentroidWidget>();
            break;
        case 5:
            slot = std::make_unique<DCameraWidget>();
            break;
        case 6:
            slot = std::make_unique<DLightWidget>();
            break;
        default:
            break;
        }
    }
    return slot.get();
}
