#pragma once
// Template: an authored object (a level, an effect, a fever item) kept as data, of which
// Instantiate makes live copies. Loaded from a content file with an "objects" list holding one
// root object, in the same format as a scene file.

#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/Asset.h"

namespace engine {

class Template final : public Asset {
    DW_ASSET(Template, "Template")

public:
    /// The root object's description; never null once loaded.
    std::shared_ptr<const nlohmann::json> Root() const { return m_Root; }
    void SetRoot(std::shared_ptr<const nlohmann::json> root) { m_Root = std::move(root); }
    /// Name of the root object.
    const std::string& RootName() const { return m_RootName; }
    void SetRootName(std::string n) { m_RootName = std::move(n); }

private:
    std::shared_ptr<const nlohmann::json> m_Root;
    std::string m_RootName;
};

}  // namespace engine
