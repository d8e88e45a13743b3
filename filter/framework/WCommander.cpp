/*
 * Passes a command through the attachments, then DoCommand, then up the parents until one answers
 * true.
 */
#include "framework/WCommander.h"

WCommander::WCommander() : WCommander(sLatest) {}

WCommander::WCommander(WCommander* parent) {
    SetParent(parent);
    sLatest = this;
}

WCommander::~WCommander() {
    if (sLatest == this) sLatest = nullptr;
    SetParent(nullptr);
}

bool WCommander::HandleCommand(std::uint32_t command, void* parameter) {
    // An attachment that stops the host counts as having handled the command, so the parent is not
    // asked.
    if (!RunAttachments(command, parameter)) return true;
    return DoCommand(command, parameter);
}

bool WCommander::DoCommand(std::uint32_t command, void* parameter) {
    return fParent != nullptr && fParent->HandleCommand(command, parameter);
}
