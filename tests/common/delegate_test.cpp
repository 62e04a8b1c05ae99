/*
 * Pins down how Delegate compares, calls, reports emptiness and names its signature, using small
 * targets that leave a trace in a shared log. The bound methods and free functions append text to
 * g_calls, so a call test clears the log, runs its delegates and compares the whole list, order
 * included. Equality is judged by the target object and the operation together, for delegates made
 * by Bind, by constructor and by copy. Empty delegates compare equal to nullptr and throw when
 * called, while binding a null object or null method is refused at once.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/Delegate.h"

using namespace ca;

namespace {

// Lives for the whole test program, so a test that reads it must clear it first.
std::vector<std::string> g_calls;

// The id goes into the text of the non-virtual methods, so a log line shows both which method ran
// and on which object: Plain on id 7 with true gives "Plain7T". Virt logs the class instead, to
// show which override was reached.
struct Base {
    int id = 0;
    virtual ~Base() = default;
    void Plain(bool b) { g_calls.push_back("Plain" + std::to_string(id) + (b ? "T" : "F")); }
    void Other(bool) { g_calls.push_back("Other" + std::to_string(id)); }
    virtual void Virt(bool) { g_calls.push_back("Base::Virt"); }
    void Looked(bool) const { g_calls.push_back("Looked" + std::to_string(id)); }
};

struct Derived : Base {
    void Virt(bool) override { g_calls.push_back("Derived::Virt"); }
};

// The second base sits at a non-zero offset inside Both.
struct Pad {
    virtual ~Pad() = default;
    long long pad[2] = {};
};
// A Both pointer and its Base pointer hold different addresses. Binding must convert the pointer,
// or Plain would read id from the wrong place and the two ways of binding would compare unequal.
struct Both : Pad, Base {};

void FreeA(bool) {
    g_calls.push_back("FreeA");
}
void FreeB(bool) {
    g_calls.push_back("FreeB");
}

using Cb = Delegate<void(bool)>;

}  // namespace

TEST(Delegate, EqualityFollowsTargetAndOperation) {
    Base a, b;
    Derived d;
    Both both;
    // A lambda has no comparison of its own. Copies of one delegate count as equal, but wrapping
    // the same lambda twice gives two unequal delegates, so whoever must match a lambda later has
    // to keep the delegate.
    auto lambda = [](bool) {};
    Cb fromLambda = lambda;
    Cb lambdaCopy = fromLambda;
    struct Case {
        const char* what;
        Cb x, y;
        bool equal;
    } cases[] = {
        {"fresh bind, same object and method", Cb::Bind(&a, &Base::Plain), Cb(&a, &Base::Plain),
         true},
        {"same object, other method", Cb::Bind(&a, &Base::Plain), Cb::Bind(&a, &Base::Other),
         false},
        {"other object, same method", Cb::Bind(&a, &Base::Plain), Cb::Bind(&b, &Base::Plain),
         false},
        {"const method, same pair", Cb::Bind(&a, &Base::Looked),
         Cb::Bind(&std::as_const(a), &Base::Looked), true},
        {"virtual via derived or base pointer", Cb::Bind(&d, &Base::Virt),
         Cb::Bind(static_cast<Base*>(&d), &Base::Virt), true},
        {"offset base via both or base pointer", Cb::Bind(&both, &Base::Plain),
         Cb::Bind(static_cast<Base*>(&both), &Base::Plain), true},
        {"copies of one lambda delegate", fromLambda, lambdaCopy, true},
        {"two delegates of one lambda", Cb(lambda), Cb(lambda), false},
        {"same free function", Cb(&FreeA), Cb(FreeA), true},
        {"other free function", Cb(&FreeA), Cb(&FreeB), false},
        {"empty and empty", Cb(), Cb(nullptr), true},
        {"empty and bound", Cb(), Cb::Bind(&a, &Base::Plain), false},
        {"empty and free", Cb(), Cb(&FreeA), false},
        {"lambda and member", fromLambda, Cb::Bind(&a, &Base::Plain), false},
    };
    // Both operand orders are tried because the two sides may hold different kinds of target, and
    // != must stay the exact opposite of ==.
    for (const Case& c : cases) {
        EXPECT_EQ(c.x == c.y, c.equal) << c.what;
        EXPECT_EQ(c.y == c.x, c.equal) << c.what;
        EXPECT_EQ(c.x != c.y, !c.equal) << c.what;
    }
}

TEST(Delegate, CallsTheBoundOperation) {
    g_calls.clear();
    Base a;
    a.id = 7;
    Derived d;
    Both both;
    both.id = 3;
    int seen = 0;
    // The order of this array is the order expected in the log. The lambda writes to seen instead,
    // so it adds no entry there.
    Cb calls[] = {
        Cb::Bind(&a, &Base::Plain),
        Cb::Bind(static_cast<Base*>(&d), &Base::Virt),
        Cb::Bind(&both, &Base::Plain),
        Cb::Bind(&std::as_const(a), &Base::Looked),
        Cb(&FreeB),
        Cb([&seen](bool v) { seen += v ? 10 : 1; }),
    };
    for (const Cb& cb : calls) cb(true);
    // A second call through the same delegate with the other argument shows that the bool is
    // passed on each time and not fixed at binding; it adds "Plain7F" at the end.
    calls[0](false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Plain7T", "Derived::Virt", "Plain3T", "Looked7",
                                                 "FreeB", "Plain7F"}));
    // One call with true adds 10; a false argument would have added 1, and a second call would
    // have gone past 10.
    EXPECT_EQ(seen, 10);
}

TEST(Delegate, EmptyIsFalseAndThrowsWhenCalled) {
    Base a;
    // A null held in a function pointer variable is known only at run time, unlike the literal
    // nullptr, yet it must give the same empty delegate.
    void (*none)(bool) = nullptr;
    for (const Cb& empty : {Cb(), Cb(nullptr), Cb(none)}) {
        EXPECT_FALSE(empty);
        EXPECT_TRUE(empty == nullptr);
        try {
            empty(true);
            // Reached only when the call returns normally.
            ADD_FAILURE() << "no exception";
        } catch (const EmptyDelegateError& e) {
            EXPECT_EQ(std::string(e.what()), "Call of an empty Callback<bool>");
        }
    }
    EXPECT_TRUE(Cb::Bind(&a, &Base::Plain));
    EXPECT_TRUE(Cb([](bool) {}));
    // A null object or method fails while binding, unlike a null free function, which makes an
    // empty delegate. The casts give the nulls a type from which the signature can be matched.
    EXPECT_THROW(Cb::Bind(static_cast<Base*>(nullptr), &Base::Plain), std::invalid_argument);
    EXPECT_THROW(Cb(&a, static_cast<void (Base::*)(bool)>(nullptr)), std::invalid_argument);
}

TEST(Delegate, TypeNamesTellSignaturesApart) {
    EXPECT_EQ(Delegate<void()>::TypeName(), "Callback");
    EXPECT_EQ(Delegate<void(bool)>::TypeName(), "Callback<bool>");
    EXPECT_EQ((Delegate<void(int, float)>::TypeName()), "Callback<int, float>");
    // The set drops duplicates, so six names remain only if no two signatures share one. (int,
    // bool) and (bool, int) check that argument order counts.
    const std::set<std::string> names = {
        Delegate<void()>::TypeName(),          Delegate<void(bool)>::TypeName(),
        Delegate<void(int)>::TypeName(),       Delegate<void(int, bool)>::TypeName(),
        Delegate<void(bool, int)>::TypeName(), Delegate<void(std::string)>::TypeName(),
    };
    EXPECT_EQ(names.size(), 6u);
    // Compared by address: different signatures must have different type objects.
    EXPECT_NE(&Delegate<void(int)>::Type(), &Delegate<void(bool)>::Type());
}
