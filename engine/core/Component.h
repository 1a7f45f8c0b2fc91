#pragma once
// Components: the behaviour attached to scene objects.
//
// Hooks and when they run (World.h has the frame order):
// - OnCreated: once, when the component first exists on an object that is active in the
//   hierarchy: at once inside AddComponent and Instantiate, at a scene load after every object of
//   the scene exists, or at the first activation of an object created inactive.
// - OnEnabled / OnDisabled: each time the component becomes active-and-enabled or stops being so.
// - OnStarted: once, before the component's first OnFrame / OnPhysicsStep / OnAfterFrame.
// - OnFrame, OnAfterFrame, OnPhysicsStep: every frame / after the frame's tweens / every fixed
//   step, while active and enabled.
// - OnDestroyed: once, at the end of the frame of a Destroy, after OnDisabled.
// - Contacts and triggers come from the physics layer; application pause and quit from the app.
// Within a phase, hooks run in ascending ExecutionOrder(), ties in hierarchy order.
//
// Declare a component type with DW_COMPONENT(Class, "Full.Name") at the top of its body; give it
// an order with DW_EXECUTION_ORDER(n). The macro also tells the frame loop which of OnFrame,
// OnAfterFrame and OnPhysicsStep the type overrides; the loop calls no other.

#include <coroutine>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"

namespace engine {

class SceneObject;
class Transform;
class World;
struct Contact;

#define DW_COMPONENT(Class, FullName)                                                       \
public:                                                                                     \
    static constexpr std::string_view kTypeName = FullName;                                 \
    std::string_view TypeName() const override {                                            \
        return kTypeName;                                                                   \
    }                                                                                       \
    ::engine::HookMask Hooks() const override {                                             \
        return ::engine::HooksOf<decltype(&Class::OnFrame), decltype(&Class::OnAfterFrame), \
                                 decltype(&Class::OnPhysicsStep)>();                        \
    }                                                                                       \
                                                                                            \
private:

#define DW_EXECUTION_ORDER(Order)                   \
public:                                             \
    static constexpr int kExecutionOrder = (Order); \
    int ExecutionOrder() const override {           \
        return kExecutionOrder;                     \
    }                                               \
                                                    \
private:

/// Identifies a delayed call by the member function it names.
struct DelayedKey {
    unsigned char bytes[2 * sizeof(void*)] = {};
    friend bool operator==(const DelayedKey& a, const DelayedKey& b) {
        return std::memcmp(a.bytes, b.bytes, sizeof(a.bytes)) == 0;
    }
    template <class M>
    static DelayedKey Of(M member) {
        static_assert(sizeof(M) <= sizeof(DelayedKey::bytes));
        DelayedKey k;
        std::memcpy(k.bytes, &member, sizeof(M));
        return k;
    }
};

class Component;

/// The per-frame hooks a component type overrides, so that the frame loop walks only the
/// components each phase calls.
using HookMask = unsigned;
inline constexpr HookMask kHookFrame = 1, kHookAfterFrame = 2, kHookPhysicsStep = 4;
inline constexpr HookMask kAllHooks = kHookFrame | kHookAfterFrame | kHookPhysicsStep;

/// A hook counts as overridden when the class that declares it, as seen from the component's
/// type, is not Component itself (the type of `&T::OnFrame` names the declaring class).
template <class Frame, class AfterFrame, class PhysicsStep>
constexpr HookMask HooksOf() {
    using Base = void (Component::*)();
    return (std::is_same_v<Frame, Base> ? 0 : kHookFrame) |
           (std::is_same_v<AfterFrame, Base> ? 0 : kHookAfterFrame) |
           (std::is_same_v<PhysicsStep, Base> ? 0 : kHookPhysicsStep);
}

class Component : public Object {
public:
    static constexpr std::string_view kTypeName = "Component";
    virtual std::string_view TypeName() const = 0;
    std::string_view KindName() const override { return TypeName(); }
    virtual int ExecutionOrder() const { return 0; }
    /// Set by DW_COMPONENT; a type declared without it is called in every phase.
    virtual HookMask Hooks() const { return kAllHooks; }
    /// Lists the serialized fields; overrides call the base first.
    virtual void Visit(FieldVisitor&) {}

    SceneObject* GetSceneObject() const { return m_Object; }
    Transform* GetTransform() const;
    World& GetWorld() const;
    /// A component's name is its object's name.
    const std::string& Name() const override;
    void SetName(std::string name) override;

    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Routines: run at once up to their first wait, then resumed by the world. They stop when the
    // component's object is deactivated or destroyed, or by StopRoutine / StopAllRoutines.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Delayed calls of a member function of this component, after `seconds` of scaled time.
    template <class T>
    void InvokeDelayed(void (T::*method)(), float seconds) {
        T* self = static_cast<T*>(this);
        ScheduleDelayed(
            DelayedKey::Of(method), [self, method] { (self->*method)(); }, seconds);
    }
    template <class T>
    void CancelDelayed(void (T::*method)()) {
        CancelDelayedKey(DelayedKey::Of(method));
    }
    template <class T>
    bool IsInvoking(void (T::*method)()) const {
        return IsInvokingKey(DelayedKey::Of(method));
    }

    // Lifecycle hooks.
    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnStarted() {}
    virtual void OnFrame() {}
    virtual void OnAfterFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}
    virtual void OnContactBegin(const Contact&) {}
    virtual void OnContactStay(const Contact&) {}
    virtual void OnContactEnd(const Contact&) {}
    virtual void OnTriggerBegin(const Contact&) {}
    virtual void OnTriggerStay(const Contact&) {}
    virtual void OnTriggerEnd(const Contact&) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Lifecycle state, read by the world.
    bool IsCreated() const { return m_Created; }
    bool IsDestroyQueued() const { return m_DestroyQueued; }

private:
    friend class SceneObject;
    friend class World;
    void ScheduleDelayed(DelayedKey key, std::function<void()> call, float seconds);
    void CancelDelayedKey(DelayedKey key);
    bool IsInvokingKey(DelayedKey key) const;

    SceneObject* m_Object = nullptr;
    bool m_Enabled = true;
    bool m_Created = false;
    bool m_EnabledCalled = false;  // OnEnabled ran and OnDisabled has not yet
    bool m_Started = false;
    bool m_DestroyQueued = false;
};

}  // namespace engine
