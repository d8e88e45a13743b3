/*
 * Looks the selection up anew on each call, handing back null when a link is missing.
 */
#include "framework/K3DHasSelection.h"

#include "framework/K3DSceneManager.h"
#include "framework/K3DView.h"

K3DSelection* VCHasSelection::GetSelection() {
    K3DSceneManager* manager = fView != nullptr ? fView->GetSceneManager() : nullptr;
    return manager != nullptr ? manager->GetSelection() : nullptr;
}
