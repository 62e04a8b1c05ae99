#pragma once
// A small copyable callback with identity. One bound to an object and a method equals every
// other delegate bound to the same pair, so a listener can be removed with a freshly made
// delegate. One made from a lambda or other callable equals only its own copies; one made from
// a free function equals every delegate of that function.

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#if !defined(__clang__) && !defined(__GNUC__)
#include <typeinfo>
#endif

namespace ca {

// Thrown when a delegate that holds no callback is called.
class EmptyDelegateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Run-time identity of a callback signature: one object per signature, compared by address.
// The name is for messages only.
struct CallbackType {
    const std::string& (*name)();

    const std::string& Name() const { return name(); }
};

namespace detail {

// Readable name of T ("bool", "int", "std::basic_string<char>"), taken from the compiler.
template <class T>
std::string_view TypeNameOf() {
#if defined(__clang__) || defined(__GNUC__)
    // "... TypeNameOf() [with T = bool; ...]" (gcc) or "... TypeNameOf() [T = bool]" (clang)
    const std::string_view s = __PRETTY_FUNCTION__;
    const std::size_t start = s.find("T = ") + 4;
    std::size_t end = s.find(';', start);
    if (end == std::string_view::npos) end = s.rfind(']');
    return s.substr(start, end - start);
#else
    return typeid(T).name();
#endif
}

// A lambda or function object, other than the delegate type itself.
template <class F, class Self, class... Args>
concept OtherCallable =
    std::is_class_v<std::remove_cvref_t<F>> && !std::is_same_v<std::remove_cvref_t<F>, Self> &&
    std::is_invocable_v<std::remove_cvref_t<F>&, Args...>;

// Used only for its size: a pointer to a member of an unknown class is the widest kind.
class DelegateUnknownClass;
inline constexpr std::size_t kMethodBytes = sizeof(void(DelegateUnknownClass::*)());

}  // namespace detail

template <class Sig>
class Delegate;

template <class... Args>
class Delegate<void(Args...)> {
public:
    Delegate() noexcept = default;
    Delegate(std::nullptr_t) noexcept {}

    // A free function; a null pointer gives an empty delegate.
    Delegate(void (*fn)(Args...)) noexcept {
        if (fn == nullptr) return;
        m_invoke = &InvokeFree;
        std::memcpy(m_method.data(), &fn, sizeof fn);
    }

    // An object and one of its methods (also a base class's method, virtual or not).
    // T* must convert to C*; the object is kept as C* so that every path to it compares equal.
    template <class T, class C>
    Delegate(T* obj, void (C::*method)(Args...)) {
        C* target = obj;
        BindMember<C>(target, method);
    }
    template <class T, class C>
    Delegate(const T* obj, void (C::*method)(Args...) const) {
        const C* target = obj;
        BindMember<const C>(target, method);
    }

    // Any other callable (lambda, function object); copies share one instance and one identity.
    template <detail::OtherCallable<Delegate, Args...> F>
    Delegate(F&& f) : m_callable(std::make_shared<std::remove_cvref_t<F>>(std::forward<F>(f))) {
        m_invoke = &InvokeCallable<std::remove_cvref_t<F>>;
        m_target = m_callable.get();
    }

    template <class T, class C>
    static Delegate Bind(T* obj, void (C::*method)(Args...)) {
        return Delegate(obj, method);
    }
    template <class T, class C>
    static Delegate Bind(const T* obj, void (C::*method)(Args...) const) {
        return Delegate(obj, method);
    }

    explicit operator bool() const noexcept { return m_invoke != nullptr; }

    void operator()(Args... args) const {
        if (m_invoke == nullptr) throw EmptyDelegateError("Call of an empty " + TypeName());
        m_invoke(*this, std::forward<Args>(args)...);
    }

    // Same operation on the same object (or the same callable instance); empty equals empty.
    friend bool operator==(const Delegate& a, const Delegate& b) noexcept {
        return a.m_invoke == b.m_invoke && a.m_target == b.m_target && a.m_method == b.m_method;
    }
    friend bool operator==(const Delegate& a, std::nullptr_t) noexcept { return !a; }

    // "Callback" for no arguments, else "Callback<bool>", "Callback<int, float>", ...
    static const std::string& TypeName() {
        static const std::string name = MakeTypeName();
        return name;
    }
    static const CallbackType& Type() noexcept { return s_type; }

private:
    using Invoker = void (*)(const Delegate&, Args...);

    template <class C, class M>
    void BindMember(C* target, M method) {
        static_assert(sizeof(M) <= detail::kMethodBytes);
        if (target == nullptr) throw std::invalid_argument("Delegate bound to a null object");
        if (method == nullptr) throw std::invalid_argument("Delegate bound to a null method");
        m_invoke = &InvokeMember<C, M>;
        // Stored without const; InvokeMember casts back to C*, const again for const methods.
        m_target = const_cast<std::remove_const_t<C>*>(target);
        std::memcpy(m_method.data(), &method, sizeof method);
    }

    static void InvokeFree(const Delegate& d, Args... args) {
        void (*fn)(Args...);
        std::memcpy(&fn, d.m_method.data(), sizeof fn);
        fn(std::forward<Args>(args)...);
    }
    template <class C, class M>
    static void InvokeMember(const Delegate& d, Args... args) {
        M method;
        std::memcpy(&method, d.m_method.data(), sizeof method);
        (static_cast<C*>(d.m_target)->*method)(std::forward<Args>(args)...);
    }
    template <class F>
    static void InvokeCallable(const Delegate& d, Args... args) {
        (*static_cast<F*>(d.m_target))(std::forward<Args>(args)...);
    }

    static std::string MakeTypeName() {
        std::string s = "Callback";
        if constexpr (sizeof...(Args) > 0) {
            s += '<';
            bool first = true;
            ((s += first ? "" : ", ", s += detail::TypeNameOf<Args>(), first = false), ...);
            s += '>';
        }
        return s;
    }

    // Not const: a writable object is never merged with another by the linker.
    static inline CallbackType s_type{&TypeName};

    Invoker m_invoke = nullptr;  // null: empty
    void* m_target = nullptr;    // the bound object or the callable instance
    alignas(void*) std::array<unsigned char, detail::kMethodBytes> m_method{};  // method or fn
    std::shared_ptr<void> m_callable;                                           // keeps m_target
};

}  // namespace ca
