/*
 * Every switch of renderer goes through Install, which looks the type up in the list and hands its
 * 3D object to the owner's viewer without recording it. The remembered types are therefore changed
 * by the callers, and ApplyToView can install the render type for one pass and return to the
 * untouched view type. Settings are not cached here: each read or change builds a temporary
 * QRendererConfig on the render type's renderer. Failures are caught in the operations, most often
 * with the 3D system's pending error fetched and dropped.
 */
#include "framework/QRenderer.h"

#include <cstring>

#include "framework/DObjectHierarchy.h"
#include "framework/DRendererObject.h"
#include "framework/DViewerObject.h"
#include "framework/FailureCodes.h"
#include "framework/K3DSystem.h"
#include "framework/QRendererConfig.h"
#include "framework/VC3DView.h"
#include "framework/VCSceneManager.h"
#include "framework/WList.h"

QRenderer::QRenderer(VC3DView* owner) : fOwner(owner) {}

std::int16_t QRenderer::FillRendererMenu(WList* list) {
    // Outside the try block, so a null list is reported to the caller instead of being swallowed.
    FailIfNil(list);
    try {
        DObjectHierarchy hierarchy;
        DSubClassData classes;
        hierarchy.GetSubClassData(kQ3SharedTypeRenderer, classes.Get());
        // The test comes before the decrement, so the unsigned index cannot wrap: a count of 3
        // visits 2, 1, 0 and a count of 0 visits nothing.
        for (std::uint32_t i = classes.GetCount(); i-- > 0;) {
            const TQ3ObjectType type = classes.GetType(i);
            if (type == kGenericType || fList.Find(type) == nullptr) continue;
            auto* item = new char[kMenuItemSize]();
            if (!fList.GetNickName(type, item)) {
                delete[] item;
                continue;
            }
            item[kMenuItemSize - 1] = '\0';
            try {
                // The item is the pointer itself, hence the address of it; once inserted, the
                // buffer is the caller's to delete.
                list->InsertItems(1, kListEnd, &item);
            } catch (...) {
                // The list did not take the pointer, so nobody else would free the buffer.
                delete[] item;
                throw;
            }
        }
        hierarchy.EmptySubClassData(classes.Get());
    } catch (...) {
        Q3Error_Get(nullptr);
    }
    return 0;
}

// Only records the choice; the renderer is installed when ApplyToView next runs.
bool QRenderer::SelectByName(const char* nickname) {
    try {
        fList.FindTypeByName(nickname, fRenderType);
        return true;
    } catch (...) {
        return false;
    }
}

bool QRenderer::Install(TQ3ObjectType type) {
    DRendererObject* renderer = fList.Find(type);
    if (renderer == nullptr || fOwner == nullptr || fOwner->GetViewer() == nullptr) return false;
    fOwner->GetViewer()->SetRenderer(renderer->GetQ3Object());
    return true;
}

void QRenderer::SetModelFill(TQ3FillStyle fill) {
    if (fOwner != nullptr && fOwner->GetVCSceneManager() != nullptr)
        fOwner->GetVCSceneManager()->SetFillStyle(fill);
}

bool QRenderer::GetModelFill(TQ3FillStyle& out) const {
    if (fOwner == nullptr || fOwner->GetVCSceneManager() == nullptr) return false;
    out = fOwner->GetVCSceneManager()->GetFillStyle();
    return true;
}

bool QRenderer::SetRendererForQuality(const char* nickname, std::int32_t level) {
    const TQ3ObjectType previous = fViewType;
    try {
        if (level <= kInteractiveQuality) {
            // A successful switch returns before the fill style is touched: the first call with
            // level 1 installs the interactive renderer, and a second one sets the filled style.
            // When the switch fails, the old type is put back and the fill style is still applied.
            if (fViewType != kInteractiveRendererType) {
                fViewType = kInteractiveRendererType;
                if (Install(fViewType)) return false;
                fViewType = previous;
            }
            if (level == 1) SetModelFill(kQ3FillStyleFilled);
            if (level == 2) SetModelFill(kQ3FillStyleEdges);
            return false;
        }
        // A null nickname, or one that no entry has, leaves the view type alone, so the line below
        // installs the current one again.
        if (nickname != nullptr) fList.FindTypeByName(nickname, fViewType);
        if (!Install(fViewType)) fViewType = previous;
    } catch (...) {
        Q3Error_Get(nullptr);
    }
    return false;
}

bool QRenderer::ApplyToView(bool flag) {
    try {
        K3DSystem* system = K3DSystem::GetInstance();
        // An earlier render that was refused its memory left this mark; recovery comes before the
        // checks below so that they see its result.
        if (system != nullptr && system->IsLowMemory()) system->RecoverMemory(kInteractiveMemory);
        bool goOn = false;
        if (fList.IsInteractive(fRenderType)) {
            goOn = K3DSystem::CheckMemory(kInteractiveMemory);
            if (goOn) Install(fRenderType);
        } else if (K3DSystem::CheckMemory(kRenderMemory)) {
            Install(fRenderType);
            goOn = true;
        } else {
            // Too little for the render type but enough for the smaller demand: the render goes on
            // with whatever renderer the viewer has now, as nothing is installed here.
            goOn = K3DSystem::CheckMemory(kInteractiveMemory);
        }
        if (goOn) {
            const bool interactive = fRenderType == kInteractiveRendererType;
            TQ3FillStyle saved = kQ3FillStyleFilled;
            // The interactive renderer draws this pass filled, whatever style the user works in.
            // Without a scene manager there is no style to read, and nothing is put back.
            const bool restore = interactive && GetModelFill(saved);
            if (interactive) SetModelFill(kQ3FillStyleFilled);
            try {
                if (fOwner != nullptr) fOwner->Render(flag, false);
            } catch (...) {
                // The style and the view type must be back before the failure leaves, as the outer
                // handler only answers false.
                if (restore) SetModelFill(saved);
                Install(fViewType);
                throw;
            }
            if (restore) SetModelFill(saved);
            Install(fViewType);
        } else if (system != nullptr) {
            system->SetLowMemory(true);
        }
        return true;
    } catch (...) {
        Q3Error_Get(nullptr);
        return false;
    }
}

bool QRenderer::UseDefaultRenderer(bool useDefault) {
    try {
        // The view type is not changed, so a later call with false brings the user's renderer
        // back.
        return Install(useDefault ? fDefaultType : fViewType);
    } catch (...) {
        try {
            Install(fViewType);
        } catch (...) {}
        Q3Error_Get(nullptr);
        return false;
    }
}

void QRenderer::Configure(TQ3ObjectType type, TQ3DialogAnchor anchor) {
    // Both types start at 0, so there is nothing to configure until one has been chosen.
    if (type == 0) return;
    DRendererObject* renderer = fList.Find(type);
    if (renderer == nullptr) return;
    try {
        bool cancelled = false;
        renderer->ModalConfigure(cancelled, anchor);
    } catch (...) {
        Q3Error_Get(nullptr);
    }
}

bool QRenderer::GetShadows() const {
    return QRendererConfig(fList.Find(fRenderType)).GetShadows();
}

bool QRenderer::GetAntiAliasing() const {
    return QRendererConfig(fList.Find(fRenderType)).GetAntiAliasing();
}

bool QRenderer::GetTransparency() const {
    return QRendererConfig(fList.Find(fRenderType)).GetTransparency();
}

void QRenderer::SetShadows(bool on) {
    QRendererConfig(fList.Find(fRenderType)).SetShadows(on);
}

void QRenderer::SetAntiAliasing(bool on) {
    QRendererConfig(fList.Find(fRenderType)).SetAntiAliasing(on);
}

void QRenderer::SetTransparency(bool on) {
    QRendererConfig(fList.Find(fRenderType)).SetTransparency(on);
}
