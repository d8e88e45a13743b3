// VCSelection: the scene's selection. Its entries (VCSelectedObject) carry
// the handle id of their object (the object id with bit 31 set), so a picked
// handle id finds its entry by the low 24 bits and records the whole id
// there. It rebuilds the widgets when the view transform changes (message
// 20003 of the view's adorner) and deletes the selected objects through the
// scene manager.
#pragma once

#include <cstdint>

#include "framework/K3DSelection.h"
#include "framework/WBroadcaster.h"

class VCSceneManager;
class VCSelectedObject;

class VCSelection : public K3DSelection, public KListener {
public:
    // Pick ids from here up belong to handles.
    static constexpr std::uint32_t kFirstHandleId = 0x1000000;
    // Set in every handle id.
    static constexpr std::uint32_t kSelectionBit = 0x80000000;

    // A model's entry starts without a widget until the selection's widget
    // kind is set (a manipulator does it when it becomes active); other
    // objects get the kind at once. A null entry for an object without a
    // scene id.
    K3DSelectedObject* CreateEntry(K3DObject* object, std::uint32_t widgetKind) override;
    virtual VCSelectedObject* NewSelectedObject(K3DObject* object, std::uint32_t handleId);

    // Null below kFirstHandleId; else the first entry whose handle id agrees
    // in the low 24 bits, which records id as its picked id.
    VCSelectedObject* FindByHandleId(std::uint32_t id) const;
    // Rebuilds every entry's widget.
    void UpdateWidgets();
    // Deletes the entries (last first) and objects that the scene manager
    // lets go; the others stay selected.
    void DeleteSelected(VCSceneManager& sceneManager);
    // Shows or hides every entry's widget.
    void ShowWidgets(bool visible);

    // 20003 (view transform changed): UpdateWidgets; other codes: nothing.
    void ListenToMessage(std::uint32_t message, void* parameter) override;
};
