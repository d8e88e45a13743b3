// Broadcasters and listeners: delivery order, limits, and either side going first.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/WBroadcaster.h"

namespace {

struct Heard {
    std::string who;
    std::uint32_t message;
    void* parameter;
    bool operator==(const Heard&) const = default;
};

// Listeners append what they hear to one shared log, so order across them shows.
struct LoggingListener : KListener {
    LoggingListener(std::string name, std::vector<Heard>& log) : name(std::move(name)), log(log) {}
    void ListenToMessage(std::uint32_t message, void* parameter) override {
        log.push_back({name, message, parameter});
    }
    std::string name;
    std::vector<Heard>& log;
};

}  // namespace

TEST(Broadcaster, ListenersHearEachMessageOnceInRegistrationOrder) {
    std::vector<Heard> log;
    LoggingListener b("B", log), a("A", log);
    KBroadcaster caster;
    int value = 0;
    EXPECT_TRUE(caster.AddListener(&b));
    EXPECT_TRUE(caster.AddListener(&a));
    EXPECT_TRUE(caster.AddListener(&b));  // already registered: nothing more
    EXPECT_EQ(caster.GetListenerCount(), 2);
    EXPECT_EQ(b.GetBroadcasterCount(), 1);
    caster.BroadcastMessage(20003, &value);
    caster.BroadcastMessage(7, nullptr);
    EXPECT_EQ(log, (std::vector<Heard>{{"B", 20003, &value}, {"A", 20003, &value}, {"B", 7, nullptr}, {"A", 7, nullptr}}));
}

TEST(Broadcaster, ARemovedListenerIsNoLongerToldAndItsEntryStaysEmpty) {
    std::vector<Heard> log;
    LoggingListener a("A", log), b("B", log);
    KBroadcaster caster;
    caster.AddListener(&a);
    caster.AddListener(&b);
    caster.RemoveListener(&a);
    caster.RemoveListener(&a);  // not registered any more: nothing
    EXPECT_EQ(caster.GetListenerCount(), 2);
    caster.BroadcastMessage(1, nullptr);
    EXPECT_EQ(log, (std::vector<Heard>{{"B", 1, nullptr}}));
    // Registering again takes a new entry on both sides.
    caster.AddListener(&a);
    EXPECT_EQ(caster.GetListenerCount(), 3);
    EXPECT_EQ(a.GetBroadcasterCount(), 2);
}

TEST(Broadcaster, AnEleventhRegistrationIsRefusedOnEitherSide) {
    std::vector<Heard> log;
    std::vector<std::unique_ptr<LoggingListener>> listeners;
    KBroadcaster caster;
    for (int i = 0; i < 11; ++i) listeners.push_back(std::make_unique<LoggingListener>(std::to_string(i), log));
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(caster.AddListener(listeners[i].get()));
    // Emptied entries are not reused: a removal does not make room.
    caster.RemoveListener(listeners[0].get());
    EXPECT_FALSE(caster.AddListener(listeners[10].get()));
    EXPECT_EQ(listeners[10]->GetBroadcasterCount(), 0);
    caster.BroadcastMessage(5, nullptr);
    EXPECT_EQ(log.size(), 9u);
    EXPECT_EQ(log.front().who, "1");

    // The listener's side: ten broadcasters, then an eleventh is refused
    // without touching that broadcaster.
    LoggingListener busy("busy", log);
    std::vector<std::unique_ptr<KBroadcaster>> casters;
    for (int i = 0; i < 11; ++i) casters.push_back(std::make_unique<KBroadcaster>());
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(casters[i]->AddListener(&busy));
    EXPECT_FALSE(casters[10]->AddListener(&busy));
    EXPECT_EQ(casters[10]->GetListenerCount(), 0);
}

TEST(Broadcaster, DestroyingABroadcasterTellsTwoHundredTwoAndUnhooks) {
    std::vector<Heard> log;
    auto a = std::make_unique<LoggingListener>("A", log);
    LoggingListener b("B", log);
    auto caster = std::make_unique<KBroadcaster>();
    void* const identity = static_cast<WBroadcaster*>(caster.get());
    caster->AddListener(a.get());
    caster->AddListener(&b);
    caster.reset();
    EXPECT_EQ(log, (std::vector<Heard>{{"A", kMessageBroadcasterGoingAway, identity},
                                       {"B", kMessageBroadcasterGoingAway, identity}}));
    // The listener's entry is empty: destroying it does not touch the dead
    // broadcaster (the sanitizer build would see a use after free).
    a.reset();
}

TEST(Broadcaster, DestroyingAListenerFirstRemovesItFromItsBroadcasters) {
    std::vector<Heard> log;
    KBroadcaster first, second;
    auto a = std::make_unique<LoggingListener>("A", log);
    LoggingListener b("B", log);
    first.AddListener(a.get());
    first.AddListener(&b);
    second.AddListener(a.get());
    a.reset();
    first.BroadcastMessage(3, nullptr);
    second.BroadcastMessage(4, nullptr);
    EXPECT_EQ(log, (std::vector<Heard>{{"B", 3, nullptr}}));
    EXPECT_EQ(first.GetListenerCount(), 2);
}
