// Broadcasters and listeners: synchronous change notices between objects.
//
// A broadcaster tells every registered listener a message (a 32-bit code and
// one pointer parameter) in registration order. Registration is kept on both
// sides, so either side may be destroyed first: a broadcaster going away tells
// its listeners kMessageBroadcasterGoingAway and unhooks itself, a listener
// going away removes itself from every broadcaster.
//
// Each side holds at most kMaxRegistrations entries in a fixed array inside the
// object (nothing allocates). A removal leaves an empty entry that is never
// reused, so the limit counts registrations over the object's life; a
// registration that would pass it on either side is refused and changes
// nothing.
#pragma once

#include <cstdint>

// Told by every broadcaster from its destructor, with itself as parameter. A
// listener must not call the broadcaster's virtual operations on it.
inline constexpr std::uint32_t kMessageBroadcasterGoingAway = 202;

class WListener;

class WBroadcaster {
public:
    static constexpr int kMaxRegistrations = 10;

    WBroadcaster() = default;
    WBroadcaster(const WBroadcaster&) = delete;
    WBroadcaster& operator=(const WBroadcaster&) = delete;
    virtual ~WBroadcaster();

    // Registers the listener on both sides; true when it is registered
    // afterwards, false when either side is full.
    bool AddListener(WListener* listener);
    // Removes the registration on both sides; nothing when there is none.
    void RemoveListener(WListener* listener);
    // Tells every registered, listening listener, in registration order. A
    // listener must not add or remove listeners of this broadcaster meanwhile.
    void BroadcastMessage(std::uint32_t message, void* parameter);

    // Array entries used so far, including emptied ones.
    int GetListenerCount() const { return fListenerCount; }
    bool IsBroadcasting() const { return fBroadcasting; }

private:
    WListener* fListeners[kMaxRegistrations] = {};
    std::int16_t fListenerCount = 0;
    bool fBroadcasting = true;
};

class WListener {
public:
    WListener() = default;
    WListener(const WListener&) = delete;
    WListener& operator=(const WListener&) = delete;
    virtual ~WListener();

    // Called synchronously by each broadcaster this listener is registered with.
    virtual void ListenToMessage(std::uint32_t message, void* parameter) = 0;

    bool IsListening() const { return fListening; }
    // Array entries used so far, including emptied ones.
    int GetBroadcasterCount() const { return fBroadcasterCount; }

private:
    // The listener's side of registration, kept by the broadcaster.
    friend class WBroadcaster;
    bool HasRoom() const { return fBroadcasterCount < WBroadcaster::kMaxRegistrations; }
    void AddBroadcaster(WBroadcaster* broadcaster);
    void RemoveBroadcaster(WBroadcaster* broadcaster);

    bool fListening = true;
    std::int16_t fBroadcasterCount = 0;
    WBroadcaster* fBroadcasters[WBroadcaster::kMaxRegistrations] = {};
};

// The 3D kit's names for the two roles.
class KBroadcaster : public WBroadcaster {};
class KListener : public WListener {};
