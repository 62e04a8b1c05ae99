#pragma once
// The in-process event bus. Listeners register a callback under an event name; a broadcast
// under that name calls them in the order they were added. Every name carries callbacks of one
// signature only. Main thread only: nothing here locks.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Delegate.h"

namespace ca {

enum class MessengerMode : int { DONT_REQUIRE_LISTENER = 0, REQUIRE_LISTENER = 1 };

// The table and the checks shared by every Messenger<...>.
class MessengerInternal {
public:
    class ListenerException : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    class BroadcastException : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // The callbacks under one name, all of one callback type, in the order added; or none.
    // The list is copy-on-write: a broadcast holds the list it looked up, so listeners that
    // add or remove during it change a copy, and an unchanged list is never copied.
    class CombinedCallback {
    public:
        bool HoldsCallback() const noexcept { return m_list != nullptr; }
        // Null when the entry holds no callback.
        const CallbackType* Type() const noexcept { return m_list ? m_list->type : nullptr; }

        // Appends at the end; an empty delegate adds nothing. The types must already match.
        template <class Sig>
        void Append(const Delegate<Sig>& cb) {
            if (!cb) return;
            if (!m_list) {
                auto list = std::make_shared<List<Sig>>();
                list->callbacks.push_back(cb);
                m_list = std::move(list);
                return;
            }
            Writable<Sig>().callbacks.push_back(cb);
        }

        // Removes the last callback equal to cb, if any. The types must already match.
        template <class Sig>
        void RemoveLast(const Delegate<Sig>& cb) {
            if (!m_list) return;
            const auto& current = static_cast<const List<Sig>&>(*m_list).callbacks;
            std::size_t i = current.size();
            while (i > 0 && !(current[i - 1] == cb)) --i;
            if (i == 0) return;
            if (current.size() == 1) {
                m_list.reset();
                return;
            }
            auto& callbacks = Writable<Sig>().callbacks;
            callbacks.erase(callbacks.begin() + static_cast<std::ptrdiff_t>(i - 1));
        }

        // The list as it stands, kept alive for the caller; null if it holds no callback or
        // callbacks of another type. Shares the list, allocates nothing.
        template <class Sig>
        std::shared_ptr<const std::vector<Delegate<Sig>>> Snapshot() const noexcept {
            if (!m_list || m_list->type != &Delegate<Sig>::Type()) return nullptr;
            const auto& list = static_cast<const List<Sig>&>(*m_list);
            return {m_list, &list.callbacks};
        }

    private:
        struct ListBase {
            const CallbackType* type;
        };
        template <class Sig>
        struct List : ListBase {
            List() : ListBase{&Delegate<Sig>::Type()} {}
            std::vector<Delegate<Sig>> callbacks;
        };

        // The list for changing: copied first if a broadcast still holds it.
        template <class Sig>
        List<Sig>& Writable() {
            if (m_list.use_count() > 1) {
                m_list = std::make_shared<List<Sig>>(static_cast<const List<Sig>&>(*m_list));
            }
            return static_cast<List<Sig>&>(*m_list);
        }

        std::shared_ptr<ListBase> m_list;
    };

    using EventTable = std::map<std::string, CombinedCallback, std::less<>>;

    // The one table of the whole bus. Not for use from static initialisers of other files.
    static EventTable eventTable;
    // Mode of the Broadcast overloads that take none.
    static inline MessengerMode DEFAULT_MODE = MessengerMode::REQUIRE_LISTENER;

    MessengerInternal() = delete;

    // Adds an entry with no callback for a new name, then checks the callback type.
    template <class Sig>
    static CombinedCallback& OnListenerAdding(
        std::string_view eventType, [[maybe_unused]] const Delegate<Sig>& listenerBeingAdded) {
        return CheckAdding(eventType, Delegate<Sig>::Type());
    }
    // Checks that the name is known and holds callbacks of the listener's type.
    template <class Sig>
    static CombinedCallback& OnListenerRemoving(
        std::string_view eventType, [[maybe_unused]] const Delegate<Sig>& listenerBeingRemoved) {
        return CheckRemoving(eventType, Delegate<Sig>::Type());
    }
    // Drops the name once it holds no callback.
    static void OnListenerRemoved(std::string_view eventType);
    static void OnBroadcasting(std::string_view eventType, MessengerMode mode);
    static BroadcastException CreateBroadcastSignatureException(std::string_view eventType);

private:
    static CombinedCallback& CheckAdding(std::string_view eventType, const CallbackType& type);
    static CombinedCallback& CheckRemoving(std::string_view eventType, const CallbackType& type);
};

// Messenger<> for callbacks without arguments, Messenger<T>, Messenger<T, U>, ... with them.
template <class... Args>
class Messenger {
public:
    using Callback = Delegate<void(Args...)>;

    // The shared table, under this class's name as well.
    static inline MessengerInternal::EventTable& eventTable = MessengerInternal::eventTable;

    Messenger() = delete;

    static void AddListener(std::string_view eventType, const Callback& handler) {
        MessengerInternal::OnListenerAdding(eventType, handler).Append(handler);
    }

    static void RemoveListener(std::string_view eventType, const Callback& handler) {
        MessengerInternal::OnListenerRemoving(eventType, handler).RemoveLast(handler);
        MessengerInternal::OnListenerRemoved(eventType);
    }

    static void Broadcast(std::string_view eventType, Args... args) {
        Broadcast(eventType, std::forward<Args>(args)..., MessengerInternal::DEFAULT_MODE);
    }

    // Calls the listeners as they stood at the lookup; a listener's exception ends it.
    static void Broadcast(std::string_view eventType, Args... args, MessengerMode mode) {
        MessengerInternal::OnBroadcasting(eventType, mode);
        const auto it = eventTable.find(eventType);
        if (it == eventTable.end()) return;
        const auto callbacks = it->second.template Snapshot<void(Args...)>();
        if (!callbacks) throw MessengerInternal::CreateBroadcastSignatureException(eventType);
        for (const Callback& cb : *callbacks) cb(args...);
    }
};

}  // namespace ca
