/*
 * Feeds a sorted list of script actions into a running game, frame by frame. ApplyDue releases the
 * keys held for the frame before, then moves m_Next over the actions now due, and Apply turns each
 * into input, a pause notice or a quit. Click first looks up where its object is on screen. m_Next
 * only moves forward, so no action is played twice.
 */
#include "app/ScriptPlayer.h"

#include <string>

#include "app/GameHost.h"
#include "engine/input/Input.h"
#include "engine/ui/Controls.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiRect.h"

ScriptPlayer::ScriptPlayer(GameHost& host, std::vector<ScriptAction> actions,
                           std::function<void(bool paused)> notifyPause)
    : m_Host(host), m_Actions(std::move(actions)), m_NotifyPause(std::move(notifyPause)) {
    // The default keeps a reference to the host's world, so the host must outlive this player, as
    // m_Host needs too.
    if (!m_NotifyPause) m_NotifyPause = [&world = host.World()](bool p) { world.NotifyPause(p); };
}

void ScriptPlayer::ApplyDue(engine::Ticks runTime) {
    engine::Input& input = m_Host.Input();
    // Modifiers of last frame's combination.
    for (engine::Key key : m_HeldKeys)
        input.ReleaseKey(key);
    m_HeldKeys.clear();
    // Several actions can fall into one frame: with actions at 0.5 and 0.51, a frame reaching 0.52
    // applies both. A pause does not stop the loop, so a later resume is still reached.
    while (m_Next < m_Actions.size() &&
           engine::TicksFromSeconds(m_Actions[m_Next].seconds) <= runTime)
        Apply(m_Actions[m_Next++]);
}

void ScriptPlayer::Apply(const ScriptAction& a) {
    engine::Input& input = m_Host.Input();
    engine::World& world = m_Host.World();
    const engine::Vec2 centre = input.ScreenSize() * 0.5f;
    switch (a.kind) {
        case ScriptActionKind::Tap:
            input.Tap(centre);
            break;
        case ScriptActionKind::Down:
            input.PointerDown(centre);
            break;
        case ScriptActionKind::Up:
            input.PointerUp(centre);
            break;
        case ScriptActionKind::Key:
            // Presses all keys but the last: for LeftShift+R only LeftShift, remembered for
            // release at the next ApplyDue. ParseKeys guarantees at least one key, which back()
            // below needs.
            for (size_t i = 0; i + 1 < a.keys.size(); ++i) {
                input.PressKey(a.keys[i]);
                m_HeldKeys.push_back(a.keys[i]);
            }
            input.TapKey(a.keys.back());
            break;
        case ScriptActionKind::Click:
            Click(a);
            break;
        case ScriptActionKind::Pause:
            // A second pause in a row sends no second notice. The flag changes before the notice,
            // so a callback reading Paused() sees the new state.
            if (!m_Paused) {
                m_Paused = true;
                m_NotifyPause(true);
            }
            break;
        case ScriptActionKind::Resume:
            if (m_Paused) {
                m_Paused = false;
                m_NotifyPause(false);
            }
            break;
        case ScriptActionKind::Quit:
            world.App().Quit();
            break;
    }
}

void ScriptPlayer::Click(const ScriptAction& a) {
    engine::World& world = m_Host.World();
    const std::string where = "Script: line " + std::to_string(a.line) + ": click '" +
                              engine::EscapeControlCharacters(a.path) + "'";
    engine::SceneObject* object = world.FindObject(a.path);
    if (!object) {
        world.GetLog().Error(where + ": no active object at that path");
        return;
    }
    auto* button = object->GetComponent<engine::UiSelectable>();
    auto* rect = object->GetComponent<engine::UiRect>();
    // Both parts are needed: the selectable to compare with what lies under the point, the
    // rectangle to find the point.
    if (!button || !rect) {
        world.GetLog().Error(where + ": the object is not a button");
        return;
    }
    const engine::Vec2 point = rect->ScreenRect().Center();
    engine::UiSelectable* target = m_Host.Ui().TargetAt(point);
    // Only warns, and a null target is reported as "nothing"; the tap below is sent either way.
    if (target != button)
        world.GetLog().Warning(where + ": covered by " +
                               (target ? "'" + target->Name() + "'" : std::string("nothing")) +
                               " at its centre");
    m_Host.Input().Tap(point);
}
