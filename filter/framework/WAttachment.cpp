/*
 * Keeps the link between a host and its hooked actions consistent from both ends, and runs the
 * actions for a message. RunAttachments calls Execute on the entries in order, and Execute filters
 * by code before Perform. Deleting an owned attachment goes back through the host's
 * RemoveAttachment, which RemoveAllAttachments relies on while it deletes.
 */
#include "framework/WAttachment.h"

WAttachment::WAttachment(std::uint32_t message, bool hostContinues)
    : fMessage(message), fHostContinues(hostContinues) {}

WAttachment::~WAttachment() {
    if (fOwner != nullptr) fOwner->RemoveAttachment(this);
}

void WAttachment::SetMessage(std::uint32_t message) {
    fMessage = message;
}

void WAttachment::SetHostContinues(bool hostContinues) {
    fHostContinues = hostContinues;
}

void WAttachment::SetOwner(WAttachable* owner) {
    fOwner = owner;
}

bool WAttachment::Execute(std::uint32_t message, void* parameter) {
    if (message != fMessage && fMessage != kAnyMessage) return true;
    Perform(message, parameter);
    return fHostContinues;
}

void WAttachment::Perform(std::uint32_t, void*) {}

WAttachable::~WAttachable() {
    // In a destructor this call runs WAttachable's own version, even if a subclass overrides it.
    RemoveAllAttachments();
}

bool WAttachable::AddAttachment(WAttachment* attachment, bool setOwner) {
    if (attachment == nullptr || fAttachmentCount >= kMaxAttachments) return false;
    fAttachments[fAttachmentCount++] = attachment;
    if (setOwner) attachment->SetOwner(this);
    return true;
}

void WAttachable::RemoveAttachment(WAttachment* attachment) {
    if (attachment == nullptr) return;
    // No early exit: AddAttachment accepts duplicates, so one pointer can fill several entries.
    for (int i = 0; i < fAttachmentCount; ++i)
        if (fAttachments[i] == attachment) fAttachments[i] = nullptr;
    if (attachment->GetOwner() == this) attachment->SetOwner(nullptr);
}

void WAttachable::RemoveAllAttachments() {
    for (int i = 0; i < fAttachmentCount; ++i) {
        WAttachment* attachment = fAttachments[i];
        // An owned attachment's destructor empties its own entries.
        if (attachment != nullptr && attachment->GetOwner() == this) delete attachment;
    }
    for (WAttachment*& entry : fAttachments) entry = nullptr;
    fAttachmentCount = 0;
}

bool WAttachable::RunAttachments(std::uint32_t message, void* parameter) {
    bool hostContinues = true;
    for (int i = 0; i < fAttachmentCount; ++i) {
        WAttachment* attachment = fAttachments[i];
        if (attachment == nullptr) continue;
        // Execute is called before the results are combined; inside the && an earlier false would
        // skip it.
        const bool goOn = attachment->Execute(message, parameter);
        hostContinues = hostContinues && goOn;
    }
    return hostContinues;
}
