#pragma once
// The records and maps of the kit's object pool (PoolManagerBase.h): one PoolConfig per pool
// type, the list of a type's objects, and the three SerializedDictionary forms keyed by ePoolType.

#include <vector>

#include "_ZantrelSDK_Slim/settings/ProjectEnums.h"
#include "_ZantrelSDK_Slim/utils/SerializedDictionary.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/Template.h"

namespace ZantrelSDKSlim {

/// How one pool type's copies are made.
struct PoolConfig {
    /// Draw copies from TemplateList instead of Template.
    bool UseList = false;
    engine::Ref<engine::Template> Template;
    std::vector<engine::Ref<engine::Template>> TemplateList;
    /// Build passes when the pool is built: one copy of Template, or one of each list entry, per
    /// pass.
    int InitialQuantity = 0;

    void Visit(engine::FieldVisitor& v) {
        engine::Field(v, "UseList", UseList);
        engine::Field(v, "Template", Template);
        engine::Field(v, "TemplateList", TemplateList);
        engine::Field(v, "InitialQuantity", InitialQuantity);
    }
};

/// A list of scene objects, as one value of a map.
struct PoolObjectList {
    std::vector<engine::Ref<engine::SceneObject>> List;

    PoolObjectList() = default;
    explicit PoolObjectList(std::vector<engine::Ref<engine::SceneObject>> i_List)
        : List(std::move(i_List)) {}

    void Visit(engine::FieldVisitor& v) { engine::Field(v, "List", List); }
};

class DictionaryPoolTypeListPoolConfig final : public SerializedDictionary<ePoolType, PoolConfig> {
};
class DictionaryPoolTypeObjectList final : public SerializedDictionary<ePoolType, PoolObjectList> {
};
class DictionaryPoolTypeTransform final
    : public SerializedDictionary<ePoolType, engine::Ref<engine::Transform>> {};

}  // namespace ZantrelSDKSlim
