#include "engine/scene/SceneLoader.h"

#include <array>
#include <deque>
#include <future>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/scene/ContentFile.h"
#include "engine/scene/JsonFields.h"

namespace engine {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

/// Loader errors quote names and keys from files: escaped, a newline in one stays in its line.
void LoadError(Log& log, const std::string& text) {
    log.Error(EscapeControlCharacters("SceneLoader: " + text));
}

/// The values of `keys` in `desc` (null where absent), found in one pass over its keys; the
/// first of its keys that is not among them goes to `unknown`.
template <size_t N>
std::array<const json*, N> PickKeys(const json& desc, const std::array<std::string_view, N>& keys,
                                    const std::string*& unknown) {
    std::array<const json*, N> found{};
    unknown = nullptr;
    for (auto it = desc.begin(); it != desc.end(); ++it) {
        const std::string& key = it.key();
        size_t i = 0;
        while (i < N && keys[i] != key)
            ++i;
        if (i < N)
            found[i] = &*it;
        else if (!unknown)
            unknown = &key;
    }
    return found;
}

enum ObjectKey {
    kId,
    kName,
    kTag,
    kLayer,
    kActive,
    kPosition,
    kRotation,
    kScale,
    kComponents,
    kChildren,
    kTemplate,
    kObjectKeyCount
};
constexpr std::array<std::string_view, kObjectKeyCount> kObjectKeys = {
    "id",       "name",  "tag",        "layer",    "active",  "position",
    "rotation", "scale", "components", "children", "template"};
using ObjectKeys = std::array<const json*, kObjectKeyCount>;
enum ComponentKey { kType, kEnabled, kFields, kIndex };
constexpr std::array<std::string_view, 3> kComponentKeys = {"type", "enabled", "fields"};
// An instance's component entry names a component of the template's root to override.
constexpr std::array<std::string_view, 4> kOverrideKeys = {"type", "enabled", "fields", "index"};
// Templates placing templates: deeper than this is a template that places itself.
constexpr int kMaxTemplateDepth = 16;

/// Builds objects from their descriptions in two passes (objects and components, then fields),
/// so that every reference can name any object of the load. On an error nothing stays behind.
class ObjectBuilder {
public:
    ObjectBuilder(World& world, SceneLoader* assets, std::string file, bool allowExternal)
        : m_World(world), m_Assets(assets), m_External(allowExternal) {
        m_Scope = &m_Scopes.emplace_back();
        m_Scope->file = std::move(file);
    }

    /// Builds every object of `list` under `parent` (the active scene's root when null). Returns
    /// the roots, or nothing after logging an error.
    std::optional<std::vector<SceneObject*>> Build(const json& list, Transform* parent) {
        if (!list.is_array()) {
            Error("'objects' must be a list");
            return std::nullopt;
        }
        std::vector<const json*> descs;
        for (const json& d : list)
            descs.push_back(&d);
        return Build(descs, parent);
    }
    /// The same for descriptions held elsewhere (a template's root): read in place, not copied.
    std::optional<std::vector<SceneObject*>> Build(const std::vector<const json*>& descs,
                                                   Transform* parent) {
        LoadBracket assets(m_Assets);
        std::vector<SceneObject*> roots;
        bool ok = true;
        for (size_t i = 0; ok && i < descs.size(); ++i) {
            SceneObject* o = CreateTree(*descs[i], parent, "");
            if (!o)
                ok = false;
            else
                roots.push_back(o);
        }
        for (size_t i = 0; ok && i < m_Pending.size(); ++i)
            ok = ReadFields(m_Pending[i]);
        if (!ok) {
            for (auto& r : m_Created)
                if (SceneObject* o = r.Get()) m_World.DestroyImmediate(o);
            return std::nullopt;
        }
        assets.commit = true;
        return roots;
    }

    /// Every object built, in hierarchy order.
    std::vector<SceneObject*> AllObjects() const {
        std::vector<SceneObject*> out;
        for (auto& r : m_Created)
            if (SceneObject* o = r.Get()) out.push_back(o);
        return out;
    }

private:
    /// The assets a build reads join the world only when it succeeds.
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

    /// One file's ids: a scene's, or those of one placed template, which refer to their own
    /// objects only.
    struct Scope {
        std::string file;
        ObjectIds ids;
    };

    struct PendingFields {
        Ref<Component> component;
        const json* fields;
        const Scope* scope;
        // For an error only: the object's path (held in m_Paths) and the component's type.
        const std::string* path;
        const json* type;
    };

    void Error(const std::string& text) {
        LoadError(m_World.GetLog(), "file '" + m_Scope->file + "': " + text);
    }

    SceneObject* CreateTree(const json& desc, Transform* parent, const std::string& parentPath) {
        if (!desc.is_object()) {
            Error("object under '" + parentPath + "' must be a JSON object");
            return nullptr;
        }
        const std::string* unknown;
        const ObjectKeys keys = PickKeys(desc, kObjectKeys, unknown);
        const json* n = keys[kName];
        if (n && !n->is_string()) {
            Error("object under '" + parentPath + "': 'name' must be a string");
            return nullptr;
        }
        static const std::string kDefaultName = "GameObject";
        const std::string& name = n ? n->get_ref<const std::string&>() : kDefaultName;
        const std::string& path = m_Paths.emplace_back(
            parentPath.empty() ? InputExcerpt(name) : parentPath + "/" + InputExcerpt(name));
        if (unknown) {
            Error("object '" + path + "': unknown key '" + InputExcerpt(*unknown) + "'");
            return nullptr;
        }
        if (keys[kTemplate]) return PlaceTemplate(desc, keys, parent, parentPath, path);

        SceneObject* obj = m_World.CreateObject(name, parent);
        m_Created.emplace_back(obj);
        bool active = true;
        if (!ReadNode(desc, *obj, path, active) || !RegisterId(keys[kId], *obj, path))
            return nullptr;

        if (const json* comps = keys[kComponents]) {
            if (!comps->is_array()) {
                Error("object '" + path + "': 'components' must be a list");
                return nullptr;
            }
            obj->ReserveComponents(comps->size());
            for (const json& c : *comps)
                if (!AddComponent(*obj, c, path)) return nullptr;
        }
        // Inactive objects are made inactive before any hook can run.
        if (!active) obj->SetActive(false);
        return AddChildren(keys[kChildren], *obj, path) ? obj : nullptr;
    }

    /// Node values (tag, layer, active, pose) present in `desc`, read through the same visitor as
    /// component fields; `active` gets the object's flag, which the caller applies.
    bool ReadNode(const json& desc, SceneObject& obj, const std::string& path, bool& active) {
        std::string tag = obj.Tag();
        int layer = obj.Layer();
        active = obj.ActiveSelf();
        Transform* t = obj.GetTransform();
        Vec3 pos = t->LocalPosition(), scale = t->LocalScale();
        Quat rot = t->LocalRotation();
        // Only the node's keys are read from the description (its others are not fields).
        JsonFieldReader& reader = Reader(desc, {}, [file = &m_Scope->file, &path] {
            return "file '" + *file + "' object '" + path + "'";
        });
        Field(reader, "tag", tag);
        Field(reader, "layer", layer);
        Field(reader, "active", active);
        Field(reader, "position", pos);
        Field(reader, "rotation", rot);
        Field(reader, "scale", scale);
        if (reader.Error()) {
            LoadError(m_World.GetLog(), *reader.Error());
            return false;
        }
        obj.SetTag(tag);
        obj.SetLayer(layer);
        t->SetLocalPosition(pos);
        t->SetLocalRotation(rot);
        t->SetLocalScale(scale);
        return true;
    }

    bool RegisterId(const json* id, SceneObject& obj, const std::string& path) {
        if (!id) return true;
        if (!id->is_string()) {
            Error("object '" + path + "': 'id' must be a string");
            return false;
        }
        if (!m_Scope->ids.emplace(id->get<std::string>(), &obj).second) {
            Error("object '" + path + "': id '" + InputExcerpt(id->get<std::string>()) +
                  "' is used twice");
            return false;
        }
        return true;
    }

    bool AddChildren(const json* kids, SceneObject& obj, const std::string& path) {
        if (!kids) return true;
        if (!kids->is_array()) {
            Error("object '" + path + "': 'children' must be a list");
            return false;
        }
        for (const json& k : *kids)
            if (!CreateTree(k, obj.GetTransform(), path)) return false;
        return true;
    }

    /// An object placed from a template file: the template's tree, built with ids of its own,
    /// then the instance's overrides on its root: name and node values, the fields of its
    /// components (picked by type, and "index" among several of one type), and extra children.
    SceneObject* PlaceTemplate(const json& desc, const ObjectKeys& keys, Transform* parent,
                               const std::string& parentPath, const std::string& path) {
        const json& file = *keys[kTemplate];
        if (!file.is_string()) {
            Error("object '" + path + "': 'template' must be a content path");
            return nullptr;
        }
        if (!m_Assets) {
            Error("object '" + path + "': templates need the content loader");
            return nullptr;
        }
        if (m_Depth >= kMaxTemplateDepth) {
            Error("object '" + path + "': templates nest deeper than " +
                  std::to_string(kMaxTemplateDepth) + " (a template that places itself?)");
            return nullptr;
        }
        std::string why;
        auto* t = dynamic_cast<Template*>(m_Assets->ReadAsset(file.get<std::string>(), why));
        if (!t) {
            Error("object '" + path + "': template '" + file.get<std::string>() +
                  "': " + (why.empty() ? "not a template" : why));
            return nullptr;
        }
        Scope* outer = m_Scope;
        m_Scope = &m_Scopes.emplace_back();
        m_Scope->file = t->Path();
        ++m_Depth;
        SceneObject* root = CreateTree(*t->Root(), parent, parentPath);
        --m_Depth;
        m_Scope = outer;
        if (!root) return nullptr;

        if (const json* n = keys[kName]) root->SetName(n->get<std::string>());
        bool active = true;
        if (!ReadNode(desc, *root, path, active) || !RegisterId(keys[kId], *root, path))
            return nullptr;
        if (const json* comps = keys[kComponents]) {
            if (!comps->is_array()) {
                Error("object '" + path + "': 'components' must be a list");
                return nullptr;
            }
            for (const json& c : *comps)
                if (!OverrideComponent(*root, c, path)) return nullptr;
        }
        root->SetActive(active);
        return AddChildren(keys[kChildren], *root, path) ? root : nullptr;
    }

    bool OverrideComponent(SceneObject& obj, const json& c, const std::string& path) {
        const std::string* unknown = nullptr;
        std::array<const json*, 4> keys{};
        if (c.is_object()) keys = PickKeys(c, kOverrideKeys, unknown);
        if (!keys[kType] || !keys[kType]->is_string()) {
            Error("object '" + path + "': each component override needs a \"type\"");
            return false;
        }
        const std::string& type = keys[kType]->get_ref<const std::string&>();
        std::string where = "object '" + path + "' component '" + InputExcerpt(type) + "'";
        if (unknown) {
            Error(where + ": unknown key '" + *unknown + "'");
            return false;
        }
        int index = 0;
        if (const json* i = keys[kIndex]) {
            if (!i->is_number_integer() || i->get<int>() < 0) {
                Error(where + ": 'index' must be a whole number from 0");
                return false;
            }
            index = i->get<int>();
        }
        Component* target = nullptr;
        int seen = 0;
        for (auto& comp : obj.Components())
            if (comp->TypeName() == type && seen++ == index) {
                target = comp.get();
                break;
            }
        if (!target) {
            Error(where + ": the template's root has no such component (index " +
                  std::to_string(index) + ")");
            return false;
        }
        if (const json* e = keys[kEnabled]) {
            if (!e->is_boolean()) {
                Error(where + ": 'enabled' must be true or false");
                return false;
            }
            target->SetEnabled(e->get<bool>());
        }
        if (const json* f = keys[kFields]) {
            if (!f->is_object()) {
                Error(where + ": 'fields' must be an object");
                return false;
            }
            // Read after the template's own fields, so the instance's values win.
            m_Pending.push_back({Ref<Component>(target), f, m_Scope, &path, keys[kType]});
        }
        return true;
    }

    bool AddComponent(SceneObject& obj, const json& c, const std::string& path) {
        const std::string* unknown = nullptr;
        std::array<const json*, 3> keys{};
        if (c.is_object()) keys = PickKeys(c, kComponentKeys, unknown);
        if (!keys[kType] || !keys[kType]->is_string()) {
            Error("object '" + path + "': each component needs a \"type\"");
            return false;
        }
        const std::string& type = keys[kType]->get_ref<const std::string&>();
        if (unknown) {
            Error("object '" + path + "' component '" + InputExcerpt(type) + "': unknown key '" +
                  InputExcerpt(*unknown) + "'");
            return false;
        }
        std::unique_ptr<Component> comp = m_World.Types().CreateComponent(type);
        if (!comp) {
            Error("object '" + path + "': unknown component type '" + InputExcerpt(type) + "'");
            return false;
        }
        if (const json* e = keys[kEnabled]) {
            if (!e->is_boolean()) {
                Error("object '" + path + "' component '" + type +
                      "': 'enabled' must be true or false");
                return false;
            }
            comp->SetEnabled(e->get<bool>());
        }
        Component* raw = obj.AttachComponent(std::move(comp), /*runHooks=*/false);
        static const json kEmpty = json::object();
        const json* fields = &kEmpty;
        if (const json* f = keys[kFields]) {
            if (!f->is_object()) {
                Error("object '" + path + "' component '" + type + "': 'fields' must be an object");
                return false;
            }
            fields = f;
        }
        m_Pending.push_back({Ref<Component>(raw), fields, m_Scope, &path, keys[kType]});
        return true;
    }

    bool ReadFields(const PendingFields& p) {
        Component* c = p.component.Get();
        if (!c) return true;
        JsonFieldReader& reader =
            Reader(*p.fields, {&p.scope->ids, m_Assets, m_External}, [at = &p] {
                return "file '" + at->scope->file + "' object '" + *at->path + "' component '" +
                       at->type->get<std::string>() + "'";
            });
        c->Visit(reader);
        reader.CheckUnknownFields();
        if (reader.Error()) {
            LoadError(m_World.GetLog(), *reader.Error());
            return false;
        }
        return true;
    }

    /// The build's one field reader, started on `fields`.
    JsonFieldReader& Reader(const json& fields, RefResolver resolver,
                            std::function<std::string()> where) {
        if (!m_Reader)
            m_Reader.emplace(fields, resolver, std::move(where));
        else
            m_Reader->Restart(fields, resolver, std::move(where));
        return *m_Reader;
    }

    World& m_World;
    SceneLoader* m_Assets;
    bool m_External;
    std::optional<JsonFieldReader> m_Reader;
    std::deque<Scope> m_Scopes;  // stable addresses: pending fields point at their scope
    Scope* m_Scope = nullptr;    // the file being read
    int m_Depth = 0;             // templates being placed, one inside the other
    std::vector<Ref<SceneObject>> m_Created;
    std::vector<PendingFields> m_Pending;
    std::deque<std::string> m_Paths;  // of the objects built, for error texts
};

/// A scene file read ahead, with the template files it places.
struct ParsedScene final : PreparedScene {
    json doc;
    std::map<std::string, std::shared_ptr<const json>> files;
};

/// Collects the "template" paths placed anywhere in `node`.
void CollectTemplates(const json& node, std::vector<std::string>& out, int depth = 0) {
    if (depth > 64) return;
    if (node.is_object()) {
        if (auto t = node.find("template"); t != node.end() && t->is_string())
            out.push_back(t->get<std::string>());
        for (const auto& [key, value] : node.items())
            if (value.is_structured()) CollectTemplates(value, out, depth + 1);
    } else if (node.is_array()) {
        for (const json& v : node)
            CollectTemplates(v, out, depth + 1);
    }
}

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

/// Takes a template's root from its parsed file; false with `error` set when it is unusable.
/// A template file's root object and its name, taken out of `doc`; null with `error` set when the
/// file is no template.
std::shared_ptr<const json> TemplateRoot(json& doc, std::string& name, std::string& error) {
    if (!doc.is_object()) {
        error = "expected a JSON object";
        return nullptr;
    }
    if (!doc.contains("objects")) {
        error = "a template needs an \"objects\" list";
        return nullptr;
    }
    json& list = doc["objects"];
    if (!list.is_array() || list.size() != 1 || !list[0].is_object()) {
        error = "a template's \"objects\" must hold exactly one root object";
        return nullptr;
    }
    auto n = list[0].find("name");
    if (n != list[0].end() && !n->is_string()) {
        error = "the root object's 'name' must be a string";
        return nullptr;
    }
    name = n != list[0].end() ? n->get<std::string>() : "GameObject";
    return std::make_shared<const json>(std::move(list[0]));
}

bool FillTemplate(Template& t, json& doc, std::string& error) {
    std::string name;
    auto root = TemplateRoot(doc, name, error);
    if (!root) return false;
    t.SetRootName(name);
    t.SetName(name);
    t.SetRoot(std::move(root));
    return true;
}

SceneObject* BuildCopy(World& world, const json& root, const std::string& source, Transform* parent,
                       bool allowExternal, std::optional<Pose> pose) {
    ObjectBuilder builder(world, LoaderOf(world), source, allowExternal);
    auto roots = builder.Build(std::vector<const json*>{&root}, parent);
    if (!roots || roots->empty()) return nullptr;
    SceneObject* copy = roots->front();
    copy->SetName(copy->Name() + "(Clone)");
    if (pose) {
        copy->GetTransform()->SetPosition(pose->position);
        copy->GetTransform()->SetRotation(pose->rotation);
    }
    world.Awaken(builder.AllObjects());
    return copy;
}

/// A content file, parsed, with the loader's edit applied.
std::optional<json> ReadEdited(const fs::path& root, const std::string& path,
                               const SceneLoader::ContentEdit& edit, std::string& error) {
    auto doc = ReadContentJson(root, path, error);
    if (doc && edit) edit(path, *doc);
    return doc;
}

}  // namespace

SceneLoader::SceneLoader(World& world, fs::path contentRoot)
    : m_World(world), m_Root(std::move(contentRoot)) {
    world.SetContentLoader(this);
}

SceneLoader::~SceneLoader() {
    if (m_World.GetContentLoader() == this) m_World.SetContentLoader(nullptr);
}

bool SceneLoader::LoadScene(World& world, const std::string& name) {
    std::string error;
    auto ready = PrepareScene(name, error);
    if (!ready) {
        world.GetLog().Error(error);
        return false;
    }
    return BuildScene(world, name, *ready);
}

std::shared_ptr<PreparedScene> SceneLoader::PrepareScene(const std::string& name,
                                                         std::string& error) {
    std::string rel = "scenes/" + name + ".json";
    auto doc = ReadEdited(m_Root, rel, m_Edit, error);
    if (!doc) {
        error = EscapeControlCharacters("SceneLoader: file '" + rel + "': " + error);
        return nullptr;
    }
    if (!doc->is_object() || !doc->contains("objects")) {
        error = EscapeControlCharacters("SceneLoader: file '" + rel +
                                        "': expected {\"objects\": [...]}");
        return nullptr;
    }
    auto ready = std::make_shared<ParsedScene>();
    ready->doc = std::move(*doc);
    // Templates are read ahead too; a file that cannot be read is left for the build to report.
    std::vector<std::string> todo;
    CollectTemplates(ready->doc, todo);
    while (!todo.empty() && ready->files.size() < 256) {
        std::string path = std::move(todo.back());
        todo.pop_back();
        if (ready->files.contains(path)) continue;
        std::string why;
        auto file = ReadEdited(m_Root, path, m_Edit, why);
        if (!file) continue;
        CollectTemplates(*file, todo);
        ready->files.emplace(path, std::make_shared<const json>(std::move(*file)));
    }
    return ready;
}

bool SceneLoader::BuildScene(World& world, const std::string& name, const PreparedScene& prepared) {
    const auto* ready = dynamic_cast<const ParsedScene*>(&prepared);
    if (!ready) return false;
    std::string rel = "scenes/" + name + ".json";
    m_ReadAhead = &ready->files;
    ObjectBuilder builder(world, this, rel, false);
    bool built = builder.Build(ready->doc["objects"], nullptr).has_value();
    m_ReadAhead = nullptr;
    if (!built) return false;
    world.Awaken(builder.AllObjects());
    return true;
}

Asset* SceneLoader::LoadAsset(const std::string& path) {
    std::string error;
    Asset* a = ReadAsset(path, error);
    if (!a) LoadError(m_World.GetLog(), error);
    return a;
}

Asset* SceneLoader::ReadAsset(const std::string& path, std::string& error) {
    if (Asset* a = m_World.FindAssetByPath(path)) return a;
    // Also finds an asset still being read, so assets may refer to each other (or themselves).
    for (auto& a : m_Staged)
        if (a->Path() == path) return a.get();
    BeginLoad();
    Asset* a = ParseAsset(path, error);
    EndLoad(a != nullptr);
    return a;
}

void SceneLoader::BeginLoad() {
    m_Brackets.push_back(m_Staged.size());
}

void SceneLoader::EndLoad(bool commit) {
    if (m_Brackets.empty()) return;
    size_t mark = m_Brackets.back();
    m_Brackets.pop_back();
    if (!commit) m_Staged.resize(mark);
    if (!m_Brackets.empty()) return;
    std::vector<std::unique_ptr<Asset>> staged;
    staged.swap(m_Staged);
    for (auto& a : staged)
        m_World.AddAsset(std::move(a));
}

Asset* SceneLoader::ReadTemplate(const std::string& path, std::string& error) {
    if (Asset* a = m_World.FindAssetByPath(path)) return a;
    for (auto& a : m_Staged)
        if (a->Path() == path) return a.get();
    // The path is confined to the content folder now; the file is read on first use, as it is
    // then.
    if (!IsFileInFolder(m_Root, path, FileKind::Content, error)) {
        error = "file '" + path + "': " + error;
        return nullptr;
    }
    auto t = std::make_unique<Template>();
    t->SetPath(path);
    t->SetName(fs::path(path).stem().string());
    // The file's text is read and parsed on a worker thread when the template is asked to read
    // ahead, else on first use; the template takes the result on the thread that uses it.
    struct Parsed {
        std::shared_ptr<const json> root;
        std::string name, why;
    };
    auto parse = [root = m_Root, path, edit = m_Edit] {
        Parsed p;
        if (auto doc = ReadEdited(root, path, edit, p.why))
            p.root = TemplateRoot(*doc, p.name, p.why);
        return p;
    };
    auto ahead = std::make_shared<std::future<Parsed>>();
    t->ReadOnFirstUse(
        [parse, ahead, path](Template& self) {
            Parsed p = ahead->valid() ? ahead->get() : parse();
            if (p.root) {
                self.SetRootName(p.name);
                self.SetName(p.name);
                self.SetRoot(std::move(p.root));
                return;
            }
            if (World* w = World::Current())
                LoadError(w->GetLog(), "file '" + path + "': " + p.why);
        },
        [parse, ahead] { *ahead = std::async(std::launch::async, parse); });
    Asset* a = t.get();
    BeginLoad();
    m_Staged.push_back(std::move(t));
    EndLoad(true);
    return a;
}

Asset* SceneLoader::ParseAsset(const std::string& path, std::string& error) {
    auto fail = [&](const std::string& why) -> Asset* {
        error = "file '" + path + "': " + why;
        return nullptr;
    };
    std::optional<json> doc;
    if (m_ReadAhead)
        if (auto it = m_ReadAhead->find(path); it != m_ReadAhead->end()) doc = *it->second;
    if (!doc) doc = ReadEdited(m_Root, path, m_Edit, error);
    if (!doc) return fail(error);
    if (!doc->is_object()) return fail("expected a JSON object");
    if (doc->contains("objects")) {
        auto t = std::make_unique<Template>();
        t->SetPath(path);
        if (!FillTemplate(*t, *doc, error)) return fail(error);
        m_Staged.push_back(std::move(t));
        return m_Staged.back().get();
    }
    if (!doc->contains("type") || !(*doc)["type"].is_string())
        return fail("an asset needs a \"type\"");
    std::string type = (*doc)["type"].get<std::string>();
    std::unique_ptr<Asset> owned = m_World.Types().CreateAsset(type);
    if (!owned) return fail("unknown asset type '" + type + "'");
    static const json kEmpty = json::object();
    const json& fields = doc->contains("fields") ? (*doc)["fields"] : kEmpty;
    if (!fields.is_object()) return fail("'fields' must be an object");
    // Staged before its fields are read, so a reference back to it finds it.
    owned->SetPath(path);
    owned->SetName(fs::path(path).stem().string());
    Asset* asset = owned.get();
    m_Staged.push_back(std::move(owned));
    JsonFieldReader reader(fields, {nullptr, this, false},
                           "file '" + path + "' asset '" + type + "'");
    asset->Visit(reader);
    reader.CheckUnknownFields();
    if (reader.Error()) {
        error = *reader.Error();
        return nullptr;
    }
    asset->OnLoaded();
    return asset;
}

std::vector<Asset*> SceneLoader::LoadResourcesOfType(World& world, std::string_view typeName) {
    if (!m_ResourceTypes) {
        // Index the resource tree once: path -> declared type.
        m_ResourceTypes.emplace();
        std::error_code ec;
        fs::path dir = m_Root / "resources";
        fs::recursive_directory_iterator it, end;
        if (fs::is_directory(dir, ec))
            it = fs::recursive_directory_iterator(dir, ec);
        else
            ec.clear();
        // Increments with an error code: an unreadable folder or a link loop ends the walk
        // with a line instead of an exception.
        for (; !ec && it != end; it.increment(ec)) {
            std::error_code fileEc;
            if (!it->is_regular_file(fileEc) || it->path().extension() != ".json") continue;
            std::string err;
            std::string rel = it->path().lexically_relative(m_Root).generic_string();
            auto doc = ReadEdited(m_Root, rel, m_Edit, err);
            if (!doc) {
                LoadError(world.GetLog(), "file '" + rel + "': " + err);
                continue;
            }
            if (doc->is_object() && doc->contains("type") && (*doc)["type"].is_string())
                (*m_ResourceTypes)[rel] = (*doc)["type"].get<std::string>();
        }
        if (ec)
            LoadError(world.GetLog(), "folder 'resources': cannot be read (" + ec.message() + ")");
    }
    std::vector<Asset*> out;
    for (auto& [path, type] : *m_ResourceTypes)
        if (type == typeName)
            if (Asset* a = LoadAsset(path)) out.push_back(a);
    return out;
}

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
    World* w = World::Current();
    if (!w || !t.Root()) return nullptr;
    return BuildCopy(*w, *t.Root(), t.Path(), parent, false, std::nullopt);
}

SceneObject* Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent) {
    World* w = World::Current();
    if (!w || !t.Root()) return nullptr;
    return BuildCopy(*w, *t.Root(), t.Path(), parent, false, Pose{position, rotation});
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
