// Attachments, their hosts, and commands travelling along commander chains.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/KCommandsAttachment.h"
#include "framework/WAttachment.h"
#include "framework/WCommander.h"

namespace {

// An attachment that logs what it performs and, optionally, its destruction.
struct LoggingAttachment : WAttachment {
    LoggingAttachment(std::string name, std::uint32_t message, bool hostContinues, std::vector<std::string>& log)
        : WAttachment(message, hostContinues), name(std::move(name)), log(log) {}
    // The destructor writes to the log, so the log must outlive the attachment; the tests declare
    // it before any host or attachment that uses it.
    ~LoggingAttachment() override { log.push_back("~" + name); }
    void Perform(std::uint32_t message, void*) override { log.push_back(name + ":" + std::to_string(message)); }
    std::string name;
    std::vector<std::string>& log;
};

}  // namespace

// Each attachment is built with hostContinues false, so Execute returns false exactly when the
// attachment performed.
TEST(Attachment, RunsOnlyForItsMessageOrForAny) {
    struct Case {
        std::uint32_t attachedTo, sent;
        bool performed;
    };
    const Case cases[] = {
        {2000, 2000, true},
        {2000, 2001, false},
        {kAnyMessage, 2000, true},
        {kAnyMessage, 2001, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attachedTo << " sent " << c.sent);
        std::vector<std::string> log;
        LoggingAttachment attachment("a", c.attachedTo, false, log);
        // A non-matching message leaves the host going on whatever the attachment says.
        EXPECT_EQ(attachment.Execute(c.sent, nullptr), !c.performed);
        EXPECT_EQ(log.size(), c.performed ? 1u : 0u);
    }
}

TEST(Attachment, EveryAttachmentRunsAndAnyRefusalStopsTheHost) {
    std::vector<std::string> log;
    WAttachable host;
    EXPECT_TRUE(host.RunAttachments(2000, nullptr));  // none attached
    // The refusing attachment is added first, to show that its refusal does not cut the run short:
    // "go" still performs, and the combined answer is false.
    LoggingAttachment stop("stop", 2000, false, log), go("go", 2000, true, log);
    host.AddAttachment(&stop, false);
    host.AddAttachment(&go, false);
    EXPECT_FALSE(host.RunAttachments(2000, nullptr));
    EXPECT_EQ(log, (std::vector<std::string>{"stop:2000", "go:2000"}));
    EXPECT_TRUE(host.RunAttachments(2001, nullptr));
    // Both attachments are declared after the host and so are destroyed before it; detaching them
    // here leaves the host with no entries for them by then.
    host.RemoveAllAttachments();
}

// The second argument of AddAttachment decides ownership: true lets the host delete the
// attachment, false leaves that to the caller. The stack object "borrowed" must therefore be added
// with false.
TEST(Attachment, RemoveAllDeletesOwnedOnesOnceAndStartsAfresh) {
    std::vector<std::string> log;
    LoggingAttachment borrowed("borrowed", kAnyMessage, true, log);
    {
        WAttachable host;
        host.AddAttachment(new LoggingAttachment("owned", kAnyMessage, true, log), true);
        host.AddAttachment(&borrowed, false);
        host.RemoveAllAttachments();
        EXPECT_EQ(log, (std::vector<std::string>{"~owned"}));
        EXPECT_EQ(host.GetAttachmentCount(), 0);
        // The count is back at zero, so this attachment takes entry 0, and it is still attached
        // when the host's scope ends.
        host.AddAttachment(new LoggingAttachment("later", 1, true, log), true);
        EXPECT_EQ(host.GetAttachmentCount(), 1);
        EXPECT_NE(host.GetAttachmentEntry(0), nullptr);
        EXPECT_TRUE(host.RunAttachments(1, nullptr));
    }
    // Destroying the host deleted "later"; "borrowed" is still alive and unowned.
    EXPECT_EQ(log, (std::vector<std::string>{"~owned", "later:1", "~later"}));
    EXPECT_EQ(borrowed.GetOwner(), nullptr);
}

TEST(Attachment, DeletingAnOwnedAttachmentTakesItOutOfItsHost) {
    std::vector<std::string> log;
    WAttachable host;
    auto* owned = new LoggingAttachment("owned", 5, true, log);
    LoggingAttachment other("other", 5, true, log);
    host.AddAttachment(owned, true);
    host.AddAttachment(&other, false);
    EXPECT_EQ(owned->GetOwner(), &host);
    // The attachment's destruction nulls its entry in the host but does not close the gap, so
    // "other" stays where it was and the host has no stale pointer to delete later.
    delete owned;
    EXPECT_EQ(host.GetAttachmentEntry(0), nullptr);
    EXPECT_TRUE(host.RunAttachments(5, nullptr));  // skips the empty entry
    EXPECT_EQ(log, (std::vector<std::string>{"~owned", "other:5"}));
    // Removing gives up ownership: the host will not delete it.
    auto* released = new LoggingAttachment("released", 5, true, log);
    host.AddAttachment(released, true);
    host.RemoveAttachment(released);
    EXPECT_EQ(released->GetOwner(), nullptr);
    host.RemoveAllAttachments();
    delete released;
    host.RemoveAttachment(&other);  // not attached any more: nothing
}

// Ten entries is the limit, and it counts entries ever used since the last full removal. Removing
// attachment 0 leaves nine attached but all ten entries taken, so the next add fails.
TEST(Attachment, AnEleventhAttachmentIsRefused) {
    std::vector<std::string> log;
    WAttachable host;
    std::vector<LoggingAttachment*> attachments;
    for (int i = 0; i < 10; ++i) {
        attachments.push_back(new LoggingAttachment(std::to_string(i), 1, true, log));
        EXPECT_TRUE(host.AddAttachment(attachments.back(), true));
    }
    host.RemoveAttachment(attachments[0]);  // an emptied entry is not reused
    LoggingAttachment extra("extra", 1, true, log);
    EXPECT_FALSE(host.AddAttachment(&extra, true));
    // A refused add does not take ownership even though true was passed, which matters because
    // "extra" lives on the stack.
    EXPECT_EQ(extra.GetOwner(), nullptr);
    // Removal handed attachment 0 back to the test, which must delete it; the host's destructor
    // deletes the other nine.
    delete attachments[0];
}

namespace {

// A commander that handles one command itself and logs every one it sees.
struct TestCommander : WCommander {
    // With no parent given, the base constructor picks the latest commander as the parent. The
    // other constructor sets it explicitly, and nullptr there makes the top of a chain.
    TestCommander(std::string name, std::uint32_t own, std::vector<std::string>& log)
        : name(std::move(name)), own(own), log(log) {}
    TestCommander(std::string name, std::uint32_t own, std::vector<std::string>& log, WCommander* parent)
        : WCommander(parent), name(std::move(name)), own(own), log(log) {}
    // Logs before deciding, so a command that nobody handles still leaves a trace at each
    // commander it reached. Anything but its own command goes to the base, which passes it up to
    // the parent.
    bool DoCommand(std::uint32_t command, void* parameter) override {
        log.push_back(name + ":" + std::to_string(command));
        if (command == own) return true;
        return WCommander::DoCommand(command, parameter);
    }
    std::string name;
    std::uint32_t own;
    std::vector<std::string>& log;
};

// A command attachment that handles one command.
struct HandlesOne : KCommandsAttachment {
    // The base's Execute calls DoCommand and inverts the answer: a handled command returns false,
    // which stops the host.
    explicit HandlesOne(std::uint32_t command) : command(command) {}
    bool DoCommand(std::uint32_t c, void*) override { return c == command; }
    std::uint32_t command;
};

}  // namespace

TEST(Commander, CommandsTravelUpTheChainThroughEachAttachmentsFirst) {
    std::vector<std::string> log;
    TestCommander top("top", 1, log, nullptr);
    TestCommander child("child", 2, log, &top);
    EXPECT_EQ(child.GetParent(), &top);

    // Command 2 ends at the child, so "top" logs nothing for it; command 1 is logged by both on
    // its way up.
    EXPECT_TRUE(child.HandleCommand(2, nullptr));
    EXPECT_TRUE(child.HandleCommand(1, nullptr));
    EXPECT_FALSE(child.HandleCommand(3, nullptr));  // nobody: false at the top
    EXPECT_EQ(log, (std::vector<std::string>{"child:2", "child:1", "top:1", "child:3", "top:3"}));

    // The parent's attachments see a command before the parent does.
    log.clear();
    HandlesOne atTop(3);
    top.AddAttachment(&atTop, false);
    // The child logs command 3 and passes it up, where the attachment handles it before "top" can
    // log it. The same command returned false without the attachment.
    EXPECT_TRUE(child.HandleCommand(3, nullptr));
    EXPECT_EQ(log, (std::vector<std::string>{"child:3"}));
    top.RemoveAttachment(&atTop);

    // A child with no handling of its own and no attachments passes everything on.
    WCommander plain(&top);
    log.clear();
    EXPECT_TRUE(plain.HandleCommand(1, nullptr));
    EXPECT_EQ(log, (std::vector<std::string>{"top:1"}));
    EXPECT_FALSE(WCommander(nullptr).HandleCommand(1, nullptr));
}

TEST(Commander, CommandAttachmentsStopTheHostOnlyForWhatTheyHandle) {
    HandlesOne handler(7);
    EXPECT_FALSE(handler.Execute(7, nullptr));
    EXPECT_TRUE(handler.Execute(8, nullptr));
    HandlesOne passThrough(kCommandPassThrough);
    // DoCommand would return true for this value, yet Execute still lets the host continue, so the
    // pass-through command cannot be claimed by an attachment.
    EXPECT_TRUE(passThrough.Execute(kCommandPassThrough, nullptr));  // never handled
    bool enabled = false, checked = false;
    // HandlesOne overrides only DoCommand, so the inherited QueryCommand answers false even for
    // the command it handles.
    EXPECT_FALSE(handler.QueryCommand(7, nullptr, &enabled, &checked, nullptr));
}

// The latest commander is state shared by the whole process, so the test destroys both of its
// commanders itself and checks that none is left as the latest.
TEST(Commander, ANewCommanderTakesTheLatestAsItsParent) {
    std::vector<std::string> log;
    auto first = std::make_unique<TestCommander>("first", 1, log);
    auto second = std::make_unique<TestCommander>("second", 2, log);
    EXPECT_EQ(second->GetParent(), first.get());
    EXPECT_EQ(WCommander::GetLatest(), second.get());
    // Destroying a commander that is not the latest leaves the latest alone.
    second->SetParent(nullptr);
    // The parent link was cleared first, so "second" does not keep a pointer to the commander
    // destroyed here.
    first.reset();
    EXPECT_EQ(WCommander::GetLatest(), second.get());
    second.reset();
    EXPECT_EQ(WCommander::GetLatest(), nullptr);
}
