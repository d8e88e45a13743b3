// Accelerator table 176: tool letters (either case) and the editing keys.
// Each entry sends its command to the main dialog, whose handler acts only
// when the focus is not in a text field.
#include "app/resources/KestrelResourceTables.h"
#include "app/resources/ResourceIds.h"
#include "win32/win32.h"

namespace {

constexpr BYTE kVirt = FVIRTKEY;

// Two character entries, upper and lower case, for one command.
#define LETTER(upper, command)   \
    {0, upper, command}, {       \
        0, upper + 0x20, command \
    }

const ACCEL kEntries[] = {
    LETTER('C', 2008),
    LETTER('D', 2005),
    LETTER('L', 2001),
    LETTER('M', 2006),
    LETTER('O', 2009),
    LETTER('R', 2003),
    LETTER('S', 2004),
    LETTER('T', 2007),
    LETTER('V', 2000),
    LETTER('W', 2002),
    {kVirt, VK_BACK, 2010},
    {kVirt | FCONTROL, VK_BACK, 2010},
    {kVirt, VK_DELETE, 2010},
    {kVirt | FCONTROL, VK_DELETE, 2010},
    {kVirt, VK_UP, 2011},
    {kVirt | FSHIFT, VK_UP, 2013},
    {kVirt | FCONTROL, VK_UP, 2015},
    {kVirt, VK_DOWN, 2012},
    {kVirt | FSHIFT, VK_DOWN, 2014},
    {kVirt | FCONTROL, VK_DOWN, 2016},
    {kVirt, VK_LEFT, 2017},
    {kVirt | FSHIFT, VK_LEFT, 2019},
    {kVirt | FCONTROL, VK_LEFT, 2021},
    {kVirt, VK_RIGHT, 2018},
    {kVirt | FSHIFT, VK_RIGHT, 2020},
    {kVirt | FCONTROL, VK_RIGHT, 2022},
};

#undef LETTER

const W32AcceleratorTable kTables[] = {
    {MAKEINTRESOURCEA(res::kAccelerators), kEntries, sizeof kEntries / sizeof kEntries[0]},
};

} // namespace

std::span<const W32AcceleratorTable> KestrelAcceleratorTables() {
    return kTables;
}
