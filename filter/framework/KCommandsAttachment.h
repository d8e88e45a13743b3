// KCommandsAttachment: an attachment that handles commands for its host.
//
// Attached to a commander, it answers every message: a command it handles
// stops the host (Execute answers false), any other lets the host go on.
// Command 815 always passes through unhandled.
#pragma once

#include <cstdint>

#include "framework/WAttachment.h"

// The command that command attachments let through without handling.
inline constexpr std::uint32_t kCommandPassThrough = 815;

class KCommandsAttachment : public WAttachment {
public:
    KCommandsAttachment();

    // False (the host stops) when DoCommand handled the command.
    bool Execute(std::uint32_t command, void* parameter) override;
    // Whether the attachment offers the command, with its state; answers false here.
    virtual bool QueryCommand(std::uint32_t command, void* parameter, bool* enabled, bool* checked,
                              char* name);
    // True when the command was handled.
    virtual bool DoCommand(std::uint32_t command, void* parameter) = 0;
};
