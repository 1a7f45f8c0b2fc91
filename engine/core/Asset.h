#pragma once
// Assets: data objects loaded from content (settings assets and the like). They live in the
// world's asset store for the life of the world and are reached through Ref<T> like any object.
// Declare an asset type with DW_ASSET(Class, "Full.Name").

#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Reflect.h"

namespace engine {

#define DW_ASSET(Class, FullName)                           \
public:                                                     \
    static constexpr std::string_view kTypeName = FullName; \
    std::string_view TypeName() const override {            \
        return kTypeName;                                   \
    }                                                       \
                                                            \
private:

class Asset : public Object {
public:
    static constexpr std::string_view kTypeName = "Asset";
    virtual std::string_view TypeName() const = 0;
    std::string_view KindName() const override { return TypeName(); }
    virtual void Visit(FieldVisitor&) {}

    /// Content-relative path the asset was loaded from ("resources/GameSettings.json"), or empty
    /// for assets made in code.
    const std::string& Path() const { return m_Path; }
    void SetPath(std::string path) { m_Path = std::move(path); }

    /// Runs after the loader filled the fields; a place to check and derive.
    virtual void OnLoaded() {}

private:
    std::string m_Path;
};

}  // namespace engine
