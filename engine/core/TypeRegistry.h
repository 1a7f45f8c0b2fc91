#pragma once
// The registry of component and asset types by full name, used by the scene loader to build
// objects from files. Each module registers its types in one function (RegisterXxxTypes) that the
// executable and the tests call; there are no static registrars, which static libraries drop.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"

namespace engine {

class TypeRegistry {
public:
    template <class T>
    void RegisterComponent() {
        m_Components[std::string(T::kTypeName)] = []() -> std::unique_ptr<Component> {
            return std::make_unique<T>();
        };
    }
    template <class T>
    void RegisterAsset() {
        m_Assets[std::string(T::kTypeName)] = []() -> std::unique_ptr<Asset> {
            return std::make_unique<T>();
        };
    }

    /// A new component of the named type, or nullptr when no such type is registered.
    std::unique_ptr<Component> CreateComponent(std::string_view fullName) const;
    /// What makes components of the named type, or nullptr (for builds that make many of one).
    using ComponentFactory = std::unique_ptr<Component> (*)();
    ComponentFactory ComponentFactoryOf(std::string_view fullName) const;
    std::unique_ptr<Asset> CreateAsset(std::string_view fullName) const;

private:
    // Hashed: a level build looks up every component's type, and full names share long prefixes.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    template <class T>
    using ByName =
        std::unordered_map<std::string, std::unique_ptr<T> (*)(), NameHash, std::equal_to<>>;
    ByName<Component> m_Components;
    ByName<Asset> m_Assets;
};

}  // namespace engine
