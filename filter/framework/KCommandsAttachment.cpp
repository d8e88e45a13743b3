/*
 * Inverts DoCommand's answer, since handled means the host stops, and lets command 815 through
 * before DoCommand is asked.
 */
#include "framework/KCommandsAttachment.h"

KCommandsAttachment::KCommandsAttachment() : WAttachment(kAnyMessage, true) {}

bool KCommandsAttachment::Execute(std::uint32_t command, void* parameter) {
    if (command == kCommandPassThrough) return true;
    return !DoCommand(command, parameter);
}

bool KCommandsAttachment::QueryCommand(std::uint32_t, void*, bool*, bool*, char*) {
    return false;
}
