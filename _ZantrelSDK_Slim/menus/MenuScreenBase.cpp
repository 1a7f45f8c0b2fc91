/*
 * Runs opening and closing as chains in which each default step calls the next one directly. An
 * override that neither calls its base nor the following step ends the chain there. The manager is
 * looked up at each notification and skipped when there is none, so a screen can still be shown
 * and hidden without one.
 */
#include "_ZantrelSDK_Slim/menus/MenuScreenBase.h"

#include "_ZantrelSDK_Slim/menus/MenuManagerBase.h"
#include "engine/core/SceneObject.h"

namespace ZantrelSDKSlim::MenuManagerV1 {

void MenuScreenBase::Open() {
    OnScreenOpenStart();
}

void MenuScreenBase::OnScreenOpenStart() {
    if (MenuManagerBase* menus = MenuManagerBase::Instance()) menus->OnMenu_ScreenOpenStart(this);
    OpenAnim();
}

void MenuScreenBase::OpenAnim() {
    GetSceneObject()->SetActive(true);
    // An override that animates has to reach this call when it is done; until then the manager has
    // no record of the screen.
    OnScreenOpenEnd();
}

void MenuScreenBase::OnScreenOpenEnd() {
    if (MenuManagerBase* menus = MenuManagerBase::Instance()) menus->OnMenu_ScreenOpenEnd(this);
}

void MenuScreenBase::Close() {
    OnScreenCloseStart();
}

void MenuScreenBase::OnScreenCloseStart() {
    if (MenuManagerBase* menus = MenuManagerBase::Instance()) menus->OnMenu_ScreenCloseStart(this);
    CloseAnim();
}

void MenuScreenBase::CloseAnim() {
    GetSceneObject()->SetActive(false);
    OnScreenCloseEnd();
}

void MenuScreenBase::OnScreenCloseEnd() {
    if (MenuManagerBase* menus = MenuManagerBase::Instance()) menus->OnMenu_ScreenCloseEnd(this);
}

// The engine has no edit mode: the game is always running when these are reached.
void MenuScreenBase::OpenDebug() {
    Open();
}

void MenuScreenBase::CloseDebug() {
    Close();
}

void MenuScreenBase::Reset() {
    GetSceneObject()->SetActive(!HideOnReset);
}

std::string_view MenuScreenBase::ClassName() const {
    std::string_view full = TypeName();
    // For "A.B.Shop" the last dot is at 3, so the result is "Shop"; a name without a dot is
    // returned whole.
    size_t dot = full.rfind('.');
    return dot == std::string_view::npos ? full : full.substr(dot + 1);
}

void MenuScreenBase::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "HideOnReset", HideOnReset);
}

}  // namespace ZantrelSDKSlim::MenuManagerV1
