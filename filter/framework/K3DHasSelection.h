// K3DHasSelection: how a manipulator finds the selection of the view it works
// in (it casts the view to this interface). VCHasSelection answers it for the
// scene view from the scene manager the view holds at the time of the call.
#pragma once

class K3DSelection;
class K3DView;

class K3DHasSelection {
public:
    virtual K3DSelection* GetSelection() = 0;
    virtual ~K3DHasSelection() = default;
};

class VCHasSelection : public K3DHasSelection {
public:
    explicit VCHasSelection(K3DView* view) : fView(view) {}
    // The selection of the view's scene manager; null without one.
    K3DSelection* GetSelection() override;

private:
    K3DView* fView;
};
