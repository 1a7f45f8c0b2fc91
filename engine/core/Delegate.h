#pragma once
// A comparable reference to a function returning void: an object with one of its member
// functions, or a free function. A delegate is a small value; it neither owns nor keeps alive
// the object it names.
//
// Two delegates are equal when they name the same object and the same function. The member
// pointer is stored in the type of the class that declares the function, so binding
// `&Derived::F` and `&Base::F` (F declared in Base) to one object gives equal delegates, and the
// same function bound to another object does not.

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace engine {

namespace detail {

// One address per member-pointer or function-pointer type, so that equal representations of
// different types (say slot 0 of two unrelated virtual tables) never compare equal. Not const:
// const objects may be merged by -fmerge-all-constants.
template <class Target>
inline char kDelegateTag = 0;

struct DelegateProbe {};

}  // namespace detail

template <class... Args>
class Delegate {
    static_assert((!std::is_rvalue_reference_v<Args> && ...),
                  "a delegate can be called many times with the same arguments; rvalue "
                  "reference parameters would be moved from more than once");

public:
    using FreeFunction = void (*)(Args...);

    /// The empty delegate: calls nothing, equal only to other empty delegates.
    Delegate() = default;

    /// `Delegate<int>::Bind<&Player::OnScore>(&player)`
    template <auto Method, class T>
    static Delegate Bind(T* object) {
        return Bind(object, Method);
    }

    template <class T, class C>
    static Delegate Bind(T* object, void (C::*method)(Args...)) {
        if (object == nullptr || method == nullptr) return {};
        C* self = object;  // adjusts to the declaring base
        return Make(static_cast<void*>(self), method, &CallMember<C, decltype(method)>);
    }

    template <class T, class C>
    static Delegate Bind(const T* object, void (C::*method)(Args...) const) {
        if (object == nullptr || method == nullptr) return {};
        const C* self = object;
        return Make(const_cast<void*>(static_cast<const void*>(self)), method,
                    &CallMember<const C, decltype(method)>);
    }

    static Delegate Bind(FreeFunction function) {
        if (function == nullptr) return {};
        return Make(nullptr, function, &CallFree);
    }

    bool IsEmpty() const { return m_Call == nullptr; }
    explicit operator bool() const { return !IsEmpty(); }

    /// The bound object, or null for a free function.
    void* Object() const { return m_Object; }

    void operator()(Args... args) const {
        if (m_Call != nullptr) m_Call(m_Object, m_Target, std::forward<Args>(args)...);
    }

    friend bool operator==(const Delegate& a, const Delegate& b) {
        return a.m_Tag == b.m_Tag && a.m_Object == b.m_Object &&
               std::memcmp(a.m_Target, b.m_Target, kTargetSize) == 0;
    }

private:
    // Member pointers are two words in the ABIs we build for; bigger ones fail to compile.
    static constexpr std::size_t kTargetSize = sizeof(void(detail::DelegateProbe::*)());
    using Call = void (*)(void* object, const unsigned char* target, Args... args);

    template <class Target>
    static Delegate Make(void* object, Target target, Call call) {
        static_assert(sizeof(Target) <= kTargetSize, "member pointer too large for a delegate");
        static_assert(std::is_trivially_copyable_v<Target>);
        Delegate d;
        d.m_Object = object;
        d.m_Call = call;
        d.m_Tag = &detail::kDelegateTag<Target>;
        std::memcpy(d.m_Target, &target, sizeof(Target));
        return d;
    }

    template <class C, class Method>
    static void CallMember(void* object, const unsigned char* target, Args... args) {
        Method method;
        std::memcpy(&method, target, sizeof(Method));
        (static_cast<C*>(object)->*method)(std::forward<Args>(args)...);
    }

    static void CallFree(void*, const unsigned char* target, Args... args) {
        FreeFunction function;
        std::memcpy(&function, target, sizeof(FreeFunction));
        function(std::forward<Args>(args)...);
    }

    void* m_Object = nullptr;
    Call m_Call = nullptr;
    const char* m_Tag = nullptr;
    // Zero-filled past the stored pointer, so memcmp compares only what was stored.
    unsigned char m_Target[kTargetSize] = {};
};

namespace detail {

template <class Method>
struct MethodArgs;
template <class C, class... Args>
struct MethodArgs<void (C::*)(Args...)> {
    using Type = Delegate<Args...>;
};
template <class C, class... Args>
struct MethodArgs<void (C::*)(Args...) const> {
    using Type = Delegate<Args...>;
};
template <class C, class... Args>
struct MethodArgs<void (C::*)(Args...) noexcept> {
    using Type = Delegate<Args...>;
};
template <class C, class... Args>
struct MethodArgs<void (C::*)(Args...) const noexcept> {
    using Type = Delegate<Args...>;
};

}  // namespace detail

/// `Bind<&Player::OnScore>(&player)`: the delegate type follows from the method's parameters.
template <auto Method, class T>
auto Bind(T* object) {
    return detail::MethodArgs<decltype(Method)>::Type::template Bind<Method>(object);
}

}  // namespace engine
