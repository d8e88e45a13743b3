// Attachments and their hosts: behaviour hooked onto an object by message code.
//
// A host (WAttachable) runs its attachments in turn for a message; each one
// whose message matches (or that answers kAnyMessage) performs its action and
// says whether the host should go on with its own handling. Every attachment
// is run even after one has said no.
//
// An attachment added with ownership is deleted by its host when the host
// removes all attachments or is destroyed; deleting an owned attachment
// directly takes it out of its host. An attachment added without ownership is
// the caller's: it must outlive the host's use of it or be removed first.
//
// The host keeps at most kMaxAttachments entries in a fixed array; a removal
// leaves an empty entry that is reused only after RemoveAllAttachments. An
// attachment that does not fit is refused (AddAttachment answers false) and
// stays the caller's, owned or not.
#pragma once

#include <cstdint>

// The message code with which an attachment answers every message.
inline constexpr std::uint32_t kAnyMessage = 0xFFFFFFFE;

class WAttachable;

class WAttachment {
public:
    WAttachment(std::uint32_t message, bool hostContinues);
    WAttachment(const WAttachment&) = delete;
    WAttachment& operator=(const WAttachment&) = delete;
    // Takes the attachment out of its owner, when it has one.
    virtual ~WAttachment();

    virtual void SetMessage(std::uint32_t message);
    virtual void SetHostContinues(bool hostContinues);
    virtual void SetOwner(WAttachable* owner);
    // For a matching message: Perform, then answer whether the host goes on.
    // Any other message: true, nothing performed.
    virtual bool Execute(std::uint32_t message, void* parameter);
    // The attachment's action; empty here.
    virtual void Perform(std::uint32_t message, void* parameter);

    WAttachable* GetOwner() const { return fOwner; }
    std::uint32_t GetMessage() const { return fMessage; }
    bool GetHostContinues() const { return fHostContinues; }

private:
    WAttachable* fOwner = nullptr;
    std::uint32_t fMessage;
    bool fHostContinues;
};

class WAttachable {
public:
    static constexpr int kMaxAttachments = 10;

    WAttachable() = default;
    WAttachable(const WAttachable&) = delete;
    WAttachable& operator=(const WAttachable&) = delete;
    // Deletes the attachments it owns.
    virtual ~WAttachable();

    // Appends the attachment (no duplicate check); with setOwner the host owns
    // it. False, and nothing changed, when the array is full.
    virtual bool AddAttachment(WAttachment* attachment, bool setOwner);
    // Empties every entry holding the attachment and gives up ownership of it.
    virtual void RemoveAttachment(WAttachment* attachment);
    // Deletes the owned attachments, forgets the others; entries start afresh.
    virtual void RemoveAllAttachments();
    // Executes every attachment in order; false when any asked the host to stop.
    virtual bool RunAttachments(std::uint32_t message, void* parameter);

    // Entries used since the array was last emptied, including emptied ones.
    int GetAttachmentCount() const { return fAttachmentCount; }
    WAttachment* GetAttachmentEntry(int entry) const { return fAttachments[entry]; }

private:
    WAttachment* fAttachments[kMaxAttachments] = {};
    std::int16_t fAttachmentCount = 0;
};
