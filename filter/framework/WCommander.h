// WCommander: an attachable that handles numbered commands along a chain.
//
// A command goes to the commander's attachments first; when none of them asks
// to stop, the commander's own DoCommand handles it, and the base DoCommand
// passes it to the parent, so a command travels up the chain until one
// commander handles it. The top of the chain answers false for a command
// nobody handled.
//
// A commander built without an explicit parent takes the commander built last
// as its parent. Commanders keep no list of their children: a parent must
// outlive the commanders below it or be replaced with SetParent first.
#pragma once

#include <cstdint>

#include "framework/WAttachment.h"

class WCommander : public WAttachable {
public:
    // Parent: the latest commander (null when there is none).
    WCommander();
    // Parent: the given one (null for the top of a chain).
    explicit WCommander(WCommander* parent);
    ~WCommander() override;

    // Entry point of a command: the attachments, then DoCommand. True when handled.
    virtual bool HandleCommand(std::uint32_t command, void* parameter);
    // The commander's own handling; subclasses override it and call this
    // version for commands they do not handle, which asks the parent.
    virtual bool DoCommand(std::uint32_t command, void* parameter);

    void SetParent(WCommander* parent) { fParent = parent; }
    WCommander* GetParent() const { return fParent; }

    // The commander constructed last, null after it is destroyed.
    static WCommander* GetLatest() { return sLatest; }

private:
    WCommander* fParent = nullptr;
    static inline WCommander* sLatest = nullptr;
};
