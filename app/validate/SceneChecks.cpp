/*
 * Loads the game scene into a host of its own, steps it one frame and runs the checks over the
 * live world, with each adding its lines to the shared report. Unset references are found by a
 * visitor that goes through the components and tracks the field path, and are then filtered
 * through a list of fields that may stay empty. The disc pair is reached through the game manager,
 * and its footprint radius becomes the caller's result. Two early exits return 0: a scene that
 * does not load and a scene without a manager. The host's logged errors become problems at the
 * end.
 */
#include "app/validate/SceneChecks.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/ContentValidator.h"
#include "app/validate/GeometryChecks.h"
#include "app/validate/ReadabilityChecks.h"
#include "app/validate/Report.h"
#include "app/validate/ScratchHost.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/ObjectPooler.h"
#include "game/gameplay/PlayerHandler.h"
#include "game/gameplay/eventHandler.h"
#include "game/screens/HUDManager.h"

using ZantrelSDKSlim::GameManager;

namespace {

constexpr const char* kScreens[] = {"Screen_Welcome", "Screen_LevelCompleted",
                                    "Screen_LevelFailed"};

/// Collects the reference fields of an object that point at nothing, by their field paths.
class NullReferenceFinder final : public engine::FieldVisitor {
public:
    std::vector<std::string> nulls;

    // The returned name is dropped, but the call still counts: for an unnamed list element it
    // moves the list's index on, which keeps later positions right.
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
        // Name runs for set references too. In a list holding a set and then an unset reference,
        // the first call uses up [0], so the unset one is reported as [1].
        std::string path = Path(Name(n));
        if (!engine::handles::Resolve(target)) nulls.push_back(path);
    }
    size_t BeginList(std::string_view n, size_t size) override {
        // Name is evaluated before the push, so a list inside a list takes its index from the
        // outer one and not from its own new frame, which starts at 0.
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
    // Numbers unnamed elements directly inside a list in visiting order, from 0. It changes the
    // list's counter, so it must be called exactly once per visited field.
    std::string Name(std::string_view n) {
        if (n.empty() && !m_Frames.empty() && m_Frames.back().list)
            return "[" + std::to_string(m_Frames.back().next++) + "]";
        return std::string(n);
    }
    // Puts a dot between parts, except before an index or at the start: frames "Items" and "[2]"
    // with the leaf "Icon" give "Items[2].Icon".
    std::string Path(const std::string& leaf) const {
        std::string out;
        for (const Frame& f : m_Frames)
            out += (f.name.starts_with("[") || out.empty() ? "" : ".") + f.name;
        return out + (leaf.starts_with("[") || out.empty() ? "" : ".") + leaf;
    }
    std::vector<Frame> m_Frames;
};

/// Reference fields that may stay empty: those no operation reads, optional ones (a renderer with
/// its own colour needs no material, an overlay canvas no camera), the hub's managers this game
/// has no use for, and the ones code fills at run time.
bool MayBeEmpty(std::string_view type, const std::string& field) {
    static const std::set<std::string, std::less<>> anyType = {
        "m_ParentRenderer", "m_Material", "m_nextMaterial", "m_Screen",
        "m_TargetGraphic",  "m_FillRect", "m_HandleRect"};
    // The transparent std::less<> lets find take the string_view as it is; with the default
    // comparison the lookup by `type` would not compile.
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
    // Just the part before the first "." or "[" is looked up, so "ScreensList[3]" counts as
    // "ScreensList" and an exempt field covers all that is nested in it. A plain name has neither,
    // and substr then takes it whole.
    std::string head = field.substr(0, field.find_first_of(".["));
    if (anyType.contains(head)) return true;
    auto it = byType.find(type);
    return it != byType.end() && it->second.contains(head);
}

void CheckReferences(engine::World& world, Report& report) {
    world.ActiveScene().ForEachObject([&](engine::SceneObject& o) {
        for (const auto& c : o.Components()) {
            // A fresh finder for each component: a shared one would report the earlier components'
            // fields again under this one's type.
            NullReferenceFinder finder;
            c->Visit(finder);
            for (const std::string& field : finder.nulls)
                if (!MayBeEmpty(c->TypeName(), field))
                    report.Problem("Game scene: '" + ObjectPath(o) + "' " +
                                   std::string(c->TypeName()) + "." + field + " is not set");
        }
    });
}

/// Returns the discs' footprint radius.
float CheckDiscs(const eventHandler& pair, Report& report) {
    for (engine::Transform* disc : {pair.FirstDisc(), pair.SecondDisc()}) {
        // A disc that is not there gets no line from this function, and the other disc is still
        // checked.
        if (!disc) continue;
        auto* body = disc->GetSceneObject()->GetComponent<engine::Rigidbody>();
        if (!body || !body->IsKinematic())
            report.Problem("Game scene: disc '" + disc->Name() + "' needs a kinematic body");
        if (!disc->GetSceneObject()->GetComponent<PlayerHandler>())
            report.Problem("Game scene: disc '" + disc->Name() + "' has no PlayerHandler");
        // The collider may sit on a child, while the body and the PlayerHandler are looked for on
        // the disc object itself.
        if (!disc->GetSceneObject()->GetComponentInChildren<engine::Collider>())
            report.Problem("Game scene: disc '" + disc->Name() + "' has no collider");
    }
    return DiscFootprintRadius(pair);
}

void CheckScreensAndInput(engine::World& world, Report& report) {
    // Screens are matched by name alone, so neither their parent nor a second object of the same
    // name makes a difference here.
    std::set<std::string> names;
    world.ActiveScene().ForEachObject([&](engine::SceneObject& o) { names.insert(o.Name()); });
    for (const char* screen : kScreens)
        if (!names.contains(screen))
            report.Problem(std::string("Game scene: no screen \"") + screen + "\"");
    auto* hud = world.FindObjectOfType<ZantrelSDKSlim::HUDManager>(true);
    if (!hud || !hud->InputButton)
        report.Problem("Game scene: the HUD has no input button");
    else if (hud->InputButton->Name() != ZantrelSDKSlim::HUDManager::k_InputButtonName)
        report.Problem("Game scene: the HUD's input button is named '" + hud->InputButton->Name() +
                       "', not \"Input\"");
}

void CheckSplashPool(engine::World& world, Report& report) {
    auto* pooler = world.FindObjectOfType<ObjectPooler>(true);
    // The pool is read only once the pooler is known to exist. One message covers a wrong tag, a
    // missing template and a size out of range; sizes 1 and k_MaxSize themselves pass.
    if (!pooler)
        report.Problem("Game scene: no ObjectPooler");
    else if (pooler->pool.tag != ObjectPooler::k_SplashTag || pooler->pool.size < 1 ||
             pooler->pool.size > ObjectPooler::k_MaxSize || !pooler->pool.template_)
        report.Problem(
            "Game scene: the ObjectPooler's pool must be \"splash\" with a template and a size "
            "of 1 to " +
            std::to_string(ObjectPooler::k_MaxSize));
}

}  // namespace

float CheckGameScene(const ValidationOptions& options, Report& report) {
    ScratchHost h(options);
    engine::World& world = h.host->World();
    if (!h.host->LoadScene(kGameScene)) return 0;  // reported by the load checks
    // The 1.0 keeps the division in floating point: 60 frames a second give a step of about 0.0167
    // s. The rate must not be 0.
    h.host->Step(engine::TicksFromSeconds(1.0 / options.fps));

    CheckReferences(world, report);
    auto* game = world.FindObjectOfType<GameManager>(true);
    // The disc pair and the readability check both need the manager, so the checks cannot go on
    // without it.
    if (!game) {
        report.Problem("Game scene: no ZantrelSDKSlim.GameManager");
        return 0;
    }
    if (game->Environments.size() != GameManager::k_ThemeCount)
        report.Problem("Game scene: GameManager.Environments holds " +
                       std::to_string(game->Environments.size()) + " scenery roots, not " +
                       std::to_string(GameManager::k_ThemeCount));
    float discRadius = 0;
    eventHandler* pair = game->EventHandlerSC.Get();
    if (!pair)
        report.Problem("Game scene: GameManager.EventHandlerSC is not set");
    else
        discRadius = CheckDiscs(*pair, report);
    // The order of the calls from here on is the order of the lines in the report, which the
    // header lists.
    if (pair) CheckDiscsHeightClear(world, *pair, report);
    CheckScreensAndInput(world, report);
    CheckBirds(world, report);
    CheckReadability(world, *game, report);
    CheckSplashPool(world, report);
    // Stays last, so that errors logged by the load, the first frame and the checks above are all
    // taken in.
    report.ProblemsFromLog(h, "Game scene");
    return discRadius;
}
