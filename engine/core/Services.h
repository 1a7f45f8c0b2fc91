#pragma once
// Services: the engine's platform services (preference store, haptics, analytics clients, URL
// opener, ...) reached by type. The world holds one slot per type; the owner of a service keeps
// it alive while it is registered.
//
//   world.Services().Set<PrefStore>(&store);
//   if (auto* prefs = world.Services().Get<PrefStore>()) prefs->SetInt("k", 1);

#include <map>
#include <typeindex>

namespace engine {

class ServiceRegistry {
public:
    template <class T>
    void Set(T* service) {
        if (service)
            m_Slots[std::type_index(typeid(T))] = service;
        else
            m_Slots.erase(std::type_index(typeid(T)));
    }
    template <class T>
    T* Get() const {
        auto it = m_Slots.find(std::type_index(typeid(T)));
        return it == m_Slots.end() ? nullptr : static_cast<T*>(it->second);
    }

private:
    std::map<std::type_index, void*> m_Slots;
};

}  // namespace engine
