/*
 * Releases the widget factory in the destructor body, before members and base class go.
 */
#include "framework/VC3DSystem.h"

#include "framework/DWidgetFactory.h"

VC3DSystem::~VC3DSystem() {
    DWidgetFactory::Release();
}
