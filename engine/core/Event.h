#pragma once
// Events: multicast lists of handlers, safe to change from any thread.
//
// Rules:
// - A handler is a delegate (object + member function, or a free function) or a callback
//   (any std::function, known by the token AddCallback returns).
// - Delegates are equal when they name the same object and the same function: the same method
//   on another object is another handler. Tokens are equal when their ids are; ids are unique in
//   the process, so a token never removes another event's callback.
// - Add appends, duplicates included: a handler added twice is called twice.
// - Remove takes away the last matching occurrence, one only; removing what is absent does
//   nothing.
// - The list is immutable. Add and Remove build a new one and swap it in with a
//   compare-exchange, retried until no other change came in between, so no change is lost.
// - Raise takes one snapshot and calls its handlers in order of addition. A handler added or
//   removed during a raise (by a handler or another thread) takes effect from the next raise;
//   one removed during a raise may therefore still be called once by that raise.
// - An event does not keep objects alive: remove a delegate before its object dies, or use
//   ScopedConnection. Exceptions from a handler propagate and skip the handlers after it.

#include "engine/core/Delegate.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace engine {

/// Names a callback added to an event. The default token names nothing.
class EventToken {
public:
    EventToken() = default;
    bool IsValid() const { return m_Id != 0; }
    std::uint64_t Id() const { return m_Id; }
    friend bool operator==(EventToken, EventToken) = default;

private:
    template <class...>
    friend class Event;
    explicit EventToken(std::uint64_t id) : m_Id(id) {}
    std::uint64_t m_Id = 0;
};

/// Removes its handler when destroyed. The event must outlive it.
class [[nodiscard]] ScopedConnection {
public:
    ScopedConnection() = default;
    explicit ScopedConnection(std::function<void()> disconnect)
        : m_Disconnect(std::move(disconnect)) {}
    ScopedConnection(ScopedConnection&& other) noexcept
        : m_Disconnect(std::exchange(other.m_Disconnect, nullptr)) {}
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            m_Disconnect = std::exchange(other.m_Disconnect, nullptr);
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { Disconnect(); }

    bool IsConnected() const { return static_cast<bool>(m_Disconnect); }
    void Disconnect() {
        if (auto disconnect = std::exchange(m_Disconnect, nullptr)) disconnect();
    }
    /// Forgets the handler without removing it.
    void Release() { m_Disconnect = nullptr; }

private:
    std::function<void()> m_Disconnect;
};

namespace detail {
inline std::atomic<std::uint64_t> g_NextEventToken{1};
}

template <class... Args>
class Event {
public:
    using Delegate = engine::Delegate<Args...>;
    using Callback = std::function<void(Args...)>;
    using Token = EventToken;
    using FreeFunction = typename Delegate::FreeFunction;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Empty delegates are ignored.
    void Add(const Delegate& handler) {
        if (handler.IsEmpty()) return;
        Update([&](std::span<const Entry> current) {
            List next;
            next.reserve(current.size() + 1);
            next.assign(current.begin(), current.end());
            next.push_back(Entry{handler, nullptr});
            return std::optional<List>(std::move(next));
        });
    }
    template <class T, class C>
    void Add(T* object, void (C::*method)(Args...)) {
        Add(Delegate::Bind(object, method));
    }
    template <class T, class C>
    void Add(const T* object, void (C::*method)(Args...) const) {
        Add(Delegate::Bind(object, method));
    }
    void Add(FreeFunction function) { Add(Delegate::Bind(function)); }

    /// Returns the invalid token, adding nothing, for an empty callback.
    Token AddCallback(Callback callback) {
        if (!callback) return {};
        auto holder = std::make_shared<const CallbackHolder>(CallbackHolder{
            detail::g_NextEventToken.fetch_add(1, std::memory_order_relaxed), std::move(callback)});
        Update([&](std::span<const Entry> current) {
            List next;
            next.reserve(current.size() + 1);
            next.assign(current.begin(), current.end());
            next.push_back(Entry{Delegate{}, holder});
            return std::optional<List>(std::move(next));
        });
        return Token(holder->id);
    }

    /// True when a handler was removed.
    bool Remove(const Delegate& handler) {
        if (handler.IsEmpty()) return false;
        return RemoveLast([&](const Entry& e) { return !e.callback && e.delegate == handler; });
    }
    template <class T, class C>
    bool Remove(T* object, void (C::*method)(Args...)) {
        return Remove(Delegate::Bind(object, method));
    }
    template <class T, class C>
    bool Remove(const T* object, void (C::*method)(Args...) const) {
        return Remove(Delegate::Bind(object, method));
    }
    bool Remove(FreeFunction function) { return Remove(Delegate::Bind(function)); }
    bool Remove(Token token) {
        if (!token.IsValid()) return false;
        return RemoveLast(
            [&](const Entry& e) { return e.callback && e.callback->id == token.Id(); });
    }

    /// Adds a handler that the returned connection removes.
    ScopedConnection AddScoped(const Delegate& handler) {
        if (handler.IsEmpty()) return {};
        Add(handler);
        return ScopedConnection([this, handler] { Remove(handler); });
    }
    template <class T, class C>
    ScopedConnection AddScoped(T* object, void (C::*method)(Args...)) {
        return AddScoped(Delegate::Bind(object, method));
    }
    template <class T, class C>
    ScopedConnection AddScoped(const T* object, void (C::*method)(Args...) const) {
        return AddScoped(Delegate::Bind(object, method));
    }
    ScopedConnection AddScopedCallback(Callback callback) {
        Token token = AddCallback(std::move(callback));
        if (!token.IsValid()) return {};
        return ScopedConnection([this, token] { Remove(token); });
    }

    bool Contains(const Delegate& handler) const {
        auto list = m_List.load(std::memory_order_acquire);
        if (!list || handler.IsEmpty()) return false;
        for (const Entry& e : *list) {
            if (!e.callback && e.delegate == handler) return true;
        }
        return false;
    }
    bool Contains(Token token) const {
        auto list = m_List.load(std::memory_order_acquire);
        if (!list || !token.IsValid()) return false;
        for (const Entry& e : *list) {
            if (e.callback && e.callback->id == token.Id()) return true;
        }
        return false;
    }

    /// Adds every handler of `other`, in its order, after this event's own.
    void AppendFrom(const Event& other) {
        const std::shared_ptr<const List> theirs = other.m_List.load(std::memory_order_acquire);
        if (!theirs) return;
        Update([&](std::span<const Entry> current) {
            List next;
            next.reserve(current.size() + theirs->size());
            next.assign(current.begin(), current.end());
            next.insert(next.end(), theirs->begin(), theirs->end());
            return std::optional<List>(std::move(next));
        });
    }
    /// Replaces this event's handlers by those of `other`; later changes to either leave the
    /// other as it is.
    void AssignFrom(const Event& other) {
        m_List.store(other.m_List.load(std::memory_order_acquire), std::memory_order_release);
    }

    void Clear() { m_List.store(nullptr, std::memory_order_release); }
    bool IsEmpty() const { return m_List.load(std::memory_order_acquire) == nullptr; }
    std::size_t Count() const {
        auto list = m_List.load(std::memory_order_acquire);
        return list ? list->size() : 0;
    }

    void Raise(Args... args) const {
        // The snapshot keeps the list alive while handlers change the event.
        const std::shared_ptr<const List> list = m_List.load(std::memory_order_acquire);
        if (!list) return;
        for (const Entry& e : *list) {
            if (e.callback) {
                e.callback->fn(args...);
            } else {
                e.delegate(args...);
            }
        }
    }

private:
    struct CallbackHolder {
        std::uint64_t id;
        Callback fn;
    };
    struct Entry {
        Delegate delegate;                               // empty for a callback
        std::shared_ptr<const CallbackHolder> callback;  // shared: list copies stay cheap
    };
    using List = std::vector<Entry>;

    // `change` maps the current entries to the next list, or to nullopt when there is nothing to
    // do. It may run more than once, each time on a newer list.
    template <class Change>
    bool Update(Change&& change) {
        std::shared_ptr<const List> current = m_List.load(std::memory_order_acquire);
        for (;;) {
            std::span<const Entry> entries;
            if (current) entries = *current;
            std::optional<List> next = change(entries);
            if (!next) return false;
            // The empty list is stored as null, so an idle event holds no allocation.
            std::shared_ptr<const List> desired;
            if (!next->empty()) desired = std::make_shared<const List>(std::move(*next));
            if (m_List.compare_exchange_weak(current, std::move(desired), std::memory_order_acq_rel,
                                             std::memory_order_acquire)) {
                return true;
            }
        }
    }

    template <class Match>
    bool RemoveLast(Match&& match) {
        return Update([&](std::span<const Entry> current) -> std::optional<List> {
            for (std::size_t i = current.size(); i-- > 0;) {
                if (!match(current[i])) continue;
                List next;
                next.reserve(current.size() - 1);
                next.insert(next.end(), current.begin(), current.begin() + i);
                next.insert(next.end(), current.begin() + i + 1, current.end());
                return next;
            }
            return std::nullopt;
        });
    }

    std::atomic<std::shared_ptr<const List>> m_List;
};

}  // namespace engine
