/*
 * Makes a Win32 draw context from the base class's default data and the given DC.
 */
#include "framework/DDCDrawContext.h"

#include "qd3d/q3_win32_drawcontext.h"

DDCDrawContext::DDCDrawContext(HDC dc) {
    TQ3Win32DCDrawContextData data{};
    data.drawContextData = fData;
    data.hdc = dc;
    fObject = Q3Win32DCDrawContext_New(&data);
    CheckNil(fObject);
}
