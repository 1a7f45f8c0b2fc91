// Copies of objects and templates (Instantiate) and state dumps, through the scene format.
//
// - A copy of a live object is its tree written as a description (every field through the
//   type's one visitor) and built again: references between objects of the tree point to the
//   copies, references to anything else keep their target. A template's copy is built from its
//   root's description, or from its prepared form when it has one (PreparedTemplate.h), which
//   gives the same copy.
// - The copy is named "<name>(Clone)", placed under the parent given (the scene root when null)
//   at the original's local pose or at the world pose given, and its hooks run as after a load,
//   once the whole copy exists.
// - A copy that cannot be built leaves one error line and nothing else.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/scene/JsonFields.h"
#include "engine/scene/ObjectBuilder.h"
#include "engine/scene/PreparedTemplate.h"
#include "engine/scene/SceneLoader.h"

namespace engine {

using nlohmann::json;

namespace {

SceneLoader* LoaderOf(World& w) {
    return dynamic_cast<SceneLoader*>(w.GetContentLoader());
}

/// Writes an object tree in the scene format, ids being the objects' positions in the tree.
/// A dump names assets by path; a copy refers to the live objects outside the tree.
enum class TreeUse { Dump, Copy };
json WriteTree(SceneObject& root, TreeUse use) {
    std::map<const SceneObject*, std::string> ids;
    std::function<void(SceneObject&)> number = [&](SceneObject& o) {
        ids[&o] = std::to_string(ids.size());
        for (Transform* c : o.GetTransform()->Children())
            number(*c->GetSceneObject());
    };
    number(root);
    auto localId = [&](SceneObject* o) -> std::optional<std::string> {
        auto it = ids.find(o);
        if (it == ids.end()) return std::nullopt;
        return it->second;
    };
    std::function<json(SceneObject&)> write = [&](SceneObject& o) {
        Transform* t = o.GetTransform();
        Quat q = t->LocalRotation();
        json j = {{"id", ids[&o]},
                  {"name", o.Name()},
                  {"tag", o.Tag()},
                  {"layer", o.Layer()},
                  {"active", o.ActiveSelf()},
                  {"position", {t->LocalPosition().x, t->LocalPosition().y, t->LocalPosition().z}},
                  {"rotation", {q.x, q.y, q.z, q.w}},
                  {"scale", {t->LocalScale().x, t->LocalScale().y, t->LocalScale().z}}};
        json comps = json::array();
        for (auto& c : o.Components()) {
            if (dynamic_cast<Transform*>(c.get())) continue;
            JsonFieldWriter w(localId, true, use == TreeUse::Dump);
            c->Visit(w);
            comps.push_back({{"type", std::string(c->TypeName())},
                             {"enabled", c->Enabled()},
                             {"fields", w.Take()}});
        }
        j["components"] = std::move(comps);
        json kids = json::array();
        for (Transform* c : t->Children())
            kids.push_back(write(*c->GetSceneObject()));
        j["children"] = std::move(kids);
        return j;
    };
    return write(root);
}

struct Pose {
    Vec3 position;
    Quat rotation;
};

/// Names a copy built, places it and runs its hooks as after a load.
SceneObject* FinishCopy(World& world, SceneObject* copy, const std::vector<SceneObject*>& all,
                        std::optional<Pose> pose) {
    copy->SetName(copy->Name() + "(Clone)");
    if (pose) {
        copy->GetTransform()->SetPosition(pose->position);
        copy->GetTransform()->SetRotation(pose->rotation);
    }
    world.Awaken(all);
    return copy;
}

SceneObject* BuildCopy(World& world, const json& root, const std::string& source, Transform* parent,
                       bool allowExternal, std::optional<Pose> pose) {
    auto built = BuildObjects(world, LoaderOf(world), source, allowExternal, {&root}, parent);
    if (!built || built->roots.empty()) return nullptr;
    return FinishCopy(world, built->roots.front(), built->all, pose);
}

/// A template's copy: from its prepared form when it has one that builds, else from its JSON.
SceneObject* CopyTemplate(const Template& t, Transform* parent, std::optional<Pose> pose) {
    World* w = World::Current();
    if (!w || !t.Root()) return nullptr;
    if (auto prepared = t.Prepared())
        if (auto copy = BuildPrepared(*w, LoaderOf(*w), *prepared, parent))
            return FinishCopy(*w, copy->root, copy->all, pose);
    return BuildCopy(*w, *t.Root(), t.Path(), parent, false, pose);
}

}  // namespace

SceneObject* Instantiate(SceneObject& original, Transform* parent) {
    json tree = WriteTree(original, TreeUse::Copy);
    return BuildCopy(original.GetWorld(), tree, "copy of '" + original.Name() + "'", parent, true,
                     std::nullopt);
}

SceneObject* Instantiate(SceneObject& original, Vec3 position, Quat rotation, Transform* parent) {
    json tree = WriteTree(original, TreeUse::Copy);
    return BuildCopy(original.GetWorld(), tree, "copy of '" + original.Name() + "'", parent, true,
                     Pose{position, rotation});
}

SceneObject* Instantiate(const Template& t, Transform* parent) {
    return CopyTemplate(t, parent, std::nullopt);
}

SceneObject* Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent) {
    return CopyTemplate(t, parent, Pose{position, rotation});
}

bool TemplateHoldsComponent(const Template& t, std::string_view typeName) {
    std::shared_ptr<const json> root = t.Root();
    if (!root) return false;
    std::vector<const json*> open = {root.get()};
    while (!open.empty()) {
        const json* o = open.back();
        open.pop_back();
        if (!o->is_object()) continue;
        if (auto comps = o->find("components"); comps != o->end() && comps->is_array())
            for (const json& c : *comps) {
                auto type = c.is_object() ? c.find("type") : c.end();
                if (type != c.end() && type->is_string() &&
                    type->get_ref<const std::string&>() == typeName)
                    return true;
            }
        if (auto kids = o->find("children"); kids != o->end() && kids->is_array())
            for (const json& k : *kids)
                open.push_back(&k);
    }
    return false;
}

std::string DumpObject(SceneObject& object) {
    return WriteTree(object, TreeUse::Dump).dump(2);
}

}  // namespace engine
