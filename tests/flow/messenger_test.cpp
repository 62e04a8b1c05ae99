/*
 * Drives the process-wide message bus through its static calls and reads the results from a log of
 * strings or from the table itself. Callbacks append to the log, so one comparison shows who was
 * called, in which order and with which arguments. A listener type with bound methods and plain
 * lambdas are both used as callbacks. The fixture clears the shared table and restores the default
 * mode around each of its tests, because nothing else separates them. The later tests change the
 * listener list while a broadcast runs, or let a listener throw, and then broadcast again to see
 * what is left.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "flow/Messenger.h"
#include "flow/MessengerEventDef.h"

using namespace ca;

namespace {

using Log = std::vector<std::string>;

// Writes through a pointer to the fixture's log, so several listeners share one record of the call
// order. The log has to outlive the listener.
struct Listener {
    Log* log;
    std::string name;
    void OnMsg() { log->push_back(name); }
    void OnBool(bool b) { log->push_back(name + (b ? ":T" : ":F")); }
};

constexpr auto kDont = MessengerMode::DONT_REQUIRE_LISTENER;
constexpr auto kRequire = MessengerMode::REQUIRE_LISTENER;

// The table is process-wide; every test starts and ends with it empty.
class MessengerTest : public ::testing::Test {
protected:
    // The default mode is reset along with the table because one test sets it to kDont. Left that
    // way, a later broadcast without listeners would no longer throw by default.
    static void ResetBus() {
        MessengerInternal::eventTable.clear();
        MessengerInternal::DEFAULT_MODE = MessengerMode::REQUIRE_LISTENER;
    }
    void SetUp() override { ResetBus(); }
    void TearDown() override { ResetBus(); }

    Log log;
};

}  // namespace

TEST(MessengerEventDef, ValuesTravelOnTheBus) {
    // Two of the three values differ from the constant's own name. The value is the key in the
    // table and the text in error messages, so a listener added under the constant's name as a
    // string would miss these broadcasts.
    EXPECT_EQ(MessengerEventDef::UI_GAMING_COUNT_CHANGE, "UI_GAMING_REFRESH_PROGRESS");
    EXPECT_EQ(MessengerEventDef::UI_GAMING_REFRESH_WEIGHT, "UI_GAMING_REFRESH_WEIGHT");
    EXPECT_EQ(MessengerEventDef::UI_RUN_TIMECOUNT, "UI_GAMING_GET_ONE_ITEM");
}

TEST_F(MessengerTest, BroadcastCallsListenersInOrderWithArguments) {
    Listener a{&log, "a"}, b{&log, "b"}, c{&log, "c"};
    // The braces build a callback from an object and a member function. The order of adding, a
    // then b then c, is the order of calls expected below.
    for (Listener* l : {&a, &b, &c}) Messenger<>::AddListener("tick", {l, &Listener::OnMsg});
    Messenger<bool>::AddListener("flag", {&b, &Listener::OnBool});
    Messenger<int, std::string, char, double>::AddListener(
        "four", [this](int i, std::string s, char ch, double d) {
            // Turns the four arguments into one string: 4, "x", 'y' and 2.5 x 10 = 25 give
            // "4xy25", so a lost or swapped argument would show.
            log.push_back(std::to_string(i) + s + ch + std::to_string(static_cast<int>(d * 10)));
        });

    Messenger<>::Broadcast("tick");
    // The mode matters only when nobody listens. Here b is found and called although no listener
    // is required.
    Messenger<bool>::Broadcast("flag", true, kDont);
    Messenger<bool>::Broadcast("flag", false);
    Messenger<int, std::string, char, double>::Broadcast("four", 4, "x", 'y', 2.5, kRequire);

    EXPECT_EQ(log, (Log{"a", "b", "c", "b:T", "b:F", "4xy25"}));
    // Each signature's table is the same object, not a copy per template instance. That is why one
    // name cannot hold two signatures at once.
    EXPECT_EQ(&Messenger<bool>::eventTable, &MessengerInternal::eventTable);
    EXPECT_EQ(&Messenger<>::eventTable, &MessengerInternal::eventTable);
}

TEST_F(MessengerTest, ErrorsCarryTheirExactMessages) {
    // A delegate without a target. Adding it raises no error but still enters the name, which
    // gives the two "holding no callback" cases their starting state.
    const Delegate<void()> none;
    const Delegate<void()> cb0 = [] {};
    const Delegate<void(bool)> cb1 = [](bool) {};
    const Delegate<void(int, float)> cb2 = [](int, float) {};
    const std::string timer(MessengerEventDef::UI_RUN_TIMECOUNT);
    enum Kind { kListener, kBroadcast };
    struct Case {
        const char* what;
        std::function<void()> act;
        Kind kind;
        // Compared as a whole, so wording, spacing and the printed signature, such as
        // "Callback<int, float>", are all part of what callers can rely on.
        std::string message;
    } cases[] = {
        {"add bool under a no-argument name",
         [&] {
             Messenger<>::AddListener("evt", cb0);
             Messenger<bool>::AddListener("evt", cb1);
         },
         kListener,
         "Attempting to add listener with inconsistent signature for event type evt. Current "
         "listeners have type Callback and listener being added has type Callback<bool>"},
        {"remove under an unknown name", [&] { Messenger<>::RemoveListener("evt", cb0); },
         kListener,
         "Attempting to remove listener for type evt but Messenger doesn't know about this event "
         "type."},
        {"remove from a name holding no callback",
         [&] {
             // The name is now known but has nothing to call, so the removal reports a null
             // current listener and not an unknown event type.
             Messenger<>::AddListener("evt", none);
             Messenger<>::RemoveListener("evt", cb0);
         },
         kListener,
         "Attempting to remove listener with for event type evt but current listener is null."},
        {"remove with another signature",
         [&] {
             Messenger<bool>::AddListener("evt", cb1);
             Messenger<int, float>::RemoveListener("evt", cb2);
         },
         kListener,
         "Attempting to remove listener with inconsistent signature for event type evt. Current "
         "listeners have type Callback<bool> and listener being removed has type Callback<int, "
         "float>"},
        {"required listener missing", [&] { Messenger<>::Broadcast("evt", kRequire); }, kBroadcast,
         "Broadcasting message evt but no listener found."},
        {"default mode requires a listener", [&] { Messenger<bool>::Broadcast("evt", true); },
         kBroadcast, "Broadcasting message evt but no listener found."},
        {"countdown broadcast without its bool",
         [&] {
             // The message expected below shows the constant's value, UI_GAMING_GET_ONE_ITEM,
             // since the bus knows only that string.
             Messenger<bool>::AddListener(timer, cb1);
             Messenger<>::Broadcast(timer, kDont);
         },
         kBroadcast,
         "Broadcasting message UI_GAMING_GET_ONE_ITEM but listeners have a different signature "
         "than the broadcaster."},
        {"broadcast to a name holding no callback",
         [&] {
             // Even kDont does not silence this one: the name is in the table, so it counts as a
             // signature mismatch and not as a missing listener.
             Messenger<bool>::AddListener("evt", Delegate<void(bool)>());
             Messenger<bool>::Broadcast("evt", true, kDont);
         },
         kBroadcast,
         "Broadcasting message evt but listeners have a different signature than the "
         "broadcaster."},
        {"signature exception factory",
         [&] { throw MessengerInternal::CreateBroadcastSignatureException("evt"); }, kBroadcast,
         "Broadcasting message evt but listeners have a different signature than the "
         "broadcaster."},
    };
    for (const Case& c : cases) {
        // The cases reuse the name "evt" with different signatures. Without a reset each time, an
        // entry left by one case would change the error of the next.
        ResetBus();
        try {
            c.act();
            // Reached only when the action returned without throwing. The loop then goes on with
            // the next case.
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const MessengerInternal::ListenerException& e) {
            // The handler that runs tells which exception type was thrown, and this compares it
            // with the kind the case expects.
            EXPECT_EQ(c.kind, kListener) << c.what;
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
        } catch (const MessengerInternal::BroadcastException& e) {
            EXPECT_EQ(c.kind, kBroadcast) << c.what;
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
        }
    }
}

TEST_F(MessengerTest, FailedAddOrRemoveLeavesTableUnchanged) {
    Listener a{&log, "a"}, b{&log, "b"};
    Messenger<>::AddListener("evt", {&a, &Listener::OnMsg});

    // Four calls fail in turn: an add, a removal and a broadcast with the wrong signature, then a
    // removal under an unknown name. Only the first listener may be left afterwards.
    EXPECT_THROW(Messenger<bool>::AddListener("evt", {&b, &Listener::OnBool}),
                 MessengerInternal::ListenerException);
    EXPECT_THROW(Messenger<bool>::RemoveListener("evt", {&a, &Listener::OnBool}),
                 MessengerInternal::ListenerException);
    EXPECT_THROW(Messenger<bool>::Broadcast("evt", true), MessengerInternal::BroadcastException);
    EXPECT_THROW(Messenger<>::RemoveListener("other", {&a, &Listener::OnMsg}),
                 MessengerInternal::ListenerException);

    Messenger<>::Broadcast("evt");
    // A single "a" shows that the failed add left nothing behind and the failed removal took
    // nothing away. The table size of 1 shows that "other" was not created by asking for it.
    EXPECT_EQ(log, (Log{"a"}));
    EXPECT_EQ(MessengerInternal::eventTable.size(), 1u);
}

TEST_F(MessengerTest, UnheardNameIsIgnoredUnlessRequired) {
    EXPECT_NO_THROW(Messenger<>::Broadcast("nobody", kDont));
    EXPECT_NO_THROW(Messenger<bool>::Broadcast("nobody", true, kDont));
    // Broadcasting to an unknown name must not enter it in the table.
    EXPECT_TRUE(MessengerInternal::eventTable.empty());

    EXPECT_THROW(Messenger<>::Broadcast("nobody"), MessengerInternal::BroadcastException);
    // The default is looked up at the time of the broadcast, so changing it affects later calls
    // that pass no mode. A mode passed explicitly still wins, as the last check shows.
    MessengerInternal::DEFAULT_MODE = kDont;
    EXPECT_NO_THROW(Messenger<>::Broadcast("nobody"));
    EXPECT_THROW(Messenger<>::Broadcast("nobody", kRequire), MessengerInternal::BroadcastException);
}

TEST_F(MessengerTest, RemovalTakesLastEqualAndDropsEmptyName) {
    Listener a{&log, "a"}, b{&log, "b"}, c{&log, "c"};
    using M = Messenger<>;
    M::AddListener("evt", M::Callback::Bind(&a, &Listener::OnMsg));
    M::AddListener("evt", M::Callback::Bind(&b, &Listener::OnMsg));
    M::AddListener("evt", M::Callback::Bind(&a, &Listener::OnMsg));
    M::Broadcast("evt");
    EXPECT_EQ(log, (Log{"a", "b", "a"}));  // added twice, called twice

    log.clear();
    // Equality goes by object and method, so a caller need not keep the callback it added. From a,
    // b, a the last match goes and leaves a, b; taking the first would leave b, a.
    M::RemoveListener("evt", M::Callback::Bind(&a, &Listener::OnMsg));  // a fresh, equal one
    M::RemoveListener("evt", M::Callback::Bind(&c, &Listener::OnMsg));  // not there: no change
    M::Broadcast("evt");
    EXPECT_EQ(log, (Log{"a", "b"}));  // the later "a" went

    // Leaves b alone under the name, so the entry stays. Taking b as well removes the entry
    // itself.
    M::RemoveListener("evt", {&a, &Listener::OnMsg});
    EXPECT_TRUE(MessengerInternal::eventTable.contains("evt"));
    M::RemoveListener("evt", {&b, &Listener::OnMsg});
    EXPECT_FALSE(MessengerInternal::eventTable.contains("evt"));
    EXPECT_THROW(M::Broadcast("evt", kRequire), MessengerInternal::BroadcastException);
    // With the name gone, a removal throws. Earlier, removing c was silently ignored because the
    // name still had other listeners.
    EXPECT_THROW(M::RemoveListener("evt", {&b, &Listener::OnMsg}),
                 MessengerInternal::ListenerException);

    // Gone means free for another signature.
    Messenger<bool>::AddListener("evt", {&c, &Listener::OnBool});
    Messenger<bool>::Broadcast("evt", true);
    EXPECT_EQ(log, (Log{"a", "b", "c:T"}));
}

TEST_F(MessengerTest, ChangesDuringBroadcastApplyFromTheNext) {
    using M = Messenger<>;
    Listener c{&log, "c"}, d{&log, "d"};
    int round = 0;
    // Declared before x, which captures it by reference, and given its body afterwards. x
    // therefore removes the finished callback when it runs.
    M::Callback y;
    const M::Callback x = [&] {
        log.push_back("x");
        // Only the first round changes the list, so the second broadcast shows the result of
        // exactly one set of changes.
        if (round != 0) return;
        M::AddListener("evt", {&c, &Listener::OnMsg});
        M::RemoveListener("evt", y);
    };
    y = [&] {
        log.push_back("y");
        if (round == 0) M::AddListener("evt", {&d, &Listener::OnMsg});
    };
    M::AddListener("evt", x);
    M::AddListener("evt", y);

    // The running call works through x, y. Meanwhile the table goes from x, y to x, y, c, then x,
    // c, and finally x, c, d when y adds d.
    M::Broadcast("evt");
    EXPECT_EQ(log, (Log{"x", "y"}));  // y still heard it; c and d did not
    round = 1;
    log.clear();
    M::Broadcast("evt");
    EXPECT_EQ(log, (Log{"x", "c", "d"}));
}

// What a running broadcast holds: later changes go to a new list, never into the held one.
TEST_F(MessengerTest, HeldListKeepsItsContents) {
    using M = Messenger<>;
    const M::Callback x = [] {}, y = [] {}, z = [] {};
    M::AddListener("evt", x);
    M::AddListener("evt", y);
    // Takes hold of the list x, y. The add and the removal that follow turn the table's list into
    // x, y, z and then y, z without touching this one.
    const auto held = MessengerInternal::eventTable.at("evt").Snapshot<void()>();
    M::AddListener("evt", z);
    M::RemoveListener("evt", x);
    const auto now = MessengerInternal::eventTable.at("evt").Snapshot<void()>();
    ASSERT_TRUE(held && now);
    EXPECT_TRUE(*held == (std::vector<M::Callback>{x, y}));
    EXPECT_TRUE(*now == (std::vector<M::Callback>{y, z}));
    // Asking with another signature yields null, so callers have to test the result before using
    // it.
    EXPECT_EQ(MessengerInternal::eventTable.at("evt").Snapshot<void(bool)>(), nullptr);
}

TEST_F(MessengerTest, LastListenersRemovedDuringBroadcastStillRun) {
    using M = Messenger<bool>;
    Listener b{&log, "b"};
    M::Callback a;
    // Removes itself and then b, which drops the whole name while its listeners are still being
    // called. Both must still run from the list held by the broadcast.
    a = [&](bool v) {
        log.push_back(v ? "a:T" : "a:F");
        M::RemoveListener("evt", a);
        M::RemoveListener("evt", {&b, &Listener::OnBool});
    };
    M::AddListener("evt", a);
    M::AddListener("evt", {&b, &Listener::OnBool});

    M::Broadcast("evt", true);
    EXPECT_EQ(log, (Log{"a:T", "b:T"}));
    EXPECT_FALSE(MessengerInternal::eventTable.contains("evt"));
    // kDont is needed here because the name is gone and the default mode would throw. The log
    // stays at two entries.
    M::Broadcast("evt", false, kDont);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(MessengerTest, ListenerExceptionStopsThatBroadcastOnly) {
    using M = Messenger<bool>;
    Listener a{&log, "a"}, c{&log, "c"};
    bool fail = true;
    M::AddListener("evt", {&a, &Listener::OnBool});
    M::AddListener("evt", [&](bool) {
        log.push_back("b");
        // The exception passes through Broadcast to the caller with its own type, and c, which
        // comes later in the list, is not reached.
        if (fail) throw std::domain_error("listener failed");
    });
    M::AddListener("evt", {&c, &Listener::OnBool});

    EXPECT_THROW(M::Broadcast("evt", true), std::domain_error);
    EXPECT_EQ(log, (Log{"a:T", "b"}));
    fail = false;
    log.clear();
    // The throw removed nobody: with the failure switched off, all three are called in their old
    // order.
    M::Broadcast("evt", false);
    EXPECT_EQ(log, (Log{"a:F", "b", "c:F"}));
}
