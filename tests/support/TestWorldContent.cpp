// TestWorld's content: the loader, the overrides it applies as it reads, fields and templates
// described in code.

#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/scene/JsonFields.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Template.h"
#include "tests/support/TestWorld.h"

namespace test_support {

namespace {

using nlohmann::json;

/// The object with the id `id` anywhere in a scene or template description, or null.
json* FindById(json& node, const std::string& id) {
    // Depth first, and the first match wins: the node itself is tested before its lists, so a
    // template's root can be found as well as an object nested under "children". Anything that is
    // not an object yields null.
    if (node.is_object()) {
        if (auto it = node.find("id"); it != node.end() && it->is_string() && *it == id)
            return &node;
        for (const char* list : {"objects", "children"})
            if (auto it = node.find(list); it != node.end() && it->is_array())
                for (json& child : *it)
                    if (json* found = FindById(child, id)) return found;
    }
    return nullptr;
}

/// The first component of `type` of `object`, or null. A placed template lists only the
/// components it overrides, so one is added there when it has none of the type yet.
json* ComponentOf(json& object, const std::string& type) {
    json& components = object["components"];
    if (!components.is_array()) return nullptr;
    for (json& c : components)
        if (c.is_object() && c.value("type", "") == type) return &c;
    // A plain object without the component is a miss. A placed template may get the component from
    // the template itself, so an entry holding just the type is appended for the caller to fill.
    // The returned pointer points into the array and holds only until that array changes.
    if (!object.contains("template")) return nullptr;
    components.push_back({{"type", type}});
    return &components.back();
}

/// Sets the field at `field` ("pool/size" for a member of a struct) of a component.
void SetField(json& component, const std::string& field, const json& value) {
    // Indexing with [] creates what is absent, so a component without "fields" gets them here. For
    // "pool/size" the loop finds the slash at 4, steps into "pool" and sets from to 5; the last
    // line then writes "size". A name without a slash skips the loop.
    json* at = &component["fields"];
    size_t from = 0;
    for (size_t slash; (slash = field.find('/', from)) != std::string::npos; from = slash + 1)
        at = &(*at)[field.substr(from, slash - from)];
    (*at)[field.substr(from)] = value;
}

}  // namespace

void TestWorld::Fill(engine::Component& component, const json& fields) {
    engine::ObjectIds ids(m_Named.begin(), m_Named.end());
    engine::JsonFieldReader reader(
        fields, {&ids, nullptr, false},
        "test scene, component '" + std::string(component.TypeName()) + "'");
    // Visit has the component ask the reader for its fields by name, so the check for unknown
    // fields has to come after it. The message behind EXPECT_FALSE is evaluated only on failure,
    // when there is an error to dereference.
    component.Visit(reader);
    reader.CheckUnknownFields();
    EXPECT_FALSE(reader.Error()) << *reader.Error();
}

engine::Template* TestWorld::AddTemplate(const json& root, const std::string& path) {
    auto made = std::make_unique<engine::Template>();
    const std::string name = root.value("name", "GameObject");
    made->SetPath(path);
    made->SetName(name);
    made->SetRootName(name);
    // The description is copied, so later changes to the caller's json do not reach the template.
    // The world takes ownership, and the returned pointer is only a view of it.
    made->SetRoot(std::make_shared<const json>(root));
    return static_cast<engine::Template*>(world.AddAsset(std::move(made)));
}

engine::SceneLoader& TestWorld::Loader() {
    if (auto* loader = world.Services().Get<engine::SceneLoader>()) return *loader;
    auto& loader = world.Services().Emplace<engine::SceneLoader>(world, m_ContentDir);
    // Reads may come from a background load's worker.
    auto lock = std::make_shared<std::mutex>();
    // The hook is installed once, when the loader is made, and captures this world. The mutex is
    // held by shared pointer because a std::function must be copyable, and its copies then share
    // one lock. It guards reads against each other but not against AddEdit, so edits belong before
    // a load.
    loader.SetContentEdit([this, lock](const std::string& path, json& doc) {
        std::lock_guard guard(*lock);
        ApplyEdits(path, doc);
    });
    return loader;
}

bool TestWorld::LoadScene(const std::string& name) {
    // Called for its side effect: the edit hook must be in place before the scene file is read.
    Loader();
    return world.LoadSceneNow(name);
}

void TestWorld::AddEdit(std::string path, std::function<bool(json&)> apply, std::string what) {
    m_Edits.push_back(std::make_unique<Edit>(Edit{std::move(path), std::move(apply), what}));
    Loader();
}

// Edits run in the order they were added, each on the result of the one before, so a ReplaceFile
// added after an OverrideField of the same file discards that change. Misses are counted per read,
// not per edit.
void TestWorld::ApplyEdits(const std::string& path, json& doc) {
    for (const auto& edit : m_Edits)
        if (edit->path == path && !edit->apply(doc)) ++edit->misses;
}

void TestWorld::OverrideField(const std::string& path, const std::string& id,
                              const std::string& type, const std::string& field,
                              const json& value) {
    AddEdit(
        path,
        [id, type, field, value](json& doc) {
            json* object = FindById(doc, id);
            json* component = object ? ComponentOf(*object, type) : nullptr;
            if (component) SetField(*component, field, value);
            return component != nullptr;
        },
        "object '" + id + "' " + type + "." + field);
}

void TestWorld::OverrideType(const std::string& path, const std::string& id,
                             const std::string& type, const std::string& replacement) {
    AddEdit(
        path,
        [id, type, replacement](json& doc) {
            json* object = FindById(doc, id);
            json* component = object ? ComponentOf(*object, type) : nullptr;
            // Only the type name changes; the fields stay as written, so the replacement has to
            // accept them. Edits added after this one must name the replacement type to find the
            // component.
            if (component) (*component)["type"] = replacement;
            return component != nullptr;
        },
        "object '" + id + "' " + type + " made as " + replacement);
}

void TestWorld::Override(const std::string& path, const std::string& pointer, const json& value) {
    AddEdit(
        path,
        [pointer, value](json& doc) {
            const json::json_pointer at(pointer);
            // Only the parent has to exist, so a new member can be added to an object. For
            // "/objects/0/name" the parent is "/objects/0"; if the scene has no such object, the
            // edit is a miss.
            if (!doc.contains(at.parent_pointer())) return false;
            doc[at] = value;
            return true;
        },
        pointer);
}

void TestWorld::ReplaceFile(const std::string& path, const json& doc) {
    AddEdit(
        path,
        [doc](json& read) {
            // Assigned as a copy, so a second read of the file gets the same content again.
            read = doc;
            return true;
        },
        "the whole file");
}

}  // namespace test_support
