#pragma once
// The public side of a class's static event: listeners add and remove handlers, only the owning
// class raises it.
//
//   GameManagerBase::OnLevelStarted().Add(this, &CrossPromo::OnLevelStarted);
//   GameManagerBase::OnLevelStarted().Remove(this, &CrossPromo::OnLevelStarted);
//
// A component subscribed while it is enabled keeps the connection AddScoped returns: it resets
// it on disable, and its destruction removes the handler too (a world torn down whole runs no
// deactivation hook).
//
// Add and remove are the event's atomic list swaps, so listeners may register from any thread.

#include <cstddef>
#include <functional>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace ZantrelSDKSlim {

template <class... Args>
class EventAccess {
public:
    using Event = engine::Event<Args...>;
    using Delegate = typename Event::Delegate;
    using FreeFunction = typename Event::FreeFunction;

    explicit EventAccess(Event& event) : m_Event(&event) {}

    void Add(const Delegate& handler) { m_Event->Add(handler); }
    template <class T, class C>
    void Add(T* object, void (C::*method)(Args...)) {
        m_Event->Add(object, method);
    }
    void Add(FreeFunction function) { m_Event->Add(function); }
    /// Adds the handler; the connection removes it when reset (Disconnect) or destroyed.
    template <class T, class C>
    engine::ScopedConnection AddScoped(T* object, void (C::*method)(Args...)) {
        return m_Event->AddScoped(object, method);
    }
    engine::EventToken AddCallback(std::function<void(Args...)> callback) {
        return m_Event->AddCallback(std::move(callback));
    }

    /// A handler that calls `method` on `component` only while the component lives, known by the
    /// token. A world torn down whole runs no hooks, so a component cannot count on removing
    /// itself from a static event; this handler then calls nothing.
    template <class T, class C>
    engine::EventToken AddWhileAlive(T* component, void (C::*method)(Args...)) {
        engine::Ref<engine::Component> alive(component);
        return m_Event->AddCallback([alive, component, method](Args... args) {
            if (alive.Get()) (component->*method)(args...);
        });
    }

    bool Remove(const Delegate& handler) { return m_Event->Remove(handler); }
    template <class T, class C>
    bool Remove(T* object, void (C::*method)(Args...)) {
        return m_Event->Remove(object, method);
    }
    bool Remove(FreeFunction function) { return m_Event->Remove(function); }
    bool Remove(engine::EventToken token) { return m_Event->Remove(token); }

    bool Contains(const Delegate& handler) const { return m_Event->Contains(handler); }
    bool Contains(engine::EventToken token) const { return m_Event->Contains(token); }
    std::size_t Count() const { return m_Event->Count(); }

private:
    Event* m_Event;
};

}  // namespace ZantrelSDKSlim
