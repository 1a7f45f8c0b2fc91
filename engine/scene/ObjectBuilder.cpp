// The object builder: its rules are at the top of ObjectBuilder.h.
#include "engine/scene/ObjectBuilder.h"

#include <array>
#include <deque>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/core/World.h"
#include "engine/scene/ContentFile.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/SceneLoader.h"

namespace engine {

using nlohmann::json;

// Names and values copied from a file end up in these texts, so control characters are escaped
// here, once, and callers can pass the raw text.
void LoadError(Log& log, const std::string& text) {
    log.Error(EscapeControlCharacters("SceneLoader: " + text));
}

// Starts from the object's present values, so a key missing from the description leaves that value
// as it was. For a placed template this means the template's own values stay unless the instance
// overrides them.
NodeValues::NodeValues(SceneObject& obj)
    : tag(obj.Tag()),
      layer(obj.Layer()),
      active(obj.ActiveSelf()),
      position(obj.GetTransform()->LocalPosition()),
      rotation(obj.GetTransform()->LocalRotation()),
      scale(obj.GetTransform()->LocalScale()) {}

// The names must also stand in kObjectKeys: CreateTree refuses an object with a key missing from
// that list before these fields are read. A new node value needs both, and a line in ApplyTo.
void NodeValues::Visit(FieldVisitor& v) {
    Field(v, "tag", tag);
    Field(v, "layer", layer);
    Field(v, "active", active);
    Field(v, "position", position);
    Field(v, "rotation", rotation);
    Field(v, "scale", scale);
}

// Leaves out `active`, which ReadNode hands to its caller: the flag has to wait until components
// are attached or overridden.
void NodeValues::ApplyTo(SceneObject& obj) const {
    obj.SetTag(tag);
    obj.SetLayer(layer);
    Transform* t = obj.GetTransform();
    t->SetLocalPosition(position);
    t->SetLocalRotation(rotation);
    t->SetLocalScale(scale);
}

namespace {

/// The values of `keys` in `desc` (null where absent), found in one pass over its keys; the
/// first of its keys that is not among them goes to `unknown`.
template <size_t N>
std::array<const json*, N> PickKeys(const json& desc, const std::array<std::string_view, N>& keys,
                                    const std::string*& unknown) {
    // `desc` must be an object, since only object iterators have keys. The default json type keeps
    // keys sorted, so "first" means alphabetical: with "name", "foo" and "bar", found[kName] is
    // set and `unknown` points at "bar". The pointers lead into `desc` and are good only while it
    // lives.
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

// Positions in kObjectKeys: PickKeys returns values by position, so the two lists must keep the
// same order.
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
// Indexes both key lists below. They agree on the first three positions; kIndex is past the end of
// an array picked with kComponentKeys and may be used only with kOverrideKeys.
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
        // The first scope exists from construction on, because Error takes the file name from the
        // current scope, even before Build is called.
        m_Scope = &m_Scopes.emplace_back();
        m_Scope->file = std::move(file);
    }

    /// Reports that a file's objects are no list.
    void NotAList() { Error("'objects' must be a list"); }
    /// Builds every object described under `parent`; the descriptions are read in place. Returns
    /// the roots, or nothing after logging an error.
    std::optional<std::vector<SceneObject*>> Build(const std::vector<const json*>& descs,
                                                   Transform* parent) {
        // Commit is set only at the end, after both passes have succeeded, so the bracket can tell
        // a finished load from one given up on any earlier return.
        SceneLoader::LoadBracket assets(m_Assets);
        std::vector<SceneObject*> roots;
        bool ok = true;
        for (size_t i = 0; ok && i < descs.size(); ++i) {
            SceneObject* o = CreateTree(*descs[i], parent, "");
            if (!o)
                ok = false;
            else
                roots.push_back(o);
        }
        // Runs only once the whole tree stands and its ids are registered, so a field can refer to
        // an object described later in the file. The order of the queue matters: later entries
        // overwrite earlier ones.
        for (size_t i = 0; ok && i < m_Pending.size(); ++i)
            ok = ReadFields(m_Pending[i]);
        if (!ok) {
            // One failure undoes the whole build, including roots already finished. Each reference
            // is asked again just before use, since destroying one object may already have taken
            // others in the list with it.
            for (auto& r : m_Created)
                if (SceneObject* o = r.Get()) m_World.DestroyImmediate(o);
            return std::nullopt;
        }
        assets.commit = true;
        return roots;
    }

    /// Every object built, in hierarchy order.
    std::vector<SceneObject*> AllObjects() const {
        // Parents come before their children because CreateTree records an object before it
        // descends. Objects that no longer exist are skipped.
        std::vector<SceneObject*> out;
        for (auto& r : m_Created)
            if (SceneObject* o = r.Get()) out.push_back(o);
        return out;
    }

private:
    /// One file's ids: a scene's, or those of one placed template, which refer to their own
    /// objects only.
    struct Scope {
        std::string file;
        ObjectIds ids;
    };

    // Work left for the second pass. It holds pointers to the JSON rather than copies, so the
    // descriptions, including those inside template assets, must stay in memory until Build
    // returns.
    struct PendingFields {
        Ref<Component> component;
        const json* fields;
        // The scope current when the entry was queued: references in the fields are looked up
        // among its ids, whatever scope is current later.
        const Scope* scope;
        // For an error only: the object's path (held in m_Paths) and the component's type.
        const std::string* path;
        const json* type;
    };

    // Names the file being read at this moment, so a mistake inside a template is reported against
    // the template's file. The function that finds a problem logs it; its callers just pass the
    // failure up, which gives one message per failed build.
    void Error(const std::string& text) {
        LoadError(m_World.GetLog(), "file '" + m_Scope->file + "': " + text);
    }

    // Creates one object and, through AddChildren, its subtree; component fields are only queued.
    // A null return may leave half-built objects behind, which Build destroys.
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
        // A static string lets `name` be a reference in both cases, without copying.
        static const std::string kDefaultName = "GameObject";
        const std::string& name = n ? n->get_ref<const std::string&>() : kDefaultName;
        // Child "Lamp" under "Root" gets the path "Root/Lamp". It is stored in m_Paths because
        // queued fields keep its address for error texts after this call has returned.
        const std::string& path = m_Paths.emplace_back(
            parentPath.empty() ? InputExcerpt(name) : parentPath + "/" + InputExcerpt(name));
        if (unknown) {
            Error("object '" + path + "': unknown key '" + InputExcerpt(*unknown) + "'");
            return nullptr;
        }
        // Branches off before an object is created: the template's root becomes the object, so
        // creating one here would leave an extra.
        if (keys[kTemplate]) return PlaceTemplate(desc, keys, parent, parentPath, path);

        SceneObject* obj = m_World.CreateObject(name, parent);
        // Recorded before anything can fail, so that Build can find and destroy the object on an
        // error.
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
        // No CheckUnknownFields here: the description also holds keys such as "name" and
        // "components", which this visitor never asks for. Keys that are truly unknown were
        // refused by CreateTree.
        NodeValues node(obj);
        // Only the node's keys are read from the description (its others are not fields).
        JsonFieldReader& reader = Reader(desc, {}, [file = &m_Scope->file, &path] {
            return "file '" + *file + "' object '" + path + "'";
        });
        node.Visit(reader);
        if (reader.Error()) {
            LoadError(m_World.GetLog(), *reader.Error());
            return false;
        }
        node.ApplyTo(obj);
        active = node.active;
        return true;
    }

    // Ids are optional and need to be unique only within one scope. Each placement of a template
    // opens a new scope, so placing the same template twice does not clash.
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
        // The count is of templates open around this one: with 0 to 15 open the placement goes
        // ahead, with 16 it is refused. This ends the recursion when a template places itself,
        // directly or through others.
        if (m_Depth >= kMaxTemplateDepth) {
            Error("object '" + path + "': templates nest deeper than " +
                  std::to_string(kMaxTemplateDepth) + " (a template that places itself?)");
            return nullptr;
        }
        std::string why;
        // The cast gives null both for a failed read and for an asset of another kind. An empty
        // `why` marks the second case.
        auto* t = dynamic_cast<Template*>(m_Assets->ReadAsset(file.get<std::string>(), why));
        if (!t) {
            Error("object '" + path + "': template '" + file.get<std::string>() +
                  "': " + (why.empty() ? "not a template" : why));
            return nullptr;
        }
        // The template is built in a scope of its own, then the outer one is restored before the
        // result is checked. What follows therefore belongs to the placing file: the instance's
        // id, the references in its overrides and its extra children.
        Scope* outer = m_Scope;
        m_Scope = &m_Scopes.emplace_back();
        m_Scope->file = t->Path();
        ++m_Depth;
        SceneObject* root = CreateTree(*t->Root(), parent, parentPath);
        --m_Depth;
        m_Scope = outer;
        if (!root) return nullptr;

        // Without a "name" the template root's name stays.
        if (const json* n = keys[kName]) root->SetName(n->get<std::string>());
        bool active = true;
        // The root may hold two ids: its own in the template's scope, and the instance's here, by
        // which the placing file refers to it.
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
        // Set in both directions, unlike in CreateTree: an instance with "active" true can switch
        // on a root that its template left inactive. Without the key, the template's state is
        // kept.
        root->SetActive(active);
        return AddChildren(keys[kChildren], *root, path) ? root : nullptr;
    }

    bool OverrideComponent(SceneObject& obj, const json& c, const std::string& path) {
        const std::string* unknown = nullptr;
        std::array<const json*, 4> keys{};
        // An entry that is no object leaves the keys null and so gets the same error as one
        // without a type.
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
        // `seen` advances only on a matching type. With Light, Sound, Light and index 1, the first
        // Light compares 0, Sound is not counted, and the second Light compares 1 and is picked.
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
        // Hooks are held back because the fields are not read yet. From here the object owns the
        // component, so a later failure needs no cleanup here.
        Component* raw = obj.AttachComponent(std::move(comp), /*runHooks=*/false);
        // Static because the queue keeps its address. A component without "fields" is queued too,
        // so its Visit still runs, over an empty object.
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
        // A component that is gone by now has nothing to fill, which is no error.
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
        // Starting the reader again replaces its error and its `where`, so a caller must check
        // Error() before the next call. The `where` callbacks hold pointers to paths, scopes and
        // queue entries, which have to stay in place meanwhile.
        if (!m_Reader)
            m_Reader.emplace(fields, resolver, std::move(where));
        else
            m_Reader->Restart(fields, resolver, std::move(where));
        return *m_Reader;
    }

    World& m_World;
    SceneLoader* m_Assets;
    bool m_External;
    // Empty until the first object is read, since a reader cannot be made without fields.
    std::optional<JsonFieldReader> m_Reader;
    std::deque<Scope> m_Scopes;  // stable addresses: pending fields point at their scope
    Scope* m_Scope = nullptr;    // the file being read
    int m_Depth = 0;             // templates being placed, one inside the other
    // References rather than plain pointers, so that objects destroyed since can be noticed.
    std::vector<Ref<SceneObject>> m_Created;
    std::vector<PendingFields> m_Pending;
    std::deque<std::string> m_Paths;  // of the objects built, for error texts
};

}  // namespace

// An empty `descs` succeeds with no roots; nothing is returned only after an error was logged. The
// descriptions need to outlive just this call, as the builder and its queue end with it.
std::optional<BuiltObjects> BuildObjects(World& world, SceneLoader* assets, std::string file,
                                         bool allowExternal, const std::vector<const json*>& descs,
                                         Transform* parent) {
    ObjectBuilder builder(world, assets, std::move(file), allowExternal);
    auto roots = builder.Build(descs, parent);
    if (!roots) return std::nullopt;
    return BuiltObjects{std::move(*roots), builder.AllObjects()};
}

std::optional<BuiltObjects> BuildObjectList(World& world, SceneLoader* assets, std::string file,
                                            const json& list, Transform* parent) {
    // Made before the list is checked, so that the error can name the file. External references
    // are not allowed here.
    ObjectBuilder builder(world, assets, std::move(file), false);
    if (!list.is_array()) {
        builder.NotAList();
        return std::nullopt;
    }
    std::vector<const json*> descs;
    for (const json& d : list)
        descs.push_back(&d);
    auto roots = builder.Build(descs, parent);
    if (!roots) return std::nullopt;
    return BuiltObjects{std::move(*roots), builder.AllObjects()};
}

}  // namespace engine
