#pragma once
// Scene singletons: the base of every kit manager.
//
//   class StorageManager;                                      // the game's concrete class
//   class StorageManagerBase : public Singleton<StorageManager> { ... };
//   class StorageManager : public StorageManagerBase { DW_COMPONENT(StorageManager, "...") };
//
// Rules:
// - `T` is the concrete class the instance is typed as. It may be incomplete wherever the kit's
//   base class is declared and compiled; only `Instance()` needs it complete, at its call.
// - The component deriving from Singleton<T> must be a T. Kit base classes stay abstract (no
//   DW_COMPONENT) so that only the concrete class can be placed in a scene.
// - The creation hook registers the first instance and destroys the whole object of every other
//   one, whose OnAwakeEvent then never runs. Initialisation goes in OnAwakeEvent.
// - The registered instance reads none once the engine destroyed it; the next Instance() looks
//   it up in the loaded scenes or creates it.
// - Main thread only.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace ZantrelSDKSlim {

template <class T>
class SingletonBase : public engine::Component {
public:
    void OnCreated() override {}
};

template <class T>
class Singleton : public SingletonBase<Singleton<T>> {
    using Base = SingletonBase<Singleton<T>>;

public:
    /// The object survives the loading of another scene.
    bool KeepAcrossLoad = false;

    /// The registered T, found in the loaded scenes or created on first use; nullptr only while
    /// applicationIsQuitting is set or when no world runs.
    static T* Instance();
    /// True when no instance is registered; never looks one up or creates one.
    static bool IsInstanceNull() { return !s_Instance.IsValid(); }

    void setKeepAcrossLoads() {
        KeepAcrossLoad = true;
        engine::SceneObject* object = this->GetSceneObject();
        // The engine keeps only root objects across loads.
        if (object->GetTransform()->Parent()) object->GetTransform()->SetParent(nullptr);
        this->GetWorld().KeepAcrossLoads(object);
    }

    void OnCreated() override {
        Base::OnCreated();
        if (!s_Instance.IsValid()) {
            // `this` is a T by the rule above; the checked cast would need T complete here.
            s_Instance = engine::Ref<T>::FromObjectUnchecked(this);
        } else if (s_Instance.GetHandle() != this->GetHandle()) {
            m_IsDestroyed = true;
            this->GetWorld().Destroy(this->GetSceneObject());
            return;
        }
        if (KeepAcrossLoad) setKeepAcrossLoads();
        OnAwakeEvent();
    }

    virtual void OnAwakeEvent() {}
    void OnStarted() override {}
    void OnDisabled() override {}
    void OnDestroyed() override {}

    void Visit(engine::FieldVisitor& v) override {
        Base::Visit(v);
        engine::Field(v, "KeepAcrossLoad", KeepAcrossLoad);
    }

protected:
    /// Set when this component found another instance registered and destroyed its own object.
    bool m_IsDestroyed = false;
    /// While set, Instance() returns none instead of creating an object. The kit never sets it;
    /// a shutdown path that must not spawn managers may.
    static inline bool applicationIsQuitting = false;

private:
    static inline engine::Ref<T> s_Instance;
};

template <class T>
T* Singleton<T>::Instance() {
    if (T* instance = s_Instance.Get()) return instance;
    engine::World* world = engine::World::Current();
    if (!world) return nullptr;

    T* found = world->FindObjectOfType<T>();
    s_Instance = found;
    if (found) {
        world->GetLog().Info("[Singleton] Found instance of '" + std::string(T::kTypeName) +
                             "': " + found->GetSceneObject()->Name());
        return found;
    }
    if (applicationIsQuitting) {
        world->GetLog().Warning("[Singleton] IsQuitting Instance '" + std::string(T::kTypeName) +
                                "' is null, returning.");
        return nullptr;
    }
    engine::SceneObject* object = world->CreateObject("[Singleton] " + std::string(T::kTypeName));
    T* created = object->AddComponent<T>();
    s_Instance = created;
    world->GetLog().Info("[Singleton] An instance of '" + std::string(T::kTypeName) +
                         "' was created: " + object->Describe());
    return created;
}

}  // namespace ZantrelSDKSlim
