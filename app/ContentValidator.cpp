#include "app/ContentValidator.h"

#include "_ZantrelSDK_Slim/remote_settings/FirebaseRemoteConfig.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <span>
#include <sstream>

#include "_ZantrelSDK_Slim/core/Managers.h"
#include "_ZantrelSDK_Slim/game_manager/GameManagerBase.h"
#include "_ZantrelSDK_Slim/menus/MenuScreenBase.h"
#include "_ZantrelSDK_Slim/settings/DeliverySettings.h"
#include "_ZantrelSDK_Slim/settings/GameSettings.h"
#include "app/AutoPlay.h"
#include "app/GameHost.h"
#include "app/LevelTally.h"
#include "engine/core/Asset.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ContentFile.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/CapsuleContoller.h"
#include "game/gameplay/FeverItemHandler.h"
#include "game/gameplay/FeverItemSpawner.h"
#include "game/gameplay/GameConfig.h"
#include "game/gameplay/ObjectPooler.h"
#include "game/gameplay/PigeonMovement.h"
#include "game/gameplay/PlayerHandler.h"
#include "game/gameplay/eventHandler.h"
#include "game/gameplay/levelCreate.h"
#include "game/loader/Loader.h"
#include "game/screens/HUDManager.h"
#include "game/screens/ThemeColor.h"

namespace fs = std::filesystem;
using ZantrelSDKSlim::GameManager;

namespace {

constexpr const char* kGameScene = "Game";
constexpr const char* kScreens[] = {"Screen_Welcome", "Screen_LevelCompleted",
                                    "Screen_LevelFailed"};
/// Clearance kept between colliders that must not touch at the start.
constexpr float kClearance = 0.05f;
/// Layers an object may be on.
constexpr int kLayerCount = 32;

/// A new folder under the system temp folder, removed with its contents.
class TempFolder {
public:
    /// Throws std::filesystem::filesystem_error when no folder can be made: a run without its
    /// own data folder would write into someone else's.
    TempFolder() {
        static std::atomic<int> counter{0};
        m_Path = fs::temp_directory_path() /
                 ("discwalk-validate-" + std::to_string(::getpid()) + "-" +
                  std::to_string(counter++) + "-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_Path);
    }
    ~TempFolder() {
        std::error_code ec;
        if (!m_Path.empty()) fs::remove_all(m_Path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& Path() const { return m_Path; }

private:
    fs::path m_Path;
};

/// A host in its own data folder whose log is kept for the checks.
struct ScratchHost {
    explicit ScratchHost(const ValidationOptions& o, bool echo = false)
        : log(std::make_shared<engine::CaptureSink>()) {
        HostSettings s;
        s.contentDir = o.contentDir;
        s.dataDir = folder.Path();
        s.seed = o.seed;
        s.sinks.push_back(log);
        if (echo) s.sinks.push_back(std::make_shared<engine::StderrSink>());
        host = std::make_unique<GameHost>(s);
    }
    /// Error lines logged so far.
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& line : log->Lines())
            if (line.level == engine::LogLevel::Error) out.push_back(line.text);
        return out;
    }

    TempFolder folder;
    std::shared_ptr<engine::CaptureSink> log;
    std::unique_ptr<GameHost> host;
};

/// Collects the reference fields of an object that point at nothing, by their field paths.
class NullReferenceFinder final : public engine::FieldVisitor {
public:
    std::vector<std::string> nulls;

    void Value(std::string_view n, bool&) override { Name(n); }
    void Value(std::string_view n, int&) override { Name(n); }
    void Value(std::string_view n, int64_t&) override { Name(n); }
    void Value(std::string_view n, float&) override { Name(n); }
    void Value(std::string_view n, double&) override { Name(n); }
    void Value(std::string_view n, std::string&) override { Name(n); }
    void Value(std::string_view n, engine::Vec2&) override { Name(n); }
    void Value(std::string_view n, engine::Vec3&) override { Name(n); }
    void Value(std::string_view n, engine::Vec4&) override { Name(n); }
    void Value(std::string_view n, engine::Quat&) override { Name(n); }
    void Value(std::string_view n, engine::Color&) override { Name(n); }
    void Reference(std::string_view n, engine::Handle& target, const engine::RefType&) override {
        std::string path = Path(Name(n));
        if (!engine::handles::Resolve(target)) nulls.push_back(path);
    }
    size_t BeginList(std::string_view n, size_t size) override {
        m_Frames.push_back({Name(n), true, 0});
        return size;
    }
    void EndList() override { m_Frames.pop_back(); }
    bool BeginStruct(std::string_view n) override {
        m_Frames.push_back({Name(n), false, 0});
        return true;
    }
    void EndStruct() override { m_Frames.pop_back(); }

private:
    struct Frame {
        std::string name;
        bool list;
        size_t next;
    };
    std::string Name(std::string_view n) {
        if (n.empty() && !m_Frames.empty() && m_Frames.back().list)
            return "[" + std::to_string(m_Frames.back().next++) + "]";
        return std::string(n);
    }
    std::string Path(const std::string& leaf) const {
        std::string out;
        for (const Frame& f : m_Frames)
            out += (f.name.starts_with("[") || out.empty() ? "" : ".") + f.name;
        return out + (leaf.starts_with("[") || out.empty() ? "" : ".") + leaf;
    }
    std::vector<Frame> m_Frames;
};

/// Collects the number fields of an object that hold an infinity or NaN.
class NonFiniteFinder final : public engine::FieldVisitor {
public:
    std::vector<std::string> found;

    void Value(std::string_view, bool&) override {}
    void Value(std::string_view, int&) override {}
    void Value(std::string_view, int64_t&) override {}
    void Value(std::string_view n, float& v) override { Check(n, {&v, 1}); }
    void Value(std::string_view n, double& v) override {
        if (!std::isfinite(v)) found.emplace_back(n);
    }
    void Value(std::string_view, std::string&) override {}
    void Value(std::string_view n, engine::Vec2& v) override { Check(n, {&v.x, 2}); }
    void Value(std::string_view n, engine::Vec3& v) override { Check(n, {&v.x, 3}); }
    void Value(std::string_view n, engine::Vec4& v) override { Check(n, {&v.x, 4}); }
    void Value(std::string_view n, engine::Quat& v) override {
        const float f[4] = {v.x, v.y, v.z, v.w};
        Check(n, f);
    }
    void Value(std::string_view n, engine::Color& v) override {
        const float f[4] = {v.r, v.g, v.b, v.a};
        Check(n, f);
    }
    void Reference(std::string_view, engine::Handle&, const engine::RefType&) override {}
    size_t BeginList(std::string_view, size_t size) override { return size; }
    void EndList() override {}
    bool BeginStruct(std::string_view) override { return true; }
    void EndStruct() override {}

private:
    void Check(std::string_view n, std::span<const float> values) {
        if (!std::all_of(values.begin(), values.end(), [](float f) { return std::isfinite(f); }))
            found.emplace_back(n);
    }
};

/// Reference fields that may stay empty: those no operation reads, optional ones (a renderer with
/// its own colour needs no material, an overlay canvas no camera), the hub's managers this game
/// has no use for, and the ones code fills at run time.
bool MayBeEmpty(std::string_view type, const std::string& field) {
    static const std::set<std::string, std::less<>> anyType = {
        "m_ParentRenderer", "m_Material", "m_nextMaterial", "m_Screen",
        "m_TargetGraphic",  "m_FillRect", "m_HandleRect"};
    static const std::map<std::string, std::set<std::string, std::less<>>, std::less<>> byType = {
        {"ZantrelSDKSlim.Managers", {"Ads", "HapticManager", "InteractionManager"}},
        {"MeshRenderer", {"material"}},
        {"LineRenderer", {"material"}},
        {"Canvas", {"m_Camera"}},
        {"ZantrelSDKSlim.MenuManagerV1.MenuScreensRefs", {"ScreensList"}},
        {"ZantrelSDKSlim.MenuManager", {"MenuScreensRefs"}},
        {"Screen_LevelCompleted",
         {"m_BottomPanel", "m_TopPanel", "m_SidedPanel", "m_SidedPanelTop", "m_SidedPanelBottom"}},
        {"Screen_LevelFailed", {"TapToContinue"}},
    };
    std::string head = field.substr(0, field.find_first_of(".["));
    if (anyType.contains(head)) return true;
    auto it = byType.find(type);
    return it != byType.end() && it->second.contains(head);
}

std::string ObjectPath(const engine::SceneObject& o) {
    std::string path = o.Name();
    for (const engine::Transform* t = o.GetTransform()->Parent(); t; t = t->Parent())
        path = t->GetSceneObject()->Name() + "/" + path;
    return path;
}

struct Horizontal {
    engine::Vec2 centre;
    float radius;  // the smallest circle around the cross-section
    float low, high;
};

Horizontal Footprint(const engine::Collider& c) {
    const engine::Transform* t = c.GetTransform();
    engine::ColliderShape s = c.Shape(t->LossyScale());
    engine::Vec3 centre = t->TransformPoint(c.Center());
    float radius = s.radius, half = s.height / 2;
    using Kind = engine::ColliderShape::Kind;
    if (s.kind == Kind::Sphere) {
        half = s.radius;
    } else if (s.kind == Kind::Box) {
        radius = std::hypot(s.halfExtents.x, s.halfExtents.z);
        half = s.halfExtents.y;
    } else if (s.axis != 1) {
        radius = std::max(s.radius, s.height / 2);
        half = s.radius;
    }
    return {{centre.x, centre.z}, radius, centre.y - half, centre.y + half};
}

/// The least contrast ratio of text against what is behind it (WCAG AA for body text).
constexpr float kReadableContrast = 4.5f;
/// The canvases' reference resolution, at which their layout is judged.
const engine::Vec2 kReferenceScreen{1080, 1920};

/// Whether a point that sets out from `origin` along `direction` passes through the collider:
/// boxes exactly (in the box's own axes), other shapes by the sphere round them.
bool PathMeets(const engine::Collider& c, engine::Vec3 origin, engine::Vec3 direction) {
    const engine::Transform* t = c.GetTransform();
    const engine::ColliderShape s = c.Shape(t->LossyScale());
    const engine::Vec3 centre = t->TransformPoint(c.Center());
    if (s.kind != engine::ColliderShape::Kind::Box) {
        const float reach = s.kind == engine::ColliderShape::Kind::Sphere
                                ? s.radius
                                : std::max(s.radius, s.height / 2);
        const engine::Vec3 to = centre - origin;
        const float along = std::max(0.0f, glm::dot(to, direction));
        return glm::length(to - direction * along) <= reach;
    }
    const engine::Vec3 o = t->InverseTransformDirection(origin - centre);
    const engine::Vec3 d = t->InverseTransformDirection(direction);
    float enter = 0, leave = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        const float h = s.halfExtents[axis];
        if (std::abs(d[axis]) < 1e-6f) {
            if (std::abs(o[axis]) > h) return false;
            continue;
        }
        float a = (-h - o[axis]) / d[axis], b = (h - o[axis]) / d[axis];
        if (a > b) std::swap(a, b);
        enter = std::max(enter, a);
        leave = std::min(leave, b);
    }
    return enter <= leave;
}

std::string Hex(engine::Color c) {
    char text[16];
    auto byte = [](float v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    return text;
}

std::string Ratio(float ratio) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    return text;
}

/// The images and texts of one canvas in the order they are drawn (depth first, each object's
/// own graphics before its children's), with their rectangles at the reference resolution.
struct Drawn {
    engine::UiGraphic* graphic;
    engine::Rect rect;
};
void CollectDrawn(engine::SceneObject& node, std::vector<Drawn>& out) {
    if (auto* rect = node.GetComponent<engine::UiRect>())
        for (const auto& c : node.Components())
            if (auto* g = dynamic_cast<engine::UiGraphic*>(c.get()))
                out.push_back({g, rect->ScreenRect(kReferenceScreen)});
    for (engine::Transform* child : node.GetTransform()->Children())
        CollectDrawn(*child->GetSceneObject(), out);
}

/// The colour an image shows at its strongest. A screen fades its invisible images in to full
/// strength (the level screens' backdrops), so those count as opaque.
engine::Color StrongestColor(const engine::UiGraphic& image) {
    engine::Color c = image.Color();
    if (c.a == 0 && image.GetSceneObject()
                        ->GetComponentInParent<ZantrelSDKSlim::MenuManagerV1::MenuScreenBase>())
        c.a = 1;
    return c;
}

class Validator {
public:
    Validator(const ValidationOptions& o, std::ostream& out) : m_Options(o), m_Out(out) {}

    std::vector<std::string> Run() {
        LoadEverything();
        CheckConfiguration();
        CheckDeliverySettings();
        CheckGameScene();
        for (int entry = 0; entry < GameConfig::k_LevelCount; ++entry)
            CheckLevelTemplate(entry);
        if (m_Options.playLevels) PlayEveryLevel();
        if (m_Problems.empty())
            m_Out << "content: ok\n";
        else
            m_Out << "content: " << m_Problems.size() << " problem(s)\n";
        return m_Problems;
    }

private:
    void Problem(const std::string& raw) {
        // Names from the files are quoted in the lines: one problem stays one line.
        const std::string text = engine::EscapeControlCharacters(raw);
        m_Problems.push_back(text);
        m_Out << "problem: " << text << "\n";
    }
    void ProblemsFromLog(const ScratchHost& h, const std::string& what) {
        for (const std::string& e : h.Errors())
            Problem(what + ": " + e);
    }

    // 1. Every file loads. -------------------------------------------------------------------

    void LoadEverything() {
        std::vector<std::string> scenes, templates, assets;
        std::error_code ec;
        std::string last = ".";
        fs::recursive_directory_iterator it(m_Options.contentDir, ec), end;
        if (ec) Problem("content folder '" + m_Options.contentDir.string() + "': " + ec.message());
        // Error codes throughout: an unreadable folder or a link loop is a problem, not an abort.
        for (; !ec && it != end; it.increment(ec)) {
            const fs::directory_entry& entry = *it;
            std::string rel =
                entry.path().lexically_relative(m_Options.contentDir).generic_string();
            last = rel;
            std::error_code typeEc;
            const bool regular = entry.is_regular_file(typeEc);
            if (typeEc) {
                Problem(rel + ": " + typeEc.message());
                continue;
            }
            if (!regular || entry.path().extension() != ".json") continue;
            std::string error;
            auto read = engine::ReadContentJson(m_Options.contentDir, rel, error);
            if (!read) {
                Problem(rel + ": " + error);
                continue;
            }
            const nlohmann::json& doc = *read;
            if (!doc.is_object()) {
                Problem(rel + ": not a JSON object");
                continue;
            }
            if (rel.starts_with("remote/")) {
                // Remote-config values: each known key must have its value's kind.
                std::string error;
                if (!ZantrelSDKSlim::FirebaseRemoteConfig().CheckFetched(doc, error))
                    Problem(rel + ": " + error);
                continue;
            }
            if (rel.starts_with("scenes/"))
                scenes.push_back(entry.path().stem().string());
            else if (doc.contains("objects"))
                templates.push_back(rel);
            else if (doc.contains("type"))
                assets.push_back(rel);
            else
                Problem(rel + ": neither a scene, a template nor an asset");
        }
        if (ec) Problem("content folder: the walk stopped after '" + last + "': " + ec.message());
        std::sort(scenes.begin(), scenes.end());
        std::sort(templates.begin(), templates.end());
        std::sort(assets.begin(), assets.end());

        for (const std::string& scene : scenes) {
            ScratchHost h(m_Options);
            if (!h.host->LoadScene(scene)) Problem("scene '" + scene + "' does not load");
            // Start hooks and the first frame run the scene's own set-up.
            h.host->Step(engine::TicksFromSeconds(1.0 / m_Options.fps));
            ProblemsFromLog(h, "scene '" + scene + "'");
            h.host->World().ActiveScene().ForEachObject(
                [&](engine::SceneObject& o) { CheckValues(o, "scene '" + scene + "'"); });
            // A loading scene must lead somewhere: its load would only fail frames later.
            for (Loader* loader : h.host->World().FindObjectsOfType<Loader>(true))
                if (!fs::is_regular_file(m_Options.contentDir / "scenes" /
                                         (loader->SceneName + ".json")))
                    Problem("scene '" + scene + "': the Loader's SceneName '" + loader->SceneName +
                            "' names no scene");
        }
        ScratchHost h(m_Options);
        for (const std::string& rel : assets)
            if (!h.host->Loader().LoadAsset(rel)) Problem(rel + ": does not load");
        for (const std::string& rel : templates) {
            auto* t = h.host->Loader().Load<engine::Template>(rel);
            if (!t) {
                Problem(rel + ": does not load as a template");
                continue;
            }
            engine::SceneObject* copy = engine::Instantiate(*t);
            if (!copy) {
                Problem(rel + ": cannot be instantiated");
                continue;
            }
            CheckValues(*copy, rel);
            for (engine::Transform* kid : copy->GetComponentsInChildren<engine::Transform>(true))
                if (kid != copy->GetTransform()) CheckValues(*kid->GetSceneObject(), rel);
            h.host->World().DestroyImmediate(copy);
        }
        ProblemsFromLog(h, "content files");
        m_Out << "files: " << scenes.size() << " scene(s), " << templates.size() << " template(s), "
              << assets.size() << " asset(s) loaded\n";
    }

    /// Values that load but cannot work: a node scaled to nothing or mirrored, a layer or a mesh
    /// the engine has not got, a body without mass, a number that is not finite.
    void CheckValues(engine::SceneObject& o, const std::string& where) {
        const std::string at = where + ": '" + ObjectPath(o) + "'";
        const engine::Vec3 scale = o.GetTransform()->LocalScale();
        if (!(scale.x > 0 && scale.y > 0 && scale.z > 0))
            Problem(at + ": scale must be above 0 on every axis");
        if (o.Layer() < 0 || o.Layer() >= kLayerCount)
            Problem(at + ": layer " + std::to_string(o.Layer()) + " is not one of 0.." +
                    std::to_string(kLayerCount - 1));
        if (auto* mesh = o.GetComponent<engine::MeshRenderer>()) {
            const int m = static_cast<int>(mesh->Mesh);
            if (m < 0 || m > static_cast<int>(engine::PrimitiveMesh::Disc))
                Problem(at + ": MeshRenderer.Mesh " + std::to_string(m) + " is no mesh");
        }
        if (auto* body = o.GetComponent<engine::Rigidbody>())
            if (!(body->Mass() > 0) || !std::isfinite(body->Mass()))
                Problem(at + ": Rigidbody.mass must be above 0");
        for (const auto& c : o.Components()) {
            NonFiniteFinder finder;
            c->Visit(finder);
            for (const std::string& field : finder.found)
                Problem(at + " " + std::string(c->TypeName()) + "." + field + " is not finite");
        }
    }

    // 2. What the game relies on. ------------------------------------------------------------

    void CheckConfiguration() {
        ScratchHost h(m_Options);
        GameConfig* config = GameConfig::Instance();
        if (!config) {
            Problem("resources/GameConfig.json: no GameConfig");
            return;
        }
        for (const std::string& s : config->ShortLists())
            Problem("GameConfig: " + s);
        const GamePlayVariablesEditor& g = config->GamePlay;
        for (int theme = 0; theme < GameConfig::k_ThemeCount; ++theme) {
            if (theme < static_cast<int>(g.ThemeActiveMaterial.size()) &&
                !g.ThemeActiveMaterial[theme])
                Problem("GameConfig: ThemeActiveMaterial[" + std::to_string(theme) + "] is empty");
            if (theme < static_cast<int>(g.ThemeNextColorMaterial.size()) &&
                !g.ThemeNextColorMaterial[theme])
                Problem("GameConfig: ThemeNextColorMaterial[" + std::to_string(theme) +
                        "] is empty");
        }
        if (g.RotateSpeed <= 0) Problem("GameConfig: RotateSpeed must be above 0");
        if (g.DiscDistance <= 0.4f) Problem("GameConfig: DiscDistance must be above 0.4");
        if (g.DiscDistance > eventHandler::k_RestGap + 1e-4f)
            Problem("GameConfig: DiscDistance above the rest gap " +
                    std::to_string(eventHandler::k_RestGap) +
                    ": a fever run would leave the pair narrower than the courses expect");
        if (g.BirdMovementRandomEndSpeed <= g.BirdMovementRandomStartSpeed)
            Problem("GameConfig: BirdMovementRandomEndSpeed must be above the start speed");
        for (int entry = 0; entry < GameConfig::k_LevelCount; ++entry)
            if (entry < static_cast<int>(config->Levels.LevelList.size()))
                m_LevelPaths.push_back(config->Levels.LevelList[entry].LevelGO
                                           ? config->Levels.LevelList[entry].LevelGO->Path()
                                           : std::string());
        ProblemsFromLog(h, "GameConfig");
    }

    void CheckDeliverySettings() {
        ScratchHost h(m_Options);
        GameSettings* settings = SingletonAsset<GameSettings>::Instance();
        if (!settings) {
            Problem("resources/GameSettings.json: no GameSettings");
            return;
        }
        for (const std::string& p : AnalyticsDeliveryProblems(*settings))
            Problem(p);
    }

    void CheckGameScene() {
        ScratchHost h(m_Options);
        engine::World& world = h.host->World();
        if (!h.host->LoadScene(kGameScene)) return;  // reported by the file pass
        h.host->Step(engine::TicksFromSeconds(1.0 / m_Options.fps));

        world.ActiveScene().ForEachObject([&](engine::SceneObject& o) {
            for (const auto& c : o.Components()) {
                NullReferenceFinder finder;
                c->Visit(finder);
                for (const std::string& field : finder.nulls)
                    if (!MayBeEmpty(c->TypeName(), field))
                        Problem("Game scene: '" + ObjectPath(o) + "' " +
                                std::string(c->TypeName()) + "." + field + " is not set");
            }
        });

        auto* game = world.FindObjectOfType<GameManager>(true);
        if (!game) {
            Problem("Game scene: no ZantrelSDKSlim.GameManager");
            return;
        }
        if (game->Environments.size() != GameManager::k_ThemeCount)
            Problem("Game scene: GameManager.Environments holds " +
                    std::to_string(game->Environments.size()) + " scenery roots, not " +
                    std::to_string(GameManager::k_ThemeCount));
        eventHandler* pair = game->EventHandlerSC.Get();
        if (!pair) {
            Problem("Game scene: GameManager.EventHandlerSC is not set");
        } else {
            for (engine::Transform* disc : {pair->FirstDisc(), pair->SecondDisc()}) {
                if (!disc) continue;
                auto* body = disc->GetSceneObject()->GetComponent<engine::Rigidbody>();
                if (!body || !body->IsKinematic())
                    Problem("Game scene: disc '" + disc->Name() + "' needs a kinematic body");
                if (!disc->GetSceneObject()->GetComponent<PlayerHandler>())
                    Problem("Game scene: disc '" + disc->Name() + "' has no PlayerHandler");
                if (auto* c = disc->GetSceneObject()->GetComponentInChildren<engine::Collider>())
                    m_DiscRadius = std::max(m_DiscRadius, Footprint(*c).radius);
                else
                    Problem("Game scene: disc '" + disc->Name() + "' has no collider");
            }
        }
        // The discs touch course objects only: nothing else of the scene reaches their height.
        if (pair && pair->FirstDisc())
            if (auto* c = pair->FirstDisc()
                              ->GetSceneObject()
                              ->GetComponentInChildren<engine::Collider>()) {
                const Horizontal disc = Footprint(*c);
                for (engine::Collider* other : world.FindObjectsOfType<engine::Collider>(true)) {
                    engine::SceneObject* o = other->GetSceneObject();
                    if (other->IsTrigger() || o->GetComponentInParent<PlayerHandler>() ||
                        o->GetComponentInParent<levelCreate>())
                        continue;
                    const Horizontal f = Footprint(*other);
                    if (f.low < disc.high && disc.low < f.high)
                        Problem("Game scene: collider on '" + ObjectPath(*o) +
                                "' is at the discs' height but not part of a course");
                }
            }
        std::set<std::string> names;
        world.ActiveScene().ForEachObject([&](engine::SceneObject& o) { names.insert(o.Name()); });
        for (const char* screen : kScreens)
            if (!names.contains(screen))
                Problem(std::string("Game scene: no screen \"") + screen + "\"");
        auto* hud = world.FindObjectOfType<ZantrelSDKSlim::HUDManager>(true);
        if (!hud || !hud->InputButton)
            Problem("Game scene: the HUD has no input button");
        else if (hud->InputButton->Name() != ZantrelSDKSlim::HUDManager::k_InputButtonName)
            Problem("Game scene: the HUD's input button is named '" + hud->InputButton->Name() +
                    "', not \"Input\"");
        CheckBirds(world);
        CheckReadability(world, *game);
        auto* pooler = world.FindObjectOfType<ObjectPooler>(true);
        if (!pooler)
            Problem("Game scene: no ObjectPooler");
        else if (pooler->pool.tag != ObjectPooler::k_SplashTag || pooler->pool.size < 1 ||
                 pooler->pool.size > ObjectPooler::k_MaxSize || !pooler->pool.template_)
            Problem(
                "Game scene: the ObjectPooler's pool must be \"splash\" with a template and "
                "a size of 1 to " +
                std::to_string(ObjectPooler::k_MaxSize));
        ProblemsFromLog(h, "Game scene");
    }

    /// Every bird, from where it starts and from every point it may start over at, flies into
    /// its end marker: one that passes it by never comes back.
    void CheckBirds(engine::World& world) {
        for (PigeonMovement* bird : world.FindObjectsOfType<PigeonMovement>(true)) {
            const std::string name = ObjectPath(*bird->GetSceneObject());
            engine::Transform* end = bird->EndPoint();
            if (!end) continue;  // reported with the other references
            auto* marker = end->GetSceneObject()->GetComponent<engine::Collider>();
            if (!marker) {
                Problem("Game scene: bird '" + name + "': its end marker has no collider");
                continue;
            }
            const engine::Vec3 heading = bird->GetTransform()->Forward();
            std::vector<engine::Vec3> starts{bird->GetTransform()->Position()};
            for (float x : {PigeonMovement::k_RestartMinX, PigeonMovement::k_RestartMaxX})
                for (float y : {PigeonMovement::k_RestartMinY, PigeonMovement::k_RestartMaxY})
                    starts.push_back({x, y, PigeonMovement::k_RestartZ});
            for (const engine::Vec3& from : starts)
                if (!PathMeets(*marker, from, heading)) {
                    char at[64];
                    std::snprintf(at, sizeof at, "(%.2f, %.2f, %.2f)", from.x, from.y, from.z);
                    Problem("Game scene: bird '" + name + "' starting at " + at +
                            " flies past its end marker '" + ObjectPath(*end->GetSceneObject()) +
                            "'");
                }
        }
    }

    /// Text reads against what shows behind it in every theme: the theme's ground under every
    /// image drawn before the text across its centre, with the scene dressed in that theme (the
    /// game manager's tints, the texts' theme colours). Texts fainter than half strength (shadow
    /// copies) and the camera's debug label are left out.
    void CheckReadability(engine::World& world, GameManager& game) {
        const engine::Text* debugLabel = nullptr;
        if (auto* follow = world.FindObjectOfType<CameraFollow>(true))
            debugLabel = follow->camText.Get();
        const int shownTheme = game.ThemeIndex;
        for (size_t theme = 0; theme < game.Environments.size(); ++theme) {
            engine::SceneObject* scenery = game.Environments[theme].Get();
            engine::MeshRenderer* ground = nullptr;
            if (scenery)
                for (auto* r : scenery->GetComponentsInChildren<engine::MeshRenderer>(true))
                    if (!ground && r->GetSceneObject()->Name() == "Ground") ground = r;
            if (!ground) {
                Problem("Game scene: the scenery of theme " + std::to_string(theme) +
                        " has no \"Ground\"");
                continue;
            }
            game.ThemeIndex = static_cast<int>(theme);
            game.ApplyTheme();
            for (ThemeColor* themed : world.FindObjectsOfType<ThemeColor>(true))
                themed->Apply(game.ThemeIndex);
            for (engine::Canvas* canvas : world.FindObjectsOfType<engine::Canvas>(true))
                if (canvas->IsRootCanvas())
                    CheckTexts(*canvas, ground->GetColor(), static_cast<int>(theme), debugLabel);
        }
        game.ThemeIndex = shownTheme;
        game.ApplyTheme();
    }

    void CheckTexts(engine::Canvas& canvas, engine::Color ground, int theme,
                    const engine::Text* debugLabel) {
        std::vector<Drawn> drawn;
        CollectDrawn(*canvas.GetSceneObject(), drawn);
        for (size_t i = 0; i < drawn.size(); ++i) {
            auto* text = dynamic_cast<engine::Text*>(drawn[i].graphic);
            if (!text || text == debugLabel || text->GetText().empty() || text->Alpha() < 0.5f)
                continue;
            const engine::Vec2 centre = drawn[i].rect.Center();
            engine::Color back = ground;
            std::string over = "the ground";
            for (size_t j = 0; j < i; ++j) {
                if (dynamic_cast<engine::Text*>(drawn[j].graphic) ||
                    !drawn[j].rect.Contains(centre))
                    continue;
                const engine::Color c = StrongestColor(*drawn[j].graphic);
                if (c.a <= 0) continue;
                back = engine::math::Over(c, back);
                over = "'" + ObjectPath(*drawn[j].graphic->GetSceneObject()) + "'";
            }
            const float ratio =
                engine::math::ContrastRatio(engine::math::Over(text->Color(), back), back);
            if (ratio < kReadableContrast)
                Problem("Game scene: text '" + ObjectPath(*text->GetSceneObject()) + "' " +
                        Hex(text->Color()) + " over " + over + " (" + Hex(back) + ") in theme " +
                        std::to_string(theme) + ": contrast " + Ratio(ratio) + ", needs " +
                        Ratio(kReadableContrast));
        }
    }

    void CheckLevelTemplate(int entry) {
        if (entry >= static_cast<int>(m_LevelPaths.size()) || m_LevelPaths[entry].empty()) return;
        const std::string& rel = m_LevelPaths[entry];
        ScratchHost h(m_Options);
        auto* t = h.host->Loader().Load<engine::Template>(rel);
        if (!t) return;  // reported by the file pass
        engine::SceneObject* level = engine::Instantiate(*t);
        if (!level) return;

        int count = 0;
        for (levelCreate* lc : level->GetComponentsInChildren<levelCreate>(true))
            count += lc->Count;
        auto capsules = level->GetComponentsInChildren<CapsuleContoller>(true);
        if (count != static_cast<int>(capsules.size()))
            Problem(rel + ": Count says " + std::to_string(count) + " but the level holds " +
                    std::to_string(capsules.size()) + " capsules");
        if (capsules.empty()) Problem(rel + ": no capsules");

        auto spawners = level->GetComponentsInChildren<FeverItemSpawner>(true);
        if (spawners.size() > 1) Problem(rel + ": more than one fever spawner");
        for (FeverItemSpawner* s : spawners) {
            const engine::Template* item = s->m_FeverTemplate.Get();
            if (!item) {
                Problem(rel + ": the fever spawner has no item template");
                continue;
            }
            const nlohmann::json& root = *item->Root();
            if (engine::TemplateHoldsComponent(*item, FeverItemSpawner::kTypeName))
                Problem(rel + ": the fever item template holds a fever spawner");
            auto tag = root.find("tag");
            if (tag == root.end() || !tag->is_string() ||
                tag->get_ref<const std::string&>() != PlayerHandler::k_FeverItemTag)
                Problem(rel + ": the fever item template's root is not tagged \"FeverItem\"");
        }

        std::vector<std::pair<std::string, Horizontal>> feet;
        for (engine::Collider* c : level->GetComponentsInChildren<engine::Collider>(true)) {
            const bool capsule = c->GetSceneObject()->GetComponentInParent<CapsuleContoller>();
            const bool spawner = c->GetSceneObject()->GetComponentInParent<FeverItemSpawner>();
            if (!capsule && !spawner) {
                Problem(rel + ": collider on '" + ObjectPath(*c->GetSceneObject()) +
                        "' is neither a capsule nor the fever spawner");
                continue;
            }
            if (capsule) {
                auto* body = c->AttachedRigidbody();
                if (!body || body->IsKinematic() || body->UseGravity() ||
                    (body->Constraints() & engine::RigidbodyConstraints::FreezePosition) !=
                        engine::RigidbodyConstraints::FreezePosition)
                    Problem(rel + ": capsule '" + ObjectPath(*c->GetSceneObject()) +
                            "' must be a dynamic body with no gravity and its position frozen");
            }
            feet.push_back({ObjectPath(*c->GetSceneObject()), Footprint(*c)});
        }
        // Nothing touches at the start, and nothing stands where the first disc lands.
        for (size_t i = 0; i < feet.size(); ++i) {
            const Horizontal& a = feet[i].second;
            if (glm::length(a.centre) < a.radius + m_DiscRadius + kClearance)
                Problem(rel + ": '" + feet[i].first + "' stands on the discs' start point");
            for (size_t j = i + 1; j < feet.size(); ++j) {
                const Horizontal& b = feet[j].second;
                bool levels = a.low < b.high && b.low < a.high;
                if (levels && glm::length(a.centre - b.centre) < a.radius + b.radius + kClearance)
                    Problem(rel + ": '" + feet[i].first + "' and '" + feet[j].first +
                            "' are too close");
            }
        }
        ProblemsFromLog(h, rel);
    }

    // 3. The bot plays every level. ----------------------------------------------------------

    void PlayEveryLevel() {
        for (int level = 1; level <= GameConfig::k_LevelCount; ++level) {
            LevelRun run = PlayLevelWithBot(m_Options, level);
            char line[256];
            std::snprintf(line, sizeof line, "level %2d (%s): capsules %d, fever spawner %s, ",
                          level, run.templateName.c_str(), run.capsules,
                          run.feverSpawner ? "yes" : "no");
            std::string text = line;
            if (run.won) {
                std::snprintf(line, sizeof line, "bot %.2f s, %d taps", run.seconds, run.taps);
                text += line;
            } else {
                text += "NOT FINISHED: " + run.failure;
            }
            m_Out << text << "\n";
            if (!run.won) Problem("level " + std::to_string(level) + ": " + run.failure);
        }
    }

    const ValidationOptions& m_Options;
    std::ostream& m_Out;
    std::vector<std::string> m_Problems;
    std::vector<std::string> m_LevelPaths;
    float m_DiscRadius = 0;
};

}  // namespace

LevelRun PlayLevelWithBot(const ValidationOptions& o, int level) {
    LevelRun run;
    run.level = level;
    ScratchHost h(o);
    GameHost& host = *h.host;
    engine::World& world = host.World();
    host.Prefs().SetInt("HighScoreLevel", level);

    LevelTally tally;
    double startedAt = -1, endedAt = -1;
    auto started = ZantrelSDKSlim::GameManagerV1::GameManagerBase::OnLevelStarted().AddCallback(
        [&] { startedAt = world.GetTime().UnscaledTime(); });
    tally.OnLevelEnded = [&](bool) { endedAt = world.GetTime().UnscaledTime(); };

    AutoPlay bot(host);
    if (!host.LoadScene(kGameScene)) {
        run.failure = "the Game scene does not load";
        ZantrelSDKSlim::GameManagerV1::GameManagerBase::OnLevelStarted().Remove(started);
        return run;
    }
    const engine::Ticks frame = engine::TicksFromSeconds(1.0 / o.fps);
    bool counted = false;
    while (tally.Ended() == 0 && world.GetTime().UnscaledTime() < o.levelTimeout) {
        bot.BeforeFrame();
        host.Step(frame);
        if (!counted) {
            // The level's template is built at the first load; count before anything is touched.
            counted = true;
            for (auto* lc : world.FindObjectsOfType<levelCreate>())
                run.templateName = lc->GetSceneObject()->Name();
            run.capsules = static_cast<int>(world.FindObjectsOfType<CapsuleContoller>().size());
            run.feverSpawner = !world.FindObjectsOfType<FeverItemSpawner>().empty();
            if (run.templateName.ends_with("(Clone)"))
                run.templateName.resize(run.templateName.size() - 7);
        }
    }
    ZantrelSDKSlim::GameManagerV1::GameManagerBase::OnLevelStarted().Remove(started);
    run.taps = bot.Taps();
    if (tally.Won() > 0) {
        run.won = true;
        run.seconds = endedAt - (startedAt < 0 ? 0 : startedAt);
    } else if (tally.Lost() > 0) {
        char text[96];
        std::snprintf(text, sizeof text, "lost at %.2f s after %d taps", endedAt - startedAt,
                      bot.Taps());
        run.failure = text;
    } else if (startedAt < 0) {
        run.failure = "the level never started";
    } else {
        char text[96];
        std::snprintf(text, sizeof text, "not finished after %.0f s (%d taps)", o.levelTimeout,
                      bot.Taps());
        run.failure = text;
    }
    for (const std::string& e : h.Errors())
        if (run.failure.empty()) run.failure = "error logged: " + e;
    if (!run.failure.empty()) run.won = false;
    return run;
}

std::vector<std::string> ValidateContent(const ValidationOptions& o, std::ostream& out) {
    return Validator(o, out).Run();
}

int ValidateContent(const fs::path& contentDir, uint32_t seed, int fps) {
    ValidationOptions o;
    o.contentDir = contentDir;
    o.seed = seed;
    o.fps = fps;
    try {
        return ValidateContent(o, std::cout).empty() ? 0 : 1;
    } catch (const std::exception& e) {
        // The last guard: one problem line and exit 1, with the scratch folders removed on the
        // way out, whatever the system under the checks did (a temp folder that cannot be made).
        std::cout << "problem: the validation stopped: " << e.what() << "\n";
        return 1;
    }
}
