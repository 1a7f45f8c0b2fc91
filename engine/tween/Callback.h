#pragma once
// Small-buffer callables for tween callbacks, getters and setters.
//
// A callable of up to kInlineBytes (32: a lambda capturing four pointers, or a std::function)
// that can be moved without throwing is stored inline and costs no allocation; a bigger one is
// kept on the heap. Move-only: a tween owns its callbacks.

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/core/Assert.h"
#include "engine/math/Math.h"

namespace engine::tween {

namespace detail {

template <class T>
struct IsStdFunction : std::false_type {};
template <class Sig>
struct IsStdFunction<std::function<Sig>> : std::true_type {};

/// Type-erased storage of one callable, inline when small.
class SmallBox {
public:
    static constexpr std::size_t kInlineBytes = 32;

    SmallBox() = default;
    SmallBox(SmallBox&& other) noexcept { TakeFrom(other); }
    SmallBox& operator=(SmallBox&& other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }
    SmallBox(const SmallBox&) = delete;
    SmallBox& operator=(const SmallBox&) = delete;
    ~SmallBox() { Reset(); }

    bool HasValue() const { return m_Ops != nullptr; }
    bool IsInline() const { return m_Ops && m_Ops->isInline; }
    void Reset() {
        if (m_Ops) {
            const Ops* ops = m_Ops;
            m_Ops = nullptr;
            ops->destroy(m_Buffer);
        }
    }

    template <class D>
    static constexpr bool kFitsInline =
        sizeof(D) <= kInlineBytes &&
        alignof(D) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<D>;

protected:
    /// Stores `f` inline when it fits, else in a heap block owned by this box.
    template <class F>
    void Store(F&& f) {
        using D = std::decay_t<F>;
        Reset();
        if constexpr (kFitsInline<D>) {
            ::new (static_cast<void*>(m_Buffer)) D(std::forward<F>(f));
            m_Ops = &kInlineOps<D>;
        } else {
            D* heap = new D(std::forward<F>(f));
            ::new (static_cast<void*>(m_Buffer)) D*(heap);
            m_Ops = &kHeapOps<D>;
        }
    }
    template <class D>
    static D& Get(void* buffer) {
        if constexpr (kFitsInline<D>)
            return *std::launder(static_cast<D*>(buffer));
        else
            return **std::launder(static_cast<D**>(buffer));
    }
    void* Buffer() { return m_Buffer; }

private:
    struct Ops {
        void (*relocate)(void* to, void* from);  // move-construct into `to`, destroy `from`
        void (*destroy)(void* buffer);
        bool isInline;
    };
    template <class D>
    static constexpr Ops kInlineOps{
        [](void* to, void* from) {
            D* src = std::launder(static_cast<D*>(from));
            ::new (to) D(std::move(*src));
            src->~D();
        },
        [](void* buffer) { std::launder(static_cast<D*>(buffer))->~D(); }, true};
    template <class D>
    static constexpr Ops kHeapOps{
        [](void* to, void* from) { ::new (to) D*(*std::launder(static_cast<D**>(from))); },
        [](void* buffer) { delete *std::launder(static_cast<D**>(buffer)); }, false};

    void TakeFrom(SmallBox& other) {
        if (!other.m_Ops) return;
        other.m_Ops->relocate(m_Buffer, other.m_Buffer);
        m_Ops = other.m_Ops;
        other.m_Ops = nullptr;
    }

    alignas(std::max_align_t) unsigned char m_Buffer[kInlineBytes];
    const Ops* m_Ops = nullptr;
};

/// Empty std::functions and null function pointers make an empty callable.
template <class F>
bool IsNullCallable(const F& f) {
    if constexpr (IsStdFunction<F>::value || std::is_pointer_v<F> || std::is_member_pointer_v<F>)
        return !f;
    else
        return false;
}

}  // namespace detail

template <class Sig>
class SmallFunction;

template <class R, class... A>
class SmallFunction<R(A...)> : public detail::SmallBox {
public:
    SmallFunction() = default;
    SmallFunction(std::nullptr_t) {}
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, SmallFunction> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, A...>) SmallFunction(F&& f) {
        using D = std::decay_t<F>;
        if (detail::IsNullCallable<D>(f)) return;
        Store(std::forward<F>(f));
        m_Invoke = [](void* buffer, A... args) -> R {
            return std::invoke(Get<D>(buffer), std::forward<A>(args)...);
        };
    }
    SmallFunction(SmallFunction&&) noexcept = default;
    SmallFunction& operator=(SmallFunction&&) noexcept = default;

    explicit operator bool() const { return HasValue(); }
    /// Calls the callable; it must not be empty.
    R operator()(A... args) {
        DW_ASSERT(m_Invoke, "SmallFunction: called while empty; test it first (if (fn))");
        return m_Invoke(Buffer(), std::forward<A>(args)...);
    }

private:
    R (*m_Invoke)(void*, A...) = nullptr;
};

/// A parameterless callback: completion, kill, update, step completion, sequence callbacks.
using Callback = SmallFunction<void()>;

namespace detail {

// Values travel inside the library as four floats.
using Packed = glm::vec4;

inline Packed Pack(float v) {
    return {v, 0, 0, 0};
}
inline Packed Pack(Vec2 v) {
    return {v.x, v.y, 0, 0};
}
inline Packed Pack(Vec3 v) {
    return {v.x, v.y, v.z, 0};
}
inline Packed Pack(Color c) {
    return {c.r, c.g, c.b, c.a};
}
template <class T>
T Unpack(const Packed& p);
template <>
inline float Unpack<float>(const Packed& p) {
    return p.x;
}
template <>
inline Vec2 Unpack<Vec2>(const Packed& p) {
    return {p.x, p.y};
}
template <>
inline Vec3 Unpack<Vec3>(const Packed& p) {
    return {p.x, p.y, p.z};
}
template <>
inline Color Unpack<Color>(const Packed& p) {
    return {p.x, p.y, p.z, p.w};
}

/// A user's setter of T, called with packed values: one erased call, no wrapper around it.
class PackedSetter : public SmallBox {
public:
    PackedSetter() = default;
    template <class T, class F>
    static PackedSetter Of(F&& f) {
        using D = std::decay_t<F>;
        PackedSetter s;
        if (IsNullCallable<D>(f)) return s;
        s.Store(std::forward<F>(f));
        s.m_Invoke = [](void* buffer, const Packed& v) {
            std::invoke(Get<D>(buffer), Unpack<T>(v));
        };
        return s;
    }
    explicit operator bool() const { return HasValue(); }
    void operator()(const Packed& v) {
        DW_ASSERT(m_Invoke, "PackedSetter: called while empty; test it first");
        m_Invoke(Buffer(), v);
    }

private:
    void (*m_Invoke)(void*, const Packed&) = nullptr;
};

/// A user's getter of T, read as packed values.
class PackedGetter : public SmallBox {
public:
    PackedGetter() = default;
    template <class T, class F>
    static PackedGetter Of(F&& f) {
        using D = std::decay_t<F>;
        PackedGetter g;
        if (IsNullCallable<D>(f)) return g;
        g.Store(std::forward<F>(f));
        g.m_Invoke = [](void* buffer) { return Pack(static_cast<T>(std::invoke(Get<D>(buffer)))); };
        return g;
    }
    explicit operator bool() const { return HasValue(); }
    Packed operator()() {
        DW_ASSERT(m_Invoke, "PackedGetter: called while empty; test it first");
        return m_Invoke(Buffer());
    }

private:
    Packed (*m_Invoke)(void*) = nullptr;
};

}  // namespace detail
}  // namespace engine::tween
