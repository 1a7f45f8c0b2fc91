#pragma once
// ScriptPlayer: plays a parsed script into a running game. Before each frame the runner hands it
// the run time the frame will reach; every action due by then is applied, in order, as input
// for that frame (engine/input/Input.h: injected input belongs to the next frame to begin).
//
// - tap, down, up: the pointer at the screen centre.
// - key: the keys before the last are pressed for this frame and released for the next; the
//   last is tapped, so "LeftShift+R" reads as Left Shift held while R is pressed.
// - click: a tap at the centre of the named object's rectangle, the way a finger clicks it. A
//   missing object or one without a button logs an error line and is skipped; a button covered
//   by something else logs a warning and the tap goes where a finger's would.
// - pause and resume: the application's pause notices; while paused the runner holds the game's
//   clock (Paused()).
// - quit: asks the application to quit.

#include <cstddef>
#include <functional>
#include <vector>

#include "app/Script.h"
#include "engine/core/Time.h"

class GameHost;

class ScriptPlayer {
public:
    /// `notifyPause` sends the application's pause notices (the world's own by default).
    ScriptPlayer(GameHost& host, std::vector<ScriptAction> actions,
                 std::function<void(bool paused)> notifyPause = {});

    /// Applies the actions due at or before `runTime`.
    void ApplyDue(engine::Ticks runTime);
    bool Paused() const { return m_Paused; }
    bool Finished() const { return m_Next >= m_Actions.size(); }

private:
    void Apply(const ScriptAction& action);
    void Click(const ScriptAction& action);

    GameHost& m_Host;
    std::vector<ScriptAction> m_Actions;
    size_t m_Next = 0;
    std::vector<engine::Key> m_HeldKeys;
    std::function<void(bool)> m_NotifyPause;
    bool m_Paused = false;
};
