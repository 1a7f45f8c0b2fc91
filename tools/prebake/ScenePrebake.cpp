/*
 * Rewrites a scene file so that what its pool and exploding-object components would set up is
 * already stored in the JSON. The document is parsed once, and the outermost matching objects are
 * gathered as pointers into it. Each is built in an edit-mode world, run through its prebake
 * steps, dumped, and tidied back into the file's style in place. Failures and engine error lines
 * gather in one list, and the file is written only if that list stays empty, so a scene is
 * replaced completely or not at all.
 */
#include "tools/prebake/ScenePrebake.h"

#include "engine/io/FileOpener.h"
#include "engine/platform/FileReplace.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "_ZantrelSDK_Slim/effects/ExplodingObjectBase.h"
#include "_ZantrelSDK_Slim/effects/PoolManagerBase.h"
#include "app/GameHost.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/SceneLoader.h"
#include "tools/prebake/SceneJsonStyle.h"

namespace prebake {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

const std::set<std::string> kPrebakedTypes = {"ZantrelSDKSlim.PoolManager",
                                              "ZantrelSDKSlim.ExplodingObjectBase"};

// Looks at the object's own components only; Collect does the descent. Malformed entries are
// passed over, not reported.
bool NeedsPrebake(const ordered_json& object) {
    auto comps = object.find("components");
    if (comps == object.end() || !comps->is_array()) return false;
    for (const auto& c : *comps)
        if (c.is_object() && c.contains("type") && c["type"].is_string() &&
            kPrebakedTypes.contains(c["type"].get<std::string>()))
            return true;
    return false;
}

/// The objects to prebake, outermost only, in file order.
void Collect(ordered_json& objects, std::vector<ordered_json*>& out) {
    if (!objects.is_array()) return;
    for (auto& o : objects) {
        if (!o.is_object()) continue;
        if (NeedsPrebake(o)) {
            // No descent into a match: PrebakeObject handles its whole subtree and then overwrites
            // it, which would leave a pointer to a nested match dangling.
            out.push_back(&o);
            continue;
        }
        if (auto kids = o.find("children"); kids != o.end()) Collect(*kids, out);
    }
}

template <class F>
void ForEachNode(ordered_json& j, F&& fn) {
    // Parent first: fn may replace the node or erase keys, because iteration over its children
    // starts only afterwards.
    fn(j);
    if (j.is_structured())
        for (auto& e : j)
            ForEachNode(e, fn);
}

/// The engine keeps single-precision values; the dump widens them to doubles (0.15 reads back as
/// 0.15000000596046448). This is the shortest decimal that reads back as the same float.
double ShortestFloat(double value) {
    const float f = static_cast<float>(value);
    char text[32];
    // For 0.15, one digit gives 0.2, which is another float; two digits give 0.15, which matches.
    // Nine digits are enough for any finite float, so only NaN falls through to the end.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof(text), "%.*g", digits, static_cast<double>(f));
        if (std::strtof(text, nullptr) == f) return std::strtod(text, nullptr);
    }
    return value;
}

bool IsReference(const ordered_json& j, const char* kind) {
    return j.is_object() && j.contains(kind);
}

/// Values the loader gives an absent key; the dump writes them all, the files leave them out.
bool IsDefault(const std::string& key, const ordered_json& value) {
    // Compared exactly, though an integer 0 equals 0.0. A rotation off identity by the smallest
    // step is kept.
    static const std::map<std::string, ordered_json> kDefaults = {
        {"tag", "Untagged"},
        {"layer", 0},
        {"active", true},
        {"enabled", true},
        {"position", {0.0, 0.0, 0.0}},
        {"rotation", {0.0, 0.0, 0.0, 1.0}},
        {"scale", {1.0, 1.0, 1.0}},
        {"components", ordered_json::array()},
        {"children", ordered_json::array()}};
    auto it = kDefaults.find(key);
    return it != kDefaults.end() && it->second == value;
}

/// The scene format's key order, without default values, for objects and components written
/// by the engine's dump.
ordered_json InFileOrder(const ordered_json& j) {
    static const std::vector<std::string> kObject = {"id",         "name",     "tag",      "layer",
                                                     "active",     "position", "rotation", "scale",
                                                     "components", "children"};
    static const std::vector<std::string> kComponent = {"type", "enabled", "fields"};
    if (!j.is_object()) return j;
    // A "type" key marks a component; anything else is taken for an object. Keys in neither list
    // are dropped, so a new key in the scene format has to be added here to survive a prebake.
    const auto& order = j.contains("type") ? kComponent : kObject;
    ordered_json out = ordered_json::object();
    for (const auto& key : order)
        if (auto it = j.find(key); it != j.end() && !IsDefault(key, *it)) out[key] = *it;
    for (auto& [key, value] : out.items()) {
        // Only these two lists hold nodes in the scene format; the contents of "fields" are copied
        // untouched, default-looking values included.
        if (key == "components" || key == "children")
            for (auto& e : value)
                e = InFileOrder(e);
    }
    return out;
}

class ErrorSink final : public engine::LogSink {
public:
    explicit ErrorSink(std::vector<std::string>& errors) : m_Errors(errors) {}
    void Write(engine::LogLevel level, std::string_view text) override {
        if (level == engine::LogLevel::Error) m_Errors.emplace_back(text);
    }

private:
    std::vector<std::string>& m_Errors;
};

/// Builds one object in the edit-mode world, prebakes it and returns its new description.
bool PrebakeObject(engine::World& world, const std::string& scenePath, ordered_json& desc,
                   std::vector<std::string>& errors) {
    const std::string name = desc.value("name", std::string("GameObject"));
    const bool active = desc.value("active", true);
    const std::string rootId = desc.contains("id") && desc["id"].is_string()
                                   ? desc["id"].get<std::string>()
                                   : std::string();

    // Built inactive, so no creation hook runs: only the prebake steps below change it.
    nlohmann::json root = nlohmann::json::parse(desc.dump());
    root["active"] = false;
    engine::Template source;
    source.SetRoot(std::make_shared<const nlohmann::json>(std::move(root)));
    source.SetRootName(name);
    source.SetPath(scenePath);
    engine::SceneObject* object = engine::Instantiate(source);
    if (!object) {
        errors.push_back("object '" + name + "' cannot be built on its own");
        return false;
    }
    // Pools go first, and the search below is made anew, so exploding objects that Prebake may add
    // to the subtree get their refs as well.
    for (auto* pool : object->GetComponentsInChildren<ZantrelSDKSlim::PoolManagerBase>(true))
        pool->Prebake();
    for (auto* exploding :
         object->GetComponentsInChildren<ZantrelSDKSlim::ExplodingObjectBase>(true))
        exploding->SetRefs();
    ordered_json tree = ordered_json::parse(engine::DumpObject(*object));
    world.DestroyImmediate(object);

    bool self = true;
    std::set<std::string> referenced;
    // A first pass over the whole tree, because an object can be visited before the reference that
    // names it, and the pass below must already know which ids are needed.
    ForEachNode(tree, [&](ordered_json& j) {
        if (IsReference(j, "external")) self = false;
        if (IsReference(j, "ref") && j["ref"].is_string())
            referenced.insert(j["ref"].get<std::string>());
    });
    if (!self) {
        errors.push_back("object '" + name + "' refers to objects outside itself");
        return false;
    }
    const std::string base = rootId.empty() ? name : rootId;
    // The dump's "0" is the root. With base "pool", "0" becomes "pool" and "7" becomes "pool.7",
    // which sets these ids apart from those of objects prebaked under another base.
    auto newId = [&](const std::string& id) { return id == "0" ? base : base + "." + id; };
    ForEachNode(tree, [&](ordered_json& j) {
        if (j.is_number_float()) j = ShortestFloat(j.get<double>());
        if (IsReference(j, "ref") && j["ref"].is_string()) j["ref"] = newId(j["ref"]);
        if (j.is_object() && j.contains("components") && j.contains("id")) {
            std::string id = j["id"].get<std::string>();
            // Looked up by the dump's id, before renaming. Ids nobody refers to are dropped,
            // except the root's if the file gave it one, as other objects in the scene may use it.
            bool keep = referenced.contains(id) || (id == "0" && !rootId.empty());
            if (keep)
                j["id"] = newId(id);
            else
                j.erase("id");
        }
    });
    tree["name"] = name;
    // Puts back the state overridden for the build; a value of true is then left out as a default.
    tree["active"] = active;
    desc = InFileOrder(tree);
    return true;
}

}  // namespace

PrebakeReport PrebakeSceneFile(const fs::path& contentRoot, const std::string& scenePath) {
    PrebakeReport report;
    fs::path relative = fs::path(scenePath).lexically_normal();
    // Checked after normalising: "scenes/../../x.json" becomes "../x.json" and is refused, while
    // "a/../b.json" becomes "b.json" and passes.
    if (relative.empty() || relative.is_absolute() || *relative.begin() == "..") {
        report.errors.push_back("scene '" + scenePath + "' is not inside the content folder");
        return report;
    }
    const fs::path file = contentRoot / relative;
    std::string why;
    const auto text = engine::ReadInFolder(contentRoot, relative.generic_string(),
                                           engine::FileKind::Content, why);
    if (!text) {
        report.errors.push_back("cannot read '" + file.string() + "': " + why);
        return report;
    }
    ordered_json document = ordered_json::parse(*text, nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains("objects")) {
        report.errors.push_back("'" + file.string() + "' is not a scene file");
        return report;
    }

    engine::World world;
    // The sink holds a reference into report, which is declared before the world and so outlives
    // it.
    world.GetLog().AddSink(std::make_shared<ErrorSink>(report.errors));
    world.App().SetIsPlaying(false);
    world.App().SetIsEditor(true);
    world.App().SetContentPath(contentRoot);
    RegisterAllTypes(world.Types());
    world.Services().Emplace<engine::SceneLoader>(world, contentRoot);

    std::vector<ordered_json*> targets;
    Collect(document["objects"], targets);
    // Nothing to prebake counts as success, and the file is not rewritten.
    if (targets.empty()) {
        report.ok = true;
        return report;
    }
    bool ok = true;
    // Carries on after a failure, so one run reports every object that cannot be prebaked.
    for (ordered_json* desc : targets) {
        if (PrebakeObject(world, relative.generic_string(), *desc, report.errors))
            report.prebaked.push_back(desc->value("name", std::string()));
        else
            ok = false;
    }
    world.NotifyQuit();
    // A logged error blocks the write even if each object succeeded. The prebaked list may then
    // hold names although the file is unchanged; ok is what tells.
    if (!ok || !report.errors.empty()) return report;

    // Replaced whole: a write cut short (a full disk) leaves the scene as it was.
    report.ok = engine::ReplaceFileWhole(file, WriteSceneJson(document), why);
    if (!report.ok) report.errors.push_back("cannot write '" + file.string() + "': " + why);
    return report;
}

}  // namespace prebake
