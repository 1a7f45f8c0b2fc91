#pragma once
// The game scene's play objects built in code on the lifecycle rig: the disc pair with its
// controller, bodies and contact flags, the camera and effects, the HUD (tap button, progress
// bar, counters, fever panel), the input manager, the HUD manager, the splash pool, and a menu
// manager whose two level screens journal their opening ("Screen_LevelFailed@4"). Courses,
// effects and the tuning asset come from this suite's own content folder, so the numbers the
// tests rely on (90 degrees per second, a gap of 1, a fever run of 2 s) stay put:
//   level 1: "Arc", three capsules on the first swing of the second disc round the first;
//   level 5: "Fever", a fever spawner on that swing and one capsule far away;
//   every other level: "Far", one capsule far away, so the level never ends by itself.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/menus/ExtendedButton.h"
#include "_ZantrelSDK_Slim/menus/MenuManagerBase.h"
#include "_ZantrelSDK_Slim/menus/MenuScreenBase.h"
#include "_ZantrelSDK_Slim/menus/MenuScreensRefs.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/SceneLoader.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiRect.h"
#include "game/GameTypes.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/GameConfig.h"
#include "game/gameplay/ObjectPooler.h"
#include "game/gameplay/PlayerHandler.h"
#include "game/gameplay/eventHandler.h"
#include "game/gameplay/levelCreate.h"
#include "game/screens/HUDManager.h"
#include "game/screens/InputManager.h"
#include "tests/kit/game_manager/LifecycleTestSupport.h"

namespace play_test {

using lifecycle_test::Lines;
using ZantrelSDKSlim::GameManager;

/// Frames at 60 per second: a wait of s seconds begun between frames fires after 60 s frames.
inline int FramesOf(double seconds) {
    return static_cast<int>(seconds * 60.0 + 0.5);
}

/// Signed turn from `a` to `b` about the pivot, seen from above (+x right, +z up the view):
/// positive is counter-clockwise.
inline float TurnSeenFromAbove(engine::Vec3 pivot, engine::Vec3 a, engine::Vec3 b) {
    const engine::Vec3 u = a - pivot, w = b - pivot;
    return u.x * w.z - u.z * w.x;
}

/// A level screen that notes in the journal when it opens.
template <class Tag>
class JournalScreen : public ZantrelSDKSlim::MenuManagerV1::MenuScreenBase {
public:
    static constexpr std::string_view kTypeName = Tag::kName;
    std::string_view TypeName() const override { return kTypeName; }
    lifecycle_test::Journal* journal = nullptr;
    void Open() override {
        journal->Add(std::string(ClassName()));
        MenuScreenBase::Open();
    }
};
struct CompletedTag {
    static constexpr std::string_view kName = "Test.Screen_LevelCompleted";
};
struct FailedTag {
    static constexpr std::string_view kName = "Test.Screen_LevelFailed";
};

class PlayWorld : public lifecycle_test::LifecycleWorld<GameManager> {
public:
    static constexpr float kDiscRadius = 0.2f;
    static constexpr int kPoolSize = 3;

    PlayWorld() {
        RegisterGameTypes(world.Types());
        nlohmann::json fields;

        pair = Make<eventHandler>("Pair");
        game->EventHandlerSC = pair;
        group = Object("Discs")->GetTransform();
        first = Disc("Disc_1", firstHandler);
        second = Disc("Disc_2", secondHandler);
        bar = Object("Bar", group)->GetTransform();
        line = Make<engine::LineRenderer>("Line");
        camera = Make<engine::Camera>("Camera");
        endParticle = Effect("EndParticle");
        confetti = Effect("Confetti");
        endParticle->SetActive(false);
        confetti->SetActive(false);
        fields["m_DiscGO"] = Id("Discs");
        fields["m_CubeBetweenGO"] = Id("Bar");
        fields["m_FirstDiscT"] = Id("Disc_1");
        fields["m_SecondDiscT"] = Id("Disc_2");
        fields["m_FirstDiscHandlerSC"] = Id("Disc_1");
        fields["m_SecondDiscHandlerSC"] = Id("Disc_2");
        fields["m_LineRendererBetween"] = Id("Line");
        fields["m_MainCamera"] = Id("Camera");
        fields["m_EndGameParticleGO"] = Id("EndParticle");
        fields["m_ConfettiParticleGO"] = Id("Confetti");

        // The HUD: a full-screen tap button under everything else.
        hudObject = Object("HUD");
        lifecycle_test::Place<engine::Canvas>(hudObject);
        hud = lifecycle_test::Place<ZantrelSDKSlim::HUDManager>(hudObject);
        engine::SceneObject* tap = Object("Input", hudObject->GetTransform());
        auto* rect = lifecycle_test::Place<engine::UiRect>(tap);
        rect->SetAnchors({0, 0}, {1, 1});
        rect->SetSizeDelta({0, 0});
        lifecycle_test::Place<engine::Image>(tap);
        inputButton = lifecycle_test::Place<ZantrelSDKSlim::ExtendedButton>(tap);
        hud->InputButton = inputButton;
        slider = Make<engine::Slider>("Slider", hudObject->GetTransform());
        count = Make<engine::Text>("Count", hudObject->GetTransform());
        countShadow = Make<engine::Text>("CountShadow", hudObject->GetTransform());
        feverPanel = Object("FeverPanel", hudObject->GetTransform());
        fields["m_FeverItemButtons"] = nlohmann::json::array();
        for (int i = 0; i < eventHandler::k_FeverItemCount; ++i) {
            const std::string name = "FeverButton_" + std::to_string(i);
            feverButtons.push_back(Make<engine::Button>(name, feverPanel->GetTransform()));
            fields["m_FeverItemButtons"].push_back(Id(name));
        }
        feverText = Make<engine::Text>("FeverText", hudObject->GetTransform());
        fields["m_FeverItemPanelGO"] = Id("FeverPanel");
        fields["m_FeverText"] = Id("FeverText");
        fields["m_StatusSlider"] = Id("Slider");
        fields["m_TotalCountText2"] = Id("Count");
        fields["m_TotalCountTextShadow"] = Id("CountShadow");

        inputManager = Make<ZantrelSDKSlim::InputManager>("InputManager");
        inputManager->eventHandlerSC = pair;

        pooler = Make<ObjectPooler>("Pooler");
        pooler->pool.tag = "splash";
        pooler->pool.template_ = loader.Load<engine::Template>("templates/Splash.json");
        pooler->pool.size = kPoolSize;

        Make<ZantrelSDKSlim::MenuManager>("MenuManager");
        engine::SceneObject* screens = Object("Screens");
        lifecycle_test::Place<ZantrelSDKSlim::MenuManagerV1::MenuScreensRefs>(screens);
        Screen<CompletedTag>("LevelCompleted", screens);
        Screen<FailedTag>("LevelFailed", screens);

        engine::JsonFieldReader reader(fields, {&m_Ids, nullptr, false}, "play scene");
        pair->Visit(reader);
        EXPECT_FALSE(reader.Error()) << *reader.Error();
    }

    /// Every test ends without an error line unless it says how many it expects.
    ~PlayWorld() {
        Lines errors;
        for (const auto& l : log->Lines())
            if (l.level == engine::LogLevel::Error) errors.push_back(l.text);
        EXPECT_EQ(static_cast<int>(errors.size()), expectedErrors)
            << ::testing::PrintToString(errors);
    }

    GameConfig& Config() { return *GameConfig::Instance(); }
    engine::tween::TweenManager& Tweens() { return engine::tween::Tweens(world); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    /// Frames until `done` holds, at most `limit`; the number run, or -1 when it never held.
    int FramesUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 1; i <= limit; ++i) {
            Frame();
            if (done()) return i;
        }
        return -1;
    }
    /// A started scene at a stored level, the welcome tap given and the pair settled: the
    /// second disc out at the full gap and the bar fitted.
    void StartPlaying(int level = 2) {
        Prefs().SetInt("HighScoreLevel", level);
        Start();
        game->LevelStarted();
        Frames(FramesOf(1.5));
    }
    float Gap() const { return glm::length(first->Position() - second->Position()); }
    /// The level template's copy now in the scene ("Arc(Clone)"), or "".
    std::string CourseInScene() {
        std::string found;
        world.ActiveScene().ForEachObject([&](engine::SceneObject& o) {
            if (o.GetComponent<levelCreate>() && !o.IsDestroyQueued()) found = o.Name();
        });
        return found;
    }

    int expectedErrors = 0;
    engine::Input input{world};
    engine::UiEventSystem ui{world};
    engine::SceneLoader loader{world, DW_PLAY_CONTENT_DIR};

    eventHandler* pair = nullptr;
    engine::Transform* group = nullptr;
    engine::Transform* first = nullptr;
    engine::Transform* second = nullptr;
    engine::Transform* bar = nullptr;
    PlayerHandler* firstHandler = nullptr;
    PlayerHandler* secondHandler = nullptr;
    engine::LineRenderer* line = nullptr;
    engine::Camera* camera = nullptr;
    engine::SceneObject* endParticle = nullptr;
    engine::SceneObject* confetti = nullptr;
    engine::SceneObject* hudObject = nullptr;
    ZantrelSDKSlim::HUDManager* hud = nullptr;
    ZantrelSDKSlim::ExtendedButton* inputButton = nullptr;
    engine::Slider* slider = nullptr;
    engine::Text* count = nullptr;
    engine::Text* countShadow = nullptr;
    engine::SceneObject* feverPanel = nullptr;
    std::vector<engine::Button*> feverButtons;
    engine::Text* feverText = nullptr;
    ZantrelSDKSlim::InputManager* inputManager = nullptr;
    ObjectPooler* pooler = nullptr;

private:
    engine::SceneObject* Object(const std::string& name, engine::Transform* parent = nullptr) {
        engine::SceneObject* o = world.CreateObject(name, parent);
        m_Ids[name] = o;
        return o;
    }
    template <class T>
    T* Make(const std::string& name, engine::Transform* parent = nullptr) {
        return lifecycle_test::Place<T>(Object(name, parent));
    }
    /// An effect that plays whenever it is shown, as the scene's are.
    engine::SceneObject* Effect(const std::string& name) {
        auto* particles = Make<engine::ParticleSystem>(name);
        particles->PlayOnAwake = true;
        return particles->GetSceneObject();
    }
    template <class Tag>
    void Screen(const std::string& name, engine::SceneObject* parent) {
        engine::SceneObject* o = Object(name, parent->GetTransform());
        o->SetActive(false);
        Place<JournalScreen<Tag>>(o)->journal = &journal;
    }
    template <class T>
    static T* Place(engine::SceneObject* o) {
        return lifecycle_test::Place<T>(o);
    }
    static nlohmann::json Id(const std::string& name) { return {{"ref", name}}; }
    /// A hovering disc: a kinematic sphere that feels what it touches.
    engine::Transform* Disc(const std::string& name, PlayerHandler*& handler) {
        engine::SceneObject* o = Object(name, group);
        auto* body = lifecycle_test::Place<engine::Rigidbody>(o);
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
        lifecycle_test::Place<engine::SphereCollider>(o)->SetRadius(kDiscRadius);
        handler = lifecycle_test::Place<PlayerHandler>(o);
        return o->GetTransform();
    }

    engine::ObjectIds m_Ids;
};

}  // namespace play_test
