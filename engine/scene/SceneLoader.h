#pragma once
// SceneLoader: reads scenes, templates and settings assets from the content folder, and makes
// copies of objects and templates (Instantiate).
//
// File formats (JSON):
//   scene or template:  {"objects": [ OBJECT, ... ]}            (a template has one root)
//   OBJECT:  {"id": "hub", "name": "Managers", "tag": "Untagged", "layer": 0, "active": true,
//             "position": [x, y, z], "rotation": [x, y, z] (Euler degrees) or [x, y, z, w],
//             "scale": [x, y, z],
//             "components": [ {"type": "Full.Name", "enabled": true, "fields": {...}}, ... ],
//             "children": [ OBJECT, ... ]}
//   settings asset:     {"type": "GameSettings", "fields": {...}}
//   field values: bool, number, string; [x, y(, z(, w))] for vectors; colours as [r, g, b(, a)]
//   or "#RRGGBB(AA)"; lists as arrays; nested structs as objects; enums as ints;
//   {"ref": "<object id>"} for an object, its node, or its component of the field's type
//   (optionally "component": "<type name>" and "index": n to pick one of several);
//   {"asset": "<content-relative path>"} for an asset or a template.
//   A placed template:  {"template": "<content-relative path>", "id": ..., "name": ...,
//             "active": ..., "position"/"rotation"/"scale": ...,
//             "components": [ {"type": "Full.Name", "index": 0, "enabled": true,
//                              "fields": {...}}, ... ],
//             "children": [ OBJECT, ... ]}
//   builds the template's tree in place; the keys given override its root (the name, the node
//   values, the fields of the root's index-th component of that type, which must exist) and the
//   children are added under the root after the template's own. Ids inside a template refer to
//   its own objects only, so one template can be placed many times; the instance's "id" and its
//   overridden fields belong to the placing file. Templates may place templates, 16 deep.
// Fields absent from a file keep their defaults; a field the type does not have is an error.
//
// Errors: one error line naming the file, the object and the field; the load stops and nothing
// of it stays in the world. Objects of a load get their creation hooks only after every object
// of the load exists (World::Awaken).
//
// Content edits (SetContentEdit): a function that changes each file's description as it is read,
// before anything uses it, leaving the file alone. Tests play the shipped scene with a few values
// changed, or a course of their own in place of a shipped one.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/scene/Template.h"

namespace engine {

class SceneLoader final : public ContentLoader {
public:
    /// Reads from `contentRoot`; registers itself as the world's content loader.
    SceneLoader(World& world, std::filesystem::path contentRoot);
    ~SceneLoader() override;

    /// Called with the content-relative path and the parsed description of every scene, template
    /// and asset file read from now on, on the thread that reads it (a background load's worker
    /// too), before the description is checked or used.
    using ContentEdit = std::function<void(const std::string& path, nlohmann::json& doc)>;
    void SetContentEdit(ContentEdit edit) { m_Edit = std::move(edit); }

    bool LoadScene(World& world, const std::string& name) override;
    /// Reads and parses the scene file and the template files it places (and those they place),
    /// touching no world; BuildScene then builds from what was read.
    std::shared_ptr<PreparedScene> PrepareScene(const std::string& name,
                                                std::string& error) override;
    bool BuildScene(World& world, const std::string& name, const PreparedScene& ready) override;
    std::vector<Asset*> LoadResourcesOfType(World& world, std::string_view typeName) override;

    /// The asset at a content-relative path, loaded on first use; nullptr after an error line.
    Asset* LoadAsset(const std::string& path);
    template <class T>
    T* Load(const std::string& path) {
        return dynamic_cast<T*>(LoadAsset(path));
    }
    /// LoadAsset for loads that write their own error line: logs nothing, says why in `error`.
    Asset* ReadAsset(const std::string& path, std::string& error);
    /// The template at a path for a reference to it: read from its file on first use (Template).
    /// Null, with `error` set, only when there is no such file.
    Asset* ReadTemplate(const std::string& path, std::string& error);

    /// An asset read from `doc` as the file `path` would be (its OnLoaded run), kept out of the
    /// world (a live edit is checked before anything is replaced); null with `error` set. Assets
    /// it refers to load into the world as usual.
    std::unique_ptr<Asset> ReadDetachedAsset(const std::string& path, const nlohmann::json& doc,
                                             std::string& error);
    /// Gives `live` every field value of `fresh`, an asset of the same type; false with `error`
    /// set when the types differ.
    bool AssignAsset(Asset& live, Asset& fresh, std::string& error);

    /// Brackets one load (a scene, a copy, an asset). Assets read inside stay with the loader and
    /// join the world when the outermost bracket ends; a bracket ending without `commit` drops
    /// what was read inside it, so a failed load leaves no assets behind.
    void BeginLoad();
    void EndLoad(bool commit);

    /// BeginLoad and EndLoad for as long as it lives: what was read inside stays only when
    /// `commit` is set by then (a build sets it once it succeeded).
    struct LoadBracket {
        explicit LoadBracket(SceneLoader* l) : loader(l) {
            if (loader) loader->BeginLoad();
        }
        ~LoadBracket() {
            if (loader) loader->EndLoad(commit);
        }
        LoadBracket(const LoadBracket&) = delete;
        LoadBracket& operator=(const LoadBracket&) = delete;
        SceneLoader* loader;
        bool commit = false;
    };

private:
    /// Reads one asset file into the current bracket; null with `error` set on failure.
    Asset* ParseAsset(const std::string& path, std::string& error);
    /// A new asset of the type `doc` names, its path and name set; null with `error` set.
    std::unique_ptr<Asset> NewAsset(const std::string& path, const nlohmann::json& doc,
                                    std::string& error);
    /// Fills the asset's fields from `doc`'s "fields"; false with `error` set.
    bool ReadAssetFields(Asset& asset, const nlohmann::json& doc, std::string& error);

    World& m_World;
    std::filesystem::path m_Root;
    ContentEdit m_Edit;
    /// Files read ahead by PrepareScene, by content path, while BuildScene runs.
    const std::map<std::string, std::shared_ptr<const nlohmann::json>>* m_ReadAhead = nullptr;
    std::optional<std::map<std::string, std::string>> m_ResourceTypes;  // path -> type name
    std::vector<std::unique_ptr<Asset>> m_Staged;                       // read by the open brackets
    std::vector<size_t> m_Brackets;  // m_Staged size at each open bracket
};

// Copies (Instantiate.cpp) ----------------------------------------------------------------------

/// A copy of `original` and its children, with references between them pointing to the copies
/// and references to anything else kept. The copy is named "<name>(Clone)" and placed under
/// `parent` (the scene root when null) at the original's local pose.
SceneObject* Instantiate(SceneObject& original, Transform* parent = nullptr);
SceneObject* Instantiate(SceneObject& original, Vec3 position, Quat rotation,
                         Transform* parent = nullptr);
/// A live copy of a template, named "<root name>(Clone)"; nullptr after an error line.
SceneObject* Instantiate(const Template& t, Transform* parent = nullptr);
SceneObject* Instantiate(const Template& t, Vec3 position, Quat rotation,
                         Transform* parent = nullptr);

/// Fills `t` from the JSON of a template file (its one root object), as a load of the file
/// would; false with `error` set.
bool ReadTemplateFrom(Template& t, nlohmann::json doc, std::string& error);

/// Whether an object of the template carries a component of the type `typeName`; lets a
/// component refuse to copy a template that would copy it again.
bool TemplateHoldsComponent(const Template& t, std::string_view typeName);

/// The serialized state of an object tree, as the scene format writes it (for state dumps).
std::string DumpObject(SceneObject& object);

}  // namespace engine
