/*
 * Delivers messages to registered listeners and keeps the two pointer arrays, one on each side, in
 * step. AddListener and RemoveListener change both arrays, and each destructor clears the other
 * side's entries so that no pointer to the destroyed object stays there.
 */
#include "framework/WBroadcaster.h"

WBroadcaster::~WBroadcaster() {
    // The notice goes out before the unhooking, so listeners still hold their registration while
    // they handle it.
    BroadcastMessage(kMessageBroadcasterGoingAway, this);
    for (int i = 0; i < fListenerCount; ++i)
        if (fListeners[i] != nullptr) fListeners[i]->RemoveBroadcaster(this);
}

bool WBroadcaster::AddListener(WListener* listener) {
    if (listener == nullptr) return false;
    for (int i = 0; i < fListenerCount; ++i)
        if (fListeners[i] == listener) return true;
    // Both sides are checked before either is written, because AddBroadcaster stores without a
    // bounds check of its own.
    if (fListenerCount >= kMaxRegistrations || !listener->HasRoom()) return false;
    fListeners[fListenerCount++] = listener;
    listener->AddBroadcaster(this);
    return true;
}

void WBroadcaster::RemoveListener(WListener* listener) {
    if (listener == nullptr) return;
    listener->RemoveBroadcaster(this);
    for (int i = 0; i < fListenerCount; ++i) {
        if (fListeners[i] == listener) {
            fListeners[i] = nullptr;
            return;
        }
    }
}

void WBroadcaster::BroadcastMessage(std::uint32_t message, void* parameter) {
    if (!fBroadcasting) return;
    for (int i = 0; i < fListenerCount; ++i) {
        WListener* listener = fListeners[i];
        if (listener != nullptr && listener->IsListening()) listener->ListenToMessage(message, parameter);
    }
}

WListener::~WListener() {
    // RemoveListener calls back into RemoveBroadcaster, which only nulls an entry, so the count
    // and this loop stay valid.
    for (int i = 0; i < fBroadcasterCount; ++i)
        if (fBroadcasters[i] != nullptr) fBroadcasters[i]->RemoveListener(this);
}

void WListener::AddBroadcaster(WBroadcaster* broadcaster) {
    fBroadcasters[fBroadcasterCount++] = broadcaster;
}

void WListener::RemoveBroadcaster(WBroadcaster* broadcaster) {
    for (int i = 0; i < fBroadcasterCount; ++i) {
        if (fBroadcasters[i] == broadcaster) {
            fBroadcasters[i] = nullptr;
            return;
        }
    }
}
