#pragma once
// Presenter: what a run shows its frames on. The game never sees it; a presenter only reads the
// scene (to draw it) and feeds the window's events to the input service, so attaching one never
// changes what the game does.
//
// - none (no presenter at all): plain headless runs;
// - offscreen: frames are drawn only when a picture is taken (headless screenshots);
// - window: every frame is drawn and shown; mouse and keys reach the input service; focus loss
//   and minimising ask the run to pause.
//
// A presenter is made once the world exists (it may add a renderer to the world's systems) and
// destroyed before the world.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/Options.h"

class GameHost;

class Presenter {
public:
    virtual ~Presenter() = default;

    /// Feeds the window's pending events to the input service; false once the window was closed.
    virtual bool PumpEvents() { return true; }
    /// True while the window has lost focus or is minimised: the run holds the game.
    virtual bool WantsPause() const { return false; }
    /// While the window asks for a pause: waits a little for its events instead of spinning.
    virtual void Idle() {}
    /// Shows the frame the world just drew.
    virtual void Present() {}
    /// Frames per second the display shows, 0 when unknown.
    virtual int RefreshRate() const { return 0; }
    /// Writes the world as it stands after the last frame as a PNG; false when it cannot.
    virtual bool SaveScreenshot(const std::filesystem::path& file) = 0;
};

/// Makes the presenter a run asks for (`window` false: offscreen); null with `error` set when no
/// window or GL context can be made. The window library provides the real one.
using PresenterFactory = std::function<std::unique_ptr<Presenter>(
    GameHost& host, const RunOptions& options, bool window, std::string& error)>;
