#pragma once
// The game's screens in a world built in code: the kit's lifecycle rig with the game's
// GameManager, the menu manager, a canvas holding the registry and the three screens (laid out
// the way the game scene lays them out), the restart buttons, input and the pointer dispatch.
// The screens' scene-set references are filled through the field reader, as a scene file fills
// them. GameConfig is one made in code, so that each test picks its transition time.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/menus/MenuManagerBase.h"
#include "_ZantrelSDK_Slim/menus/MenuScreensRefs.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/scene/JsonFields.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiRect.h"
#include "game/GameTypes.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/GameConfig.h"
#include "game/screens/FailedButtonHandler.h"
#include "game/screens/NextLevelButtonHandler.h"
#include "game/screens/Screen_LevelCompleted.h"
#include "game/screens/Screen_LevelFailed.h"
#include "game/screens/Screen_Welcome.h"
#include "tests/support/kit/KitHub.h"

namespace screens_test {

using Lines = std::vector<std::string>;
using test_support::TestWorld;

/// The first frame at 60 fps whose time has reached `seconds` after the frame it is counted
/// from.
inline int FramesFor(double seconds) {
    return static_cast<int>(std::ceil(seconds * 60 - 1e-6));
}

class ScreensRig : public test_support::KitWorld<ZantrelSDKSlim::GameManager> {
public:
    /// Where the welcome screen's button and the restart buttons sit, in screen pixels.
    static constexpr engine::Vec2 kTapToStart{300, 200};
    static constexpr engine::Vec2 kNextLevel{300, 600};
    static constexpr engine::Vec2 kRetry{300, 900};

    explicit ScreensRig(float transitionSeconds = 1.0f) {
        RegisterGameTypes(world.Types());
        auto config = std::make_unique<GameConfig>();
        config->GamePlay.ScreenTransitionDuration = transitionSeconds;
        world.AddAsset(std::move(config));

        menus = TestWorld::Place<ZantrelSDKSlim::MenuManager>(world.CreateObject("MenuManager"));
        canvasObject = world.CreateObject("Canvas");
        TestWorld::Place<engine::Canvas>(canvasObject);
        registry = TestWorld::Place<ZantrelSDKSlim::MenuManagerV1::MenuScreensRefs>(canvasObject);

        engine::SceneObject* w = ScreenObject("WelcomeScreen");
        welcome = TestWorld::Place<Screen_Welcome>(w);
        tapToStart = MakeButton("TapToStart", w, kTapToStart);
        Fill(*welcome, {{"TapToStart", Ref("TapToStart")}});

        completed = TestWorld::Place<Screen_LevelCompleted>(TransitionParts("Completed", true));
        Fill(*completed, TransitionFields("Completed", true));
        failed = TestWorld::Place<Screen_LevelFailed>(TransitionParts("Failed", false));
        nlohmann::json failedFields = TransitionFields("Failed", false);
        failedFields["TapToContinue"] = nullptr;
        Fill(*failed, failedFields);

        nextLevelButton = MakeButton("NextLevelButton", canvasObject, kNextLevel);
        nextLevel =
            TestWorld::Place<NextLevelButtonHandler>(world.CreateObject("NextLevelHandler"));
        Fill(*nextLevel, {{"ButtonB", Ref("NextLevelButton")}});
        retryButton = MakeButton("RetryButton", canvasObject, kRetry);
        retry = TestWorld::Place<FailedButtonHandler>(world.CreateObject("RetryHandler"));
        Fill(*retry, {{"ButtonB", Ref("RetryButton")}});
    }

    engine::SceneObject* Object(const std::string& id) { return m_Ids.at(id); }
    engine::Transform* Node(const std::string& id) { return Object(id)->GetTransform(); }
    engine::Image* ImageOf(const std::string& id) {
        return Object(id)->GetComponent<engine::Image>();
    }
    bool Shown(const std::string& id) { return Object(id)->ActiveSelf(); }
    bool Shown(const engine::Component* c) { return c->GetSceneObject()->ActiveSelf(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    /// Log lines that start with `prefix`.
    Lines LinesStartingWith(const std::string& prefix) const {
        Lines out;
        for (const auto& line : log->Lines())
            if (line.text.rfind(prefix, 0) == 0) out.push_back(line.text);
        return out;
    }

    engine::Input input{world};
    engine::UiEventSystem events{world};
    ZantrelSDKSlim::MenuManager* menus = nullptr;
    ZantrelSDKSlim::MenuManagerV1::MenuScreensRefs* registry = nullptr;
    engine::SceneObject* canvasObject = nullptr;
    Screen_Welcome* welcome = nullptr;
    Screen_LevelCompleted* completed = nullptr;
    Screen_LevelFailed* failed = nullptr;
    engine::Button* tapToStart = nullptr;
    engine::Button* nextLevelButton = nullptr;
    engine::Button* retryButton = nullptr;
    NextLevelButtonHandler* nextLevel = nullptr;
    FailedButtonHandler* retry = nullptr;

private:
    static nlohmann::json Ref(const std::string& id) { return {{"ref", id}}; }

    engine::SceneObject* Make(const std::string& id, engine::SceneObject* parent) {
        engine::SceneObject* o = world.CreateObject(id, parent->GetTransform());
        m_Ids[id] = o;
        return o;
    }
    /// Screens start hidden.
    engine::SceneObject* ScreenObject(const std::string& id) {
        engine::SceneObject* o = Make(id, canvasObject);
        o->SetActive(false);
        return o;
    }
    engine::UiRect* Rect(engine::SceneObject* o, engine::Vec2 at, engine::Vec2 size) {
        auto* r = TestWorld::Place<engine::UiRect>(o);
        r->SetAnchors({0, 0}, {0, 0});
        r->SetPivot({0.5f, 0.5f});
        r->SetAnchoredPosition(at);
        r->SetSizeDelta(size);
        return r;
    }
    engine::Button* MakeButton(const std::string& id, engine::SceneObject* parent,
                               engine::Vec2 at) {
        engine::SceneObject* o = Make(id, parent);
        Rect(o, at, {200, 100});
        TestWorld::Place<engine::Image>(o);
        return TestWorld::Place<engine::Button>(o);
    }
    /// "<prefix>Screen" with its panels, images (transparent), message (hidden) and, for the
    /// completed screen, the confetti (hidden).
    engine::SceneObject* TransitionParts(const std::string& prefix, bool confetti) {
        engine::SceneObject* screen = ScreenObject(prefix + "Screen");
        for (const char* panel : {"PanelPrevious", "PanelActive"})
            Rect(Make(prefix + panel, screen), {540, 960}, {40, 40});
        for (const char* image : {"Image", "Image2"}) {
            engine::SceneObject* o = Make(prefix + image, screen);
            Rect(o, {540, 960}, {1080, 1920});
            TestWorld::Place<engine::Image>(o)->SetAlpha(0);
        }
        engine::SceneObject* text = Make(prefix + "Text", screen);
        Rect(text, {540, 1200}, {600, 100});
        text->SetActive(false);
        if (confetti) Make(prefix + "Confetti", screen)->SetActive(false);
        return screen;
    }
    nlohmann::json TransitionFields(const std::string& prefix, bool completedScreen) {
        nlohmann::json f = {
            {"m_CircularMotionPanelPrevious", Ref(prefix + "PanelPrevious")},
            {"m_CircularMotionPanelActive", Ref(prefix + "PanelActive")},
            {"m_Image", Ref(prefix + "Image")},
            {"m_Image2", Ref(prefix + "Image2")},
            {"m_Text", Ref(prefix + "Text")},
        };
        if (completedScreen) f["m_ConfettiParticle"] = Ref(prefix + "Confetti");
        return f;
    }
    void Fill(engine::Component& c, const nlohmann::json& fields) {
        engine::JsonFieldReader reader(fields, {&m_Ids, nullptr, false}, "screens rig");
        c.Visit(reader);
        reader.CheckUnknownFields();
        EXPECT_FALSE(reader.Error()) << *reader.Error();
    }

    engine::ObjectIds m_Ids;
};

}  // namespace screens_test
