// DWidgetFactory: one shared widget of each kind, made on demand. The factory
// is made on first use and released at 3D system shutdown (the application's
// 3D system does it), not at process exit: its widgets hold 3D system objects,
// which must go before the 3D system closes.
//
// Factory kinds are numbered apart from widget kinds:
//   1 scale (unit cube)   2 rotate   3 orbit   4 centroid   5 camera   6 light
// Kind 7 has a slot that is never filled; 0, 7 and above answer null.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "framework/DWidget.h"
#include "framework/Singleton.h"

class DWidgetFactory : public Singleton<DWidgetFactory> {
public:
    static constexpr std::uint32_t kSlots = 7;

    ~DWidgetFactory();

    // The factory, made when there is none.
    static DWidgetFactory& Get();
    // Deletes the factory and every widget it made; nothing without one.
    static void Release();

    // The shared widget of the kind, made on the first request; null for a
    // kind that makes none. The factory keeps ownership.
    DWidget* GetWidget(std::uint32_t factoryKind);

private:
    DWidgetFactory() : Singleton(this) {}

    std::array<std::unique_ptr<DWidget>, kSlots> fWidgets;
};
