#pragma once
// Services: the engine's per-world services (preference store, input, physics, tweens, URL
// opener, ...) reached by type. The world holds one slot per type.
//
//   world.Services().Set<PrefStore>(&store);         // owned by the caller, who must outlive it
//   auto& tweens = world.Services().Emplace<TweenManager>(world);  // owned by the world
//   if (auto* prefs = world.Services().Get<PrefStore>()) prefs->SetInt("k", 1);
//
// Owned services are destroyed with the world, after its scenes, in reverse order of creation.

#include <map>
#include <memory>
#include <typeindex>
#include <vector>

namespace engine {

class ServiceRegistry {
public:
    ServiceRegistry() = default;
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;
    ~ServiceRegistry() { Clear(); }

    template <class T>
    void Set(T* service) {
        if (service)
            m_Slots[std::type_index(typeid(T))] = service;
        else
            m_Slots.erase(std::type_index(typeid(T)));
    }
    /// Clears the slot only while it still holds `service` (a newer one stays).
    template <class T>
    void Remove(T* service) {
        auto it = m_Slots.find(std::type_index(typeid(T)));
        if (it != m_Slots.end() && it->second == service) m_Slots.erase(it);
    }
    template <class T>
    T* Get() const {
        auto it = m_Slots.find(std::type_index(typeid(T)));
        return it == m_Slots.end() ? nullptr : static_cast<T*>(it->second);
    }
    /// Creates a service owned by the registry and fills its slot.
    template <class T, class... Args>
    T& Emplace(Args&&... args) {
        auto holder = std::make_unique<Holder<T>>(std::forward<Args>(args)...);
        T& ref = holder->value;
        m_Owned.push_back(std::move(holder));
        Set<T>(&ref);
        return ref;
    }
    /// Destroys the owned services, newest first.
    void Clear() {
        while (!m_Owned.empty())
            m_Owned.pop_back();
        m_Slots.clear();
    }

private:
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <class T>
    struct Holder final : HolderBase {
        template <class... Args>
        explicit Holder(Args&&... args) : value(std::forward<Args>(args)...) {}
        T value;
    };

    std::map<std::type_index, void*> m_Slots;
    std::vector<std::unique_ptr<HolderBase>> m_Owned;
};

}  // namespace engine
