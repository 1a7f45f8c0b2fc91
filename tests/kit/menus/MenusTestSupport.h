#pragma once
// Shared by the menu suites: the kit's lifecycle rig (hub, store, remote settings, analytics and
// a stand-in game manager, so that game resets can be raised) plus a menu manager and a screen
// registry, with screens whose every step is journalled.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "_ZantrelSDK_Slim/game_manager/GameManagerBase.h"
#include "_ZantrelSDK_Slim/menus/MenuManagerBase.h"
#include "_ZantrelSDK_Slim/menus/MenuScreenBase.h"
#include "_ZantrelSDK_Slim/menus/MenuScreensRefs.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "tests/support/kit/KitHub.h"

// The kit cannot see the game: the suite brings a game manager that only adds its type.
namespace ZantrelSDKSlim {
class GameManager : public GameManagerV1::GameManagerBase {
    DW_COMPONENT(GameManager, "ZantrelSDKSlim.GameManager")
};
}  // namespace ZantrelSDKSlim

namespace menus_test {

using test_support::TestWorld;
using Lines = std::vector<std::string>;
using ZantrelSDKSlim::MenuManagerV1::MenuManagerBase;
using ZantrelSDKSlim::MenuManagerV1::MenuScreenBase;
using ZantrelSDKSlim::MenuManagerV1::MenuScreensRefs;

/// Every step of the open and close chains and the activation hooks, as "<object>.<step>".
class RecordingScreen : public MenuScreenBase {
public:
    Lines* journal = nullptr;

    void OnEnabled() override {
        MenuScreenBase::OnEnabled();
        Note("OnEnabled");
    }
    void OnDisabled() override {
        MenuScreenBase::OnDisabled();
        Note("OnDisabled");
    }
    void Open() override {
        Note("Open");
        MenuScreenBase::Open();
    }
    void OnScreenOpenStart() override {
        Note("OnScreenOpenStart");
        MenuScreenBase::OnScreenOpenStart();
    }
    void OpenAnim() override {
        Note("OpenAnim");
        MenuScreenBase::OpenAnim();
    }
    void OnScreenOpenEnd() override {
        Note("OnScreenOpenEnd");
        MenuScreenBase::OnScreenOpenEnd();
    }
    void Close() override {
        Note("Close");
        MenuScreenBase::Close();
    }
    void OnScreenCloseStart() override {
        Note("OnScreenCloseStart");
        MenuScreenBase::OnScreenCloseStart();
    }
    void CloseAnim() override {
        Note("CloseAnim");
        MenuScreenBase::CloseAnim();
    }
    void OnScreenCloseEnd() override {
        Note("OnScreenCloseEnd");
        MenuScreenBase::OnScreenCloseEnd();
    }

private:
    void Note(const std::string& step) {
        if (journal) journal->push_back(GetSceneObject()->Name() + "." + step);
    }
};

class Screen_Alpha : public RecordingScreen {
    DW_COMPONENT(Screen_Alpha, "Test.Menus.Screen_Alpha")
};
class Screen_Beta : public RecordingScreen {
    DW_COMPONENT(Screen_Beta, "Test.Menus.Screen_Beta")
};

/// Journals the screens' notifications, as "menus.<notification>(<object>)".
class RecordingMenuManager : public MenuManagerBase {
    DW_COMPONENT(RecordingMenuManager, "Test.Menus.RecordingMenuManager")

public:
    Lines* journal = nullptr;

    void OnMenu_ScreenOpenStart(MenuScreenBase* i_MenuScreen) override {
        Note("OpenStart", i_MenuScreen);
        MenuManagerBase::OnMenu_ScreenOpenStart(i_MenuScreen);
    }
    void OnMenu_ScreenOpenEnd(MenuScreenBase* i_MenuScreen) override {
        Note("OpenEnd", i_MenuScreen);
        MenuManagerBase::OnMenu_ScreenOpenEnd(i_MenuScreen);
    }
    void OnMenu_ScreenCloseStart(MenuScreenBase* i_MenuScreen) override {
        Note("CloseStart", i_MenuScreen);
        MenuManagerBase::OnMenu_ScreenCloseStart(i_MenuScreen);
    }
    void OnMenu_ScreenCloseEnd(MenuScreenBase* i_MenuScreen) override {
        Note("CloseEnd", i_MenuScreen);
        MenuManagerBase::OnMenu_ScreenCloseEnd(i_MenuScreen);
    }

private:
    void Note(const std::string& what, MenuScreenBase* screen) {
        if (journal) journal->push_back("menus." + what + "(" + screen->Name() + ")");
    }
};

/// The lifecycle rig with a menu manager and, under "Screens", a registry. Nothing is created
/// before Start().
class MenusRig : public test_support::KitWorld<ZantrelSDKSlim::GameManager> {
public:
    MenusRig() {
        menus = Place<RecordingMenuManager>(world.CreateObject("MenuManager"));
        menus->journal = &steps;
        screensObject = world.CreateObject("Screens");
        registry = Place<MenuScreensRefs>(screensObject);
    }

    /// A screen object under the registry, hidden unless `active`.
    template <class S>
    S* AddScreen(const std::string& name, bool active = false,
                 engine::SceneObject* parent = nullptr) {
        engine::SceneObject* object =
            world.CreateObject(name, (parent ? parent : screensObject)->GetTransform());
        object->SetActive(active);
        S* screen = Place<S>(object);
        screen->journal = &steps;
        return screen;
    }

    Lines TakeSteps() { return std::exchange(steps, {}); }
    /// Error lines, in order, leaving out the rig's own (it has no settings asset); hides
    /// TestWorld::Errors, which counts them all.
    Lines Errors() const {
        Lines out;
        for (const auto& line : log->Lines())
            if (line.level == engine::LogLevel::Error && line.text.rfind("[SingletonAsset]", 0))
                out.push_back(line.text);
        return out;
    }

    Lines steps;
    RecordingMenuManager* menus = nullptr;
    engine::SceneObject* screensObject = nullptr;
    MenuScreensRefs* registry = nullptr;
};

}  // namespace menus_test
