#pragma once
// MenuScreenBase: the base of every full-screen panel the menu manager opens and closes by name.
//
// A screen is shown by making its object active and hidden by making it inactive; whatever it
// animates starts in its own activation hook. Opening and closing are chains of virtual steps, so
// a screen can replace any one of them:
//   Open -> OnScreenOpenStart -> (manager notified) -> OpenAnim (object on) -> OnScreenOpenEnd
//        -> (manager records the screen as opened)
//   Close -> OnScreenCloseStart -> (manager notified) -> CloseAnim (object off)
//         -> OnScreenCloseEnd -> (manager forgets one record of it)
// Reset() shows or hides the screen directly, outside the chains, and so is not recorded.

#include <string_view>

#include "engine/core/Component.h"

namespace ZantrelSDKSlim::MenuManagerV1 {

class MenuScreenBase : public engine::Component {
public:
    /// On a game reset the screen is hidden when set, shown when not.
    bool HideOnReset = true;

    virtual void Open();
    virtual void OnScreenOpenStart();
    virtual void OpenAnim();
    virtual void OnScreenOpenEnd();
    virtual void Close();
    virtual void OnScreenCloseStart();
    virtual void CloseAnim();
    virtual void OnScreenCloseEnd();
    /// Open() / Close() for debug buttons.
    virtual void OpenDebug();
    virtual void CloseDebug();

    /// Shows the screen when HideOnReset is false, hides it when true; no open or close chain.
    void Reset();

    /// The name the registry files the screen under: its class name, without namespaces.
    std::string_view ClassName() const;

    void Visit(engine::FieldVisitor& v) override;
};

}  // namespace ZantrelSDKSlim::MenuManagerV1
