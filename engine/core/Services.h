#pragma once
// Services: the engine's per-world services (preference store, input, physics, tweens, URL
// opener, ...) reached by type. The world holds one slot per type.
//
//   world.Services().Set<PrefStore>(&store);         // owned by the caller, who must outlive it
//   auto& tweens = world.Services().Emplace<TweenManager>(world);  // owned by the world
//   if (auto* prefs = world.Services().Get<PrefStore>()) prefs->SetInt("k", 1);
//
// Owned services are destroyed with the world, after its scenes, in reverse order of creation.

#include <memory>
#include <typeinfo>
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
        const auto at = Find(typeid(T));
        if (!service) {
            if (at != m_Slots.end()) m_Slots.erase(at);
        } else if (at != m_Slots.end()) {
            at->service = service;
        } else {
            m_Slots.push_back({&typeid(T), service});
        }
    }
    /// Clears the slot only while it still holds `service` (a newer one stays).
    template <class T>
    void Remove(T* service) {
        const auto at = Find(typeid(T));
        if (at != m_Slots.end() && at->service == service) m_Slots.erase(at);
    }
    template <class T>
    T* Get() const {
        const auto at = Find(typeid(T));
        return at == m_Slots.end() ? nullptr : static_cast<T*>(at->service);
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

    // A few slots, looked up on every access of a service (a collider's, each time it is
    // enabled): a short list whose type names are compared by address first, which within one
    // program settles it, and by their text only after.
    struct Slot {
        const std::type_info* type;
        void* service;
    };
    using Slots = std::vector<Slot>;
    Slots::iterator Find(const std::type_info& type) const {
        auto& slots = const_cast<Slots&>(m_Slots);
        for (auto it = slots.begin(); it != slots.end(); ++it)
            if (it->type == &type) return it;
        for (auto it = slots.begin(); it != slots.end(); ++it)
            if (*it->type == type) return it;
        return slots.end();
    }
    Slots m_Slots;
    std::vector<std::unique_ptr<HolderBase>> m_Owned;
};

}  // namespace engine
