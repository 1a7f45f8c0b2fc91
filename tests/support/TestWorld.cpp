#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/UiEventSystem.h"
#include "tests/support/RecordingServices.h"

namespace test_support {

namespace {

using nlohmann::json;

/// The object with the id `id` anywhere in a scene or template description, or null.
json* FindById(json& node, const std::string& id) {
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
    if (!object.contains("template")) return nullptr;
    components.push_back({{"type", type}});
    return &components.back();
}

/// Sets the field at `field` ("pool/size" for a member of a struct) of a component.
void SetField(json& component, const std::string& field, const json& value) {
    json* at = &component["fields"];
    size_t from = 0;
    for (size_t slash; (slash = field.find('/', from)) != std::string::npos; from = slash + 1)
        at = &(*at)[field.substr(from, slash - from)];
    (*at)[field.substr(from)] = value;
}

}  // namespace

int FramesOf(double seconds) {
    return static_cast<int>(std::lround(seconds * 60.0));
}

/// One override of one file; `misses` counts the reads of the file it found nothing to change in.
struct TestWorld::Edit {
    std::string path;
    std::function<bool(json&)> apply;
    std::string what;
    int misses = 0;
};

TestWorld::TestWorld(TestWorldOptions options)
    : m_FrameSeconds(options.frameSeconds),
      m_ContentDir(options.contentDir.empty() ? std::filesystem::path(DW_CONTENT_DIR)
                                              : options.contentDir),
      m_World(std::make_unique<engine::World>()),
      world(*m_World) {
    world.GetLog().AddSink(log);
    world.App().SetPersistentDataPath(m_Data.Path());
    world.App().SetContentPath(m_ContentDir);
    world.App().SetHeadless(true);
    world.GetRandom().SetSeed(options.seed);
}

TestWorld::~TestWorld() {
    // The quit hooks, as at the end of a run: the kit forgets its process-wide kept objects there.
    world.NotifyQuit();
    m_World.reset();
    for (const auto& edit : m_Edits) {
        EXPECT_EQ(edit->misses, 0) << "the override of '" << edit->path << "' (" << edit->what
                                   << ") found nothing to change";
    }
    if (m_ExpectedErrors) {
        EXPECT_EQ(static_cast<int>(Errors().size()), *m_ExpectedErrors)
            << ::testing::PrintToString(Errors());
    }
}

void TestWorld::Frame() {
    world.StepSeconds(m_FrameSeconds);
}

void TestWorld::Frames(int n) {
    for (int i = 0; i < n; ++i)
        Frame();
}

int TestWorld::FramesUntil(const std::function<bool()>& done, int limit) {
    for (int i = 1; i <= limit; ++i) {
        Frame();
        if (done()) return i;
    }
    return -1;
}

void TestWorld::RunUntil(double seconds) {
    while (world.GetTime().UnscaledTime() + 1e-6 < seconds)
        Frame();
}

engine::SceneObject* TestWorld::Object(const std::string& name, engine::Transform* parent) {
    engine::SceneObject* o = world.CreateObject(name, parent);
    m_Named[name] = o;
    return o;
}

void TestWorld::Fill(engine::Component& component, const json& fields) {
    engine::ObjectIds ids(m_Named.begin(), m_Named.end());
    engine::JsonFieldReader reader(
        fields, {&ids, nullptr, false},
        "test scene, component '" + std::string(component.TypeName()) + "'");
    component.Visit(reader);
    reader.CheckUnknownFields();
    EXPECT_FALSE(reader.Error()) << *reader.Error();
}

engine::SceneObject* TestWorld::Find(std::string_view path) {
    engine::SceneObject* found = nullptr;
    auto match = [&](engine::SceneObject& o) {
        if (found || o.IsDestroyQueued()) return;
        std::string at = o.Name();
        for (engine::Transform* p = o.GetTransform()->Parent(); p; p = p->Parent())
            at = p->GetSceneObject()->Name() + "/" + at;
        if (at == path) found = &o;
    };
    world.ActiveScene().ForEachObject(match);
    world.KeptScene().ForEachObject(match);
    return found;
}

void TestWorld::Missing(std::string_view path, std::string_view type) {
    ADD_FAILURE() << "no " << type << " on an object at '" << path << "'";
}

void TestWorld::Awaken() {
    std::vector<engine::SceneObject*> objects;
    world.ActiveScene().ForEachObject([&](engine::SceneObject& o) { objects.push_back(&o); });
    world.Awaken(objects);
}

void TestWorld::Start() {
    Awaken();
    Frame();
}

engine::SceneLoader& TestWorld::Loader() {
    if (auto* loader = world.Services().Get<engine::SceneLoader>()) return *loader;
    auto& loader = world.Services().Emplace<engine::SceneLoader>(world, m_ContentDir);
    // Reads may come from a background load's worker.
    auto lock = std::make_shared<std::mutex>();
    loader.SetContentEdit([this, lock](const std::string& path, json& doc) {
        std::lock_guard guard(*lock);
        ApplyEdits(path, doc);
    });
    return loader;
}

bool TestWorld::LoadScene(const std::string& name) {
    Loader();
    return world.LoadSceneNow(name);
}

void TestWorld::AddEdit(std::string path, std::function<bool(json&)> apply, std::string what) {
    m_Edits.push_back(std::make_unique<Edit>(Edit{std::move(path), std::move(apply), what}));
    Loader();
}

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
            read = doc;
            return true;
        },
        "the whole file");
}

engine::PrefStore& TestWorld::Prefs() {
    if (auto* prefs = world.Services().Get<engine::PrefStore>()) return *prefs;
    return world.Services().Emplace<engine::PrefStore>(m_Data.Path(), world.GetLog());
}

engine::Input& TestWorld::Input() {
    if (auto* input = world.Services().Get<engine::Input>()) return *input;
    return world.Services().Emplace<engine::Input>(world);
}

engine::UiEventSystem& TestWorld::Ui() {
    if (auto* ui = world.Services().Get<engine::UiEventSystem>()) return *ui;
    return world.Services().Emplace<engine::UiEventSystem>(world);
}

RecordingServices& TestWorld::Recording() {
    if (auto* recording = world.Services().Get<RecordingServices>()) return *recording;
    return world.Services().Emplace<RecordingServices>(world);
}

void TestWorld::Tap(engine::Vec2 screenPoint) {
    Input().Tap(screenPoint);
}

void TestWorld::TapKey(engine::Key key) {
    Input().TapKey(key);
}

std::vector<std::string> TestWorld::Texts() const {
    std::vector<std::string> out;
    for (const auto& line : log->Lines())
        out.push_back(line.text);
    return out;
}

std::vector<std::string> TestWorld::Errors() const {
    std::vector<std::string> out;
    for (const auto& line : log->Lines())
        if (line.level == engine::LogLevel::Error) out.push_back(line.text);
    return out;
}

std::vector<std::string> TestWorld::LinesStartingWith(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const auto& line : log->Lines())
        if (line.text.starts_with(prefix)) out.push_back(line.text);
    return out;
}

}  // namespace test_support
