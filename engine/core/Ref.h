#pragma once
// Ref<T>: a typed, generation-checked handle to an engine object.
//
// - A Ref compares equal to null (`ref == nullptr`, `!ref`) once its target is destroyed.
// - `Get()` returns the target or nullptr; never keep the pointer beyond the current call.
// - Two Refs are equal when they name the same live object, or when both are null; a Ref to a
//   destroyed object equals null and equals every other dead Ref.
// - Equal Refs hash equal (std::hash): a live Ref hashes its target's handle, a null or dead one
//   hashes as null. So a Ref whose target dies while it is a key of a hashed container no
//   longer hashes where it was put: take it out before destroying its target, or key the
//   container by the handle, which never changes.
// - `*ref` and `ref->` need a live target: test the Ref first (`if (ref)`) or use `Get()`.
//   Debug, sanitizer and fuzzing builds assert it (engine/core/Assert.h).
// - T may be incomplete where a Ref<T> is stored, copied or compared; `Get()` needs it complete,
//   `As<Interface>()` does not.

#include <cstddef>
#include <functional>
#include <type_traits>

#include "engine/core/Assert.h"
#include "engine/core/Object.h"

namespace engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object) m_Handle = static_cast<const Object*>(object)->GetHandle();
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : m_Handle(other.GetHandle()) {}

    /// A Ref from an object the caller knows to be a T (no conversion is checked).
    static Ref FromObjectUnchecked(const Object* object) {
        Ref r;
        if (object) r.m_Handle = object->GetHandle();
        return r;
    }

    T* Get() const {
        if (!m_Handle) return nullptr;
        return static_cast<T*>(handles::Resolve(m_Handle));
    }
    /// The target seen as a U (an interface it implements), or nullptr. T may be incomplete: a
    /// folder below T's reaches it through an interface of its own.
    template <class U>
    U* As() const {
        return m_Handle ? dynamic_cast<U*>(handles::Resolve(m_Handle)) : nullptr;
    }
    T* operator->() const {
        T* p = Get();
        DW_ASSERT(p, "Ref: '->' on a null or destroyed Ref; test it first (if (ref)) or use Get()");
        return p;
    }
    T& operator*() const {
        T* p = Get();
        DW_ASSERT(p, "Ref: '*' on a null or destroyed Ref; test it first (if (ref)) or use Get()");
        return *p;
    }
    bool IsValid() const { return m_Handle && handles::Resolve(m_Handle) != nullptr; }
    explicit operator bool() const { return IsValid(); }

    Handle GetHandle() const { return m_Handle; }
    void Reset() { m_Handle = {}; }

    template <class U>
    bool operator==(const Ref<U>& other) const {
        bool a = IsValid(), b = other.IsValid();
        if (!a || !b) return a == b;
        return m_Handle == other.GetHandle();
    }
    bool operator==(std::nullptr_t) const { return !IsValid(); }
    bool operator==(const T* p) const { return *this == Ref(const_cast<T*>(p)); }

private:
    Handle m_Handle;
};

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
    size_t operator()(const engine::Ref<T>& r) const {
        // Every dead Ref equals null, so it must hash as null too.
        const engine::Handle h = r.IsValid() ? r.GetHandle() : engine::Handle{};
        return std::hash<uint64_t>()((uint64_t(h.index) << 32) | h.generation);
    }
};
