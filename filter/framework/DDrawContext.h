// DDrawContext: the base of the draw contexts a view draws into. It keeps the
// draw-context data from which a kind makes its 3D system object: clear with
// an opaque white colour, no pane, no mask, double buffered. Later changes go
// to the object; only the clear method is also written back into the data.
#pragma once

#include "framework/DObject.h"

class DDrawContext : public DShapeObject {
public:
    ~DDrawContext() override;
    TQ3Object GetQ3Object() const override { return fObject; }

    // Each throws 'q3Fl' when the 3D system refuses.
    void GetPane(TQ3Area* out);
    void SetPane(const TQ3Area* pane);
    void SetClearColor(float r, float g, float b, float a);
    void SetClearWithColor(bool on);

    const TQ3DrawContextData& GetData() const { return fData; }

protected:
    DDrawContext();

    TQ3DrawContextData fData;
    TQ3DrawContextObject fObject = nullptr;
};
