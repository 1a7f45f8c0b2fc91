/*
 * Turns a registered type name into a new object owned by the caller, by finding a stored factory
 * function and calling it.
 */
#include "engine/core/TypeRegistry.h"

namespace engine {

std::unique_ptr<Component> TypeRegistry::CreateComponent(std::string_view fullName) const {
    ComponentFactory make = ComponentFactoryOf(fullName);
    return make ? make() : nullptr;
}

TypeRegistry::ComponentFactory TypeRegistry::ComponentFactoryOf(std::string_view fullName) const {
    // NameHash and std::equal_to<> are transparent, so find takes the view without building a
    // std::string.
    auto it = m_Components.find(fullName);
    return it == m_Components.end() ? nullptr : it->second;
}

std::unique_ptr<Asset> TypeRegistry::CreateAsset(std::string_view fullName) const {
    auto it = m_Assets.find(fullName);
    return it == m_Assets.end() ? nullptr : it->second();
}

}  // namespace engine
