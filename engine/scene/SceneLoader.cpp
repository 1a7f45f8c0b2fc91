// SceneLoader: content files read into the world (scenes, templates, settings assets).
//
// - A scene's file and the template files it places are read and parsed before anything is
//   built (on a worker thread for a background load); the build then reads no file it placed.
// - An asset is read once, on first use, and lives for the rest of the run; a template only when
//   first copied (or ahead of that on a worker, when asked). Assets read inside a load join the
//   world only when the whole load succeeds.
// - Every failure is one error line naming the file (and the object and field where there is
//   one); a failed load leaves nothing of itself behind.
#include "engine/scene/SceneLoader.h"

#include <future>
#include <nlohmann/json.hpp>

#include "engine/scene/ContentFile.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/ObjectBuilder.h"
#include "engine/scene/PreparedTemplate.h"

namespace engine {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

/// A scene file read ahead, with the template files it places.
struct ParsedScene final : PreparedScene {
    // The builder reads this in place, so the prepared scene has to outlive the build.
    json doc;
    // Keyed by the path just as a "template" key spells it, which is the text ParseAsset looks up.
    std::map<std::string, std::shared_ptr<const json>> files;
};

/// Collects the "template" paths placed anywhere in `node`.
void CollectTemplates(const json& node, std::vector<std::string>& out, int depth = 0) {
    // Each level of children costs two steps, the list and the object: a scene's root object is at
    // depth 2, its child at 4. Paths below the limit are merely not read ahead; the build reads
    // those files itself.
    if (depth > 64) return;
    if (node.is_object()) {
        // Takes any string under "template", even one inside a component's fields. A path that
        // cannot be read does no harm, as the caller passes over it.
        if (auto t = node.find("template"); t != node.end() && t->is_string())
            out.push_back(t->get<std::string>());
        for (const auto& [key, value] : node.items())
            if (value.is_structured()) CollectTemplates(value, out, depth + 1);
    } else if (node.is_array()) {
        for (const json& v : node)
            CollectTemplates(v, out, depth + 1);
    }
}

/// file is no template.
std::shared_ptr<const json> TemplateRoot(json& doc, std::string& name, std::string& error) {
    if (!doc.is_object()) {
        error = "expected a JSON object";
        return nullptr;
    }
    // Tested first because operator[] on a non-const object would insert the missing key.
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
    // Copied before the next line moves the root out; after that `doc` is spent and must not be
    // read as a template again.
    name = n != list[0].end() ? n->get<std::string>() : "GameObject";
    return std::make_shared<const json>(std::move(list[0]));
}

bool FillTemplate(Template& t, json& doc, std::string& error) {
    std::string name;
    auto root = TemplateRoot(doc, name, error);
    if (!root) return false;
    t.SetRootName(name);
    t.SetName(name);
    t.SetRoot(root);
    t.SetPrepared(PreparedTemplate::Prepare(std::move(root)));
    return true;
}

/// A content file, parsed, with the loader's edit applied.
std::optional<json> ReadEdited(const fs::path& root, const std::string& path,
                               const SceneLoader::ContentEdit& edit, std::string& error) {
    auto doc = ReadContentJson(root, path, error);
    if (doc && edit) edit(path, *doc);
    return doc;
}

}  // namespace

bool ReadTemplateFrom(Template& t, nlohmann::json doc, std::string& error) {
    return FillTemplate(t, doc, error);
}

SceneLoader::SceneLoader(World& world, fs::path contentRoot)
    : m_World(world), m_Root(std::move(contentRoot)) {
    // LoaderOf finds the loader through this registration when objects are copied.
    world.SetContentLoader(this);
}

SceneLoader::~SceneLoader() {
    // Another loader may have been registered since; that one must stay in place.
    if (m_World.GetContentLoader() == this) m_World.SetContentLoader(nullptr);
}

bool SceneLoader::LoadScene(World& world, const std::string& name) {
    std::string error;
    auto ready = PrepareScene(name, error);
    if (!ready) {
        // PrepareScene has already added the prefix and escaped the text, so this goes to the log
        // as it is.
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
    auto built = BuildObjectList(world, this, rel, ready->doc["objects"], nullptr);
    m_ReadAhead = nullptr;
    if (!built) return false;
    world.Awaken(built->all);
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
    // The asset gets a bracket of its own: if parsing fails after it was staged, EndLoad removes
    // it along with anything it staged. Inside a running build the outer bracket still decides
    // whether a success is kept.
    BeginLoad();
    Asset* a = ParseAsset(path, error);
    EndLoad(a != nullptr);
    return a;
}

void SceneLoader::BeginLoad() {
    // The mark is the staging list's length, so everything staged later belongs to this bracket or
    // one inside it.
    m_Brackets.push_back(m_Staged.size());
}

void SceneLoader::EndLoad(bool commit) {
    if (m_Brackets.empty()) return;
    size_t mark = m_Brackets.back();
    m_Brackets.pop_back();
    // If A is staged when a load begins, the mark is 1; should that load stage B and C and then
    // fail, resize(1) leaves A alone. Assets of inner loads that had succeeded go too.
    if (!commit) m_Staged.resize(mark);
    // An inner bracket hands nothing over, since an outer one may still fail.
    if (!m_Brackets.empty()) return;
    std::vector<std::unique_ptr<Asset>> staged;
    // m_Staged is already empty when the first asset is handed to the world.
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
        std::shared_ptr<const PreparedTemplate> prepared;
        std::string name, why;
    };
    auto parse = [root = m_Root, path, edit = m_Edit] {
        Parsed p;
        if (auto doc = ReadEdited(root, path, edit, p.why))
            p.root = TemplateRoot(*doc, p.name, p.why);
        p.prepared = PreparedTemplate::Prepare(p.root);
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
                self.SetPrepared(std::move(p.prepared));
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
    std::unique_ptr<Asset> owned = NewAsset(path, *doc, error);
    if (!owned) return nullptr;
    // Staged before its fields are read, so a reference back to it finds it.
    Asset* asset = owned.get();
    m_Staged.push_back(std::move(owned));
    if (!ReadAssetFields(*asset, *doc, error)) return nullptr;
    asset->OnLoaded();
    return asset;
}

std::unique_ptr<Asset> SceneLoader::NewAsset(const std::string& path, const json& doc,
                                             std::string& error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Asset> {
        error = "file '" + path + "': " + why;
        return nullptr;
    };
    if (!doc.is_object()) return fail("expected a JSON object");
    if (!doc.contains("type") || !doc["type"].is_string()) return fail("an asset needs a \"type\"");
    const std::string type = doc["type"].get<std::string>();
    std::unique_ptr<Asset> owned = m_World.Types().CreateAsset(type);
    if (!owned) return fail("unknown asset type '" + type + "'");
    if (doc.contains("fields") && !doc["fields"].is_object())
        return fail("'fields' must be an object");
    owned->SetPath(path);
    owned->SetName(fs::path(path).stem().string());
    return owned;
}

bool SceneLoader::ReadAssetFields(Asset& asset, const json& doc, std::string& error) {
    static const json kEmpty = json::object();
    const json& fields = doc.contains("fields") ? doc["fields"] : kEmpty;
    JsonFieldReader reader(
        fields, {nullptr, this, false},
        "file '" + asset.Path() + "' asset '" + std::string(asset.TypeName()) + "'");
    asset.Visit(reader);
    reader.CheckUnknownFields();
    if (!reader.Error()) return true;
    error = *reader.Error();
    return false;
}

std::unique_ptr<Asset> SceneLoader::ReadDetachedAsset(const std::string& path, const json& doc,
                                                      std::string& error) {
    std::unique_ptr<Asset> asset = NewAsset(path, doc, error);
    BeginLoad();
    const bool read = asset && ReadAssetFields(*asset, doc, error);
    EndLoad(read);
    if (!read) return nullptr;
    asset->OnLoaded();
    return asset;
}

bool SceneLoader::AssignAsset(Asset& live, Asset& fresh, std::string& error) {
    if (live.TypeName() != fresh.TypeName()) {
        error = "file '" + live.Path() + "': the asset is a " + std::string(fresh.TypeName()) +
                " now, not a " + std::string(live.TypeName());
        return false;
    }
    // Every field written out, references by their content paths, and read back in: nothing of
    // the old values stays, not even of a field the new file leaves out.
    JsonFieldWriter writer([](SceneObject*) { return std::optional<std::string>(); }, false);
    fresh.Visit(writer);
    const json doc = {{"fields", writer.Take()}};
    return ReadAssetFields(live, doc, error);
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

}  // namespace engine
