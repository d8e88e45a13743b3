/*
 * Puts the strings into a static resource table and registers it on the first call of
 * KestrelResourceModule. The function-local static makes the registration run once, and later
 * calls return the same instance.
 */
#include "app/window/KestrelStrings.h"

namespace {

const W32StringResource kStrings[] = {
    {kestrel_strings::kLightLimit,
     "You can add up to 5 lights to your scene.\nDelete one of your existing\nlights if you want "
     "to add a new one.."},
    {kestrel_strings::kAlertCaption, "Emberline Alert"},
};

const W32ResourceTable kResources = {nullptr, 0, kStrings, sizeof kStrings / sizeof kStrings[0],
                                     nullptr, 0, nullptr,  0,
                                     nullptr, 0, nullptr,  0};

} // namespace

HINSTANCE KestrelResourceModule() {
    static const HINSTANCE module = W32RegisterModule("EmberlineFilter", &kResources);
    return module;
}
