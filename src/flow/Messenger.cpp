/*
 * Keeps one table from event name to callback list and enforces that a name carries a single
 * signature at a time. The Messenger templates come here for the checks before they append, remove
 * or call, so the typed casts in CombinedCallback rely on these checks having passed. Failures are
 * thrown as exceptions and leave existing listeners untouched.
 */
#include "flow/Messenger.h"

namespace ca {

MessengerInternal::EventTable MessengerInternal::eventTable;

MessengerInternal::CombinedCallback& MessengerInternal::CheckAdding(std::string_view eventType,
                                                                    const CallbackType& type) {
    auto it = eventTable.find(eventType);
    if (it == eventTable.end())
        it = eventTable.emplace(std::string(eventType), CombinedCallback{}).first;
    const CallbackType* current = it->second.Type();
    // Types are compared by address, one CallbackType object per signature. A null type means the
    // entry is still empty and takes any signature.
    if (current != nullptr && current != &type) {
        throw ListenerException(
            "Attempting to add listener with inconsistent signature for event type " +
            std::string(eventType) + ". Current listeners have type " + current->Name() +
            " and listener being added has type " + type.Name());
    }
    // The caller appends through this reference; map entries do not move when others are added.
    return it->second;
}

MessengerInternal::CombinedCallback& MessengerInternal::CheckRemoving(std::string_view eventType,
                                                                      const CallbackType& type) {
    const auto it = eventTable.find(eventType);
    if (it == eventTable.end()) {
        throw ListenerException("Attempting to remove listener for type " + std::string(eventType) +
                                " but Messenger doesn't know about this event type.");
    }
    const CallbackType* current = it->second.Type();
    // An entry can exist without callbacks: adding an empty delegate creates the name but appends
    // nothing.
    if (current == nullptr) {
        throw ListenerException("Attempting to remove listener with for event type " +
                                std::string(eventType) + " but current listener is null.");
    }
    if (current != &type) {
        throw ListenerException(
            "Attempting to remove listener with inconsistent signature for event type " +
            std::string(eventType) + ". Current listeners have type " + current->Name() +
            " and listener being removed has type " + type.Name());
    }
    return it->second;
}

void MessengerInternal::OnListenerRemoved(std::string_view eventType) {
    const auto it = eventTable.find(eventType);
    // Dropping the empty name makes a broadcast that requires a listener fail again and frees the
    // name for another signature.
    if (it != eventTable.end() && !it->second.HoldsCallback()) eventTable.erase(it);
}

void MessengerInternal::OnBroadcasting(std::string_view eventType, MessengerMode mode) {
    if (mode == MessengerMode::REQUIRE_LISTENER && eventTable.find(eventType) == eventTable.end()) {
        throw BroadcastException("Broadcasting message " + std::string(eventType) +
                                 " but no listener found.");
    }
}

// Returns the exception and leaves the throw to the Broadcast template, which alone knows the
// argument types.
MessengerInternal::BroadcastException MessengerInternal::CreateBroadcastSignatureException(
    std::string_view eventType) {
    return BroadcastException("Broadcasting message " + std::string(eventType) +
                              " but listeners have a different signature than the broadcaster.");
}

}  // namespace ca
