#pragma once
// MenuManagerBase: opens and closes the registered screens by their class name, keeps the list of
// screens that completed opening, and hides the screens when the game is reset.
//
// - It is its own singleton type: MenuManagerBase::Instance() hands out the scene's manager,
//   whichever subclass it is (the game places MenuManager).
// - OpenedScreens holds object names, one entry per completed open: a screen opened twice needs
//   two closes before IsScreenOpened reads false. Screens shown or hidden directly (Reset,
//   HideAllScreens) are not reflected in it.
// - A game reset (GameManagerBase::OnGameReset) empties OpenedScreens and resets every registered
//   screen; level resets do not reach the menus.

#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/core/ExecutionOrder.h"
#include "_ZantrelSDK_Slim/core/Singleton.h"
#include "_ZantrelSDK_Slim/menus/MenuScreenBase.h"
#include "_ZantrelSDK_Slim/menus/MenuScreensRefs.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace ZantrelSDKSlim::MenuManagerV1 {

class MenuManagerBase : public Singleton<MenuManagerBase> {
    DW_COMPONENT(MenuManagerBase, "ZantrelSDKSlim.MenuManagerV1.MenuManagerBase")
    DW_EXECUTION_ORDER(eExecutionOrder::MenuManager)

public:
    /// The registry; it sets itself here when it is created.
    engine::Ref<MenuManagerV1::MenuScreensRefs> MenuScreensRefs;
    /// Object names of the screens that completed opening, in order.
    std::vector<std::string> OpenedScreens;

    void OnStarted() override;
    void OnEnabled() override;
    void OnDisabled() override;

    /// The game-reset handler.
    virtual void OnCoreLoop_Reset();
    virtual void OnMenu_ScreenOpenStart(MenuScreenBase* i_MenuScreen);
    virtual void OnMenu_ScreenOpenEnd(MenuScreenBase* i_MenuScreen);
    virtual void OnMenu_ScreenCloseStart(MenuScreenBase* i_MenuScreen);
    virtual void OnMenu_ScreenCloseEnd(MenuScreenBase* i_MenuScreen);

    void OpenMenuScreen(const std::string& i_MenuScreen);
    void CloseMenuScreen(const std::string& i_MenuScreen);
    /// Runs the close chain of every registered screen, hidden ones included, in order of
    /// registration.
    void CloseAll();
    /// Whether the screen filed under the class name has an open recorded. An unregistered name
    /// is an error: it is logged and reads false.
    bool IsScreenOpened(const std::string& i_MenuScreen);
    /// The screen filed under the class name, or nullptr; never logs.
    MenuScreenBase* FindScreen(const std::string& i_MenuScreen) const {
        return Registered(i_MenuScreen);
    }

    void Visit(engine::FieldVisitor& v) override;

private:
    MenuScreenBase* Registered(const std::string& i_MenuScreen) const;

    engine::ScopedConnection m_GameReset;  // while enabled
};

}  // namespace ZantrelSDKSlim::MenuManagerV1

namespace ZantrelSDKSlim {

/// The game's menu manager; all behaviour is the base's.
class MenuManager : public MenuManagerV1::MenuManagerBase {
    DW_COMPONENT(MenuManager, "ZantrelSDKSlim.MenuManager")
};

}  // namespace ZantrelSDKSlim
