// The menus: the command menu 101 and the entry lists of the combo boxes and
// tab controls (102 to 112). A separator entry of a combo box is a line of
// 30 hyphens.
#include "app/resources/KestrelResourceTables.h"
#include "app/resources/ResourceIds.h"

namespace {

// To the combo box this is an ordinary entry: it takes an id and a position and can be selected,
// so code that handles a selection has to deal with it.
constexpr const char* kSeparator = "------------------------------";

// The ids do not follow the order of the entries: "Orbit", the fourth, is 40001. Identify a
// command by its id and never by its position.
const W32MenuItemTemplate kCommands[] = {
    {"Open 3DMF...", 40015},
    {"Exit", 40007},
    {"Configure...", 0},
    {"Orbit", 40001},
    {"Pan", 40002},
    {"Roll", 40003},
    {"Truck", 40004},
    {"Translate and Scale", 40016},
    {"Rotate", 40017},
    {"Truck Model", 40018},
    {"Move Text", 40009},
    {"Scale Text", 40005},
    {"Text Depth", 40006},
    {"Rotate Text", 40008},
    {"Add Light", 40010},
    {"Move Light", 40011},
    {"Use Texture", 40012},
    {"Use Color", 40013},
    {"Sides Color...", 40014},
    {"Face Color...", 40024},
    {"Load Texture...", 40028},
    {"Drag Point", 40019},
    {"Drag Handle", 40020},
    {"Draw Curve", 40021},
    {"Oval", 40022},
    {"N-gon", 40023},
    {"Star", 40025},
    {"Add Point", 40026},
    {"Delete Point", 40027},
};

// Ids in the entry lists from here on count from 1, while tab and combo box positions count from
// 0, so position 2 is "Surface" with id 3.
const W32MenuItemTemplate kMainTabs[] = {{"Text", 1}, {"Path", 2}, {"Surface", 3}, {"Scene", 4}};

const W32MenuItemTemplate kViews[] = {
    {"Home", 1},      {"Front", 2},      {"Top", 3},         {"Bottom", 4},
    {"Left Side", 5}, {"Right Side", 6}, {"Custom View", 7}, {"Set View...", 8},
};

// The separator uses up id 9, which keeps each id one above its position. An entry put in the
// middle shifts the ids after it.
const W32MenuItemTemplate kPaths[] = {
    {"Line", 1},
    {"Ellipse", 2},
    {"Wave", 3},
    {"Decaying Wave", 4},
    {"Bump", 5},
    {"Helix", 6},
    {"Spherical Helix", 7},
    {"Vortex", 8},
    {kSeparator, 9},
    {"New Path...", 10},
    {"Delete Path...", 11},
};

const W32MenuItemTemplate kSurfaces[] = {
    {"Color", 1}, {kSeparator, 2},  {"Clouds", 3},   {"Leopard Skin", 4},
    {"Neon", 5},  {"Sunflower", 6}, {kSeparator, 7}, {"New Texture...", 8},
};

const W32MenuItemTemplate kNumericTabs[] = {{"Text", 1}, {"Camera", 2}};

// The id is a place in the list and not the value: "50" has id 6. The value has to be read from
// the text.
const W32MenuItemTemplate kPercent[] = {
    {"0", 1},  {"10", 2}, {"20", 3}, {"30", 4},  {"40", 5},   {"50", 6},
    {"60", 7}, {"70", 8}, {"80", 9}, {"90", 10}, {"100", 11},
};

// The list ends at 315 because a full turn of 360 is the same as 0.
const W32MenuItemTemplate kTurns[] = {
    {"0", 1}, {"45", 2}, {"90", 3}, {"135", 4}, {"180", 5}, {"225", 6}, {"270", 7}, {"315", 8},
};

const W32MenuItemTemplate kOrbitY[] = {
    {"0", 1},   {"30", 2},  {"60", 3},  {"90", 4},   {"120", 5},  {"150", 6},
    {"180", 7}, {"210", 8}, {"240", 9}, {"270", 10}, {"300", 11}, {"330", 12},
};

// Zero sits in the middle, at id 6, and the steps are 20: id 9 is (9 - 6) * 20 = 60.
const W32MenuItemTemplate kSignedPercent[] = {
    {"-100", 1}, {"-80", 2}, {"-60", 3}, {"-40", 4}, {"-20", 5},  {"0", 6},
    {"20", 7},   {"40", 8},  {"60", 9},  {"80", 10}, {"100", 11},
};

const W32MenuItemTemplate kAngles[] = {
    {"-180", 1}, {"-135", 2}, {"-90", 3}, {"-45", 4}, {"0", 5},
    {"45", 6},   {"90", 7},   {"135", 8}, {"180", 9},
};

// The steps are uneven, so no formula leads from id to value.
const W32MenuItemTemplate kFieldsOfView[] = {
    {"25", 1}, {"45", 2}, {"60", 3}, {"90", 4}, {"120", 5}, {"150", 6}, {"175", 7},
};

#define MENU(id, items) \
    { MAKEINTRESOURCEA(id), items, sizeof items / sizeof items[0] }

// Each menu is found by its id, so the order of this table does not matter.
const W32MenuTemplate kMenus[] = {
    MENU(res::kCommandMenu, kCommands), MENU(res::kMainTabsMenu, kMainTabs),
    MENU(res::kViewMenu, kViews),       MENU(res::kPathMenu, kPaths),
    MENU(res::kSurfaceMenu, kSurfaces), MENU(res::kNumericTabsMenu, kNumericTabs),
    MENU(res::kPercentMenu, kPercent),  MENU(res::kTurnMenu, kTurns),
    MENU(res::kOrbitYMenu, kOrbitY),    MENU(res::kSignedPercentMenu, kSignedPercent),
    MENU(res::kAngleMenu, kAngles),     MENU(res::kFieldOfViewMenu, kFieldsOfView),
};

#undef MENU

} // namespace

std::span<const W32MenuTemplate> KestrelMenus() {
    return kMenus;
}
