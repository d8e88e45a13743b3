// KCommandsHandler and K3DSceneManager: the command-handling root of the
// editable scene, as the manipulators see it: the selection, and the notice
// that a tool has finished its action (the application's scene manager then
// has the view reset its tool).
#pragma once

#include "framework/WCommander.h"

class K3DSelection;
class K3DView;

class KCommandsHandler : public WCommander {};

class K3DSceneManager : public KCommandsHandler {
public:
    virtual K3DSelection* GetSelection() = 0;
    // A tool's action is finished.
    virtual void ActionDone(K3DView*) {}
};
