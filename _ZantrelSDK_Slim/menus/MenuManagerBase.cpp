/*
 * Finds screens by class name in the registry and starts their open and close chains. The screens
 * call back into the OnMenu_ handlers, and those callbacks are what add and remove entries in
 * OpenedScreens. Lookups go by class name while the records hold object names, so IsScreenOpened
 * finds the screen first and then searches for its object's name. The game reset reaches this
 * manager between OnEnabled and OnDisabled.
 */
#include "_ZantrelSDK_Slim/menus/MenuManagerBase.h"

#include <algorithm>

#include "_ZantrelSDK_Slim/game_manager/GameManagerBase.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace ZantrelSDKSlim::MenuManagerV1 {

using GameManagerV1::GameManagerBase;

void MenuManagerBase::OnStarted() {
    Singleton<MenuManagerBase>::OnStarted();
}

void MenuManagerBase::OnEnabled() {
    Singleton<MenuManagerBase>::OnEnabled();
    m_GameReset =
        GameManagerBase::OnGameReset().AddScoped(this, &MenuManagerBase::OnCoreLoop_Reset);
}

void MenuManagerBase::OnDisabled() {
    Singleton<MenuManagerBase>::OnDisabled();
    m_GameReset.Disconnect();
}

void MenuManagerBase::OnCoreLoop_Reset() {
    // Done before the registry check, so the records go even without a registry. Reset runs no
    // close chain, so nothing else would remove them.
    OpenedScreens.clear();
    if (!MenuScreensRefs) return;
    // A copy: a screen's activation hook may touch the registry.
    std::vector<engine::Ref<MenuScreenBase>> screens;
    for (const auto& entry : MenuScreensRefs->MenuScreenList)
        screens.push_back(entry.Screen);
    for (const auto& screen : screens)
        if (screen) screen->Reset();
}

void MenuManagerBase::OnMenu_ScreenOpenStart(MenuScreenBase* /*i_MenuScreen*/) {}

// Adds an entry without looking for an earlier one, which is why opens and closes have to balance.
void MenuManagerBase::OnMenu_ScreenOpenEnd(MenuScreenBase* i_MenuScreen) {
    OpenedScreens.push_back(i_MenuScreen->GetSceneObject()->Name());
}

void MenuManagerBase::OnMenu_ScreenCloseStart(MenuScreenBase* /*i_MenuScreen*/) {}

void MenuManagerBase::OnMenu_ScreenCloseEnd(MenuScreenBase* i_MenuScreen) {
    auto it = std::find(OpenedScreens.begin(), OpenedScreens.end(),
                        i_MenuScreen->GetSceneObject()->Name());
    // Takes out one entry, the earliest match. A close with no open recorded, as when CloseAll
    // reaches a hidden screen, changes nothing.
    if (it != OpenedScreens.end()) OpenedScreens.erase(it);
}

// Gives nullptr for a missing registry, an unknown name and a destroyed screen alike, so the
// callers' "Null Ref." message covers all three.
MenuScreenBase* MenuManagerBase::Registered(const std::string& i_MenuScreen) const {
    return MenuScreensRefs ? MenuScreensRefs->MenuScreenList.Find(i_MenuScreen) : nullptr;
}

void MenuManagerBase::OpenMenuScreen(const std::string& i_MenuScreen) {
    if (MenuScreenBase* screen = Registered(i_MenuScreen)) {
        screen->Open();
        return;
    }
    GetWorld().GetLog().Error("Can't open " + i_MenuScreen + " Menu. Null Ref.");
}

void MenuManagerBase::CloseMenuScreen(const std::string& i_MenuScreen) {
    if (MenuScreenBase* screen = Registered(i_MenuScreen)) {
        screen->Close();
        return;
    }
    GetWorld().GetLog().Error("Can't close " + i_MenuScreen + " Menu. Null Ref.");
}

void MenuManagerBase::CloseAll() {
    if (!MenuScreensRefs) return;
    // Copied as in OnCoreLoop_Reset: Close runs overridable steps and activation changes that may
    // touch the registry while the loop is running.
    std::vector<engine::Ref<MenuScreenBase>> screens;
    for (const auto& entry : MenuScreensRefs->MenuScreenList)
        screens.push_back(entry.Screen);
    for (const auto& screen : screens)
        if (screen) screen->Close();
}

bool MenuManagerBase::IsScreenOpened(const std::string& i_MenuScreen) {
    MenuScreenBase* screen = Registered(i_MenuScreen);
    if (!screen) {
        GetWorld().GetLog().Error("Can't check " + i_MenuScreen + " Menu. Null Ref.");
        return false;
    }
    const std::string& name = screen->GetSceneObject()->Name();
    return std::find(OpenedScreens.begin(), OpenedScreens.end(), name) != OpenedScreens.end();
}

void MenuManagerBase::Visit(engine::FieldVisitor& v) {
    Singleton<MenuManagerBase>::Visit(v);
    engine::Field(v, "MenuScreensRefs", MenuScreensRefs);
    engine::Field(v, "OpenedScreens", OpenedScreens);
}

}  // namespace ZantrelSDKSlim::MenuManagerV1
