#pragma once
// The presenters that draw: the game's window (SDL2 + OpenGL) and the offscreen frame of headless
// screenshots. Both draw the world with the one GL renderer.
//
// - Window: every frame is drawn and shown. Mouse and keys reach the input service (not in a
//   replay, whose input is the session's); resizing
//   resizes the screen the game and the UI see; focus loss and minimising ask the run to pause,
//   and while paused the presenter waits for events instead of spinning.
// - Offscreen (SDL's offscreen video driver, no display needed): nothing is drawn during the
//   run's frames; a screenshot draws the world as it stands after the frame and saves that, so a
//   long headless run pays for the pictures it takes only.
// - The window also puts the desktop's sound device (SDL2_mixer) and game-controller rumble into
//   the world's services before the first scene loads; offscreen runs stay silent and still, as
//   runs without a presenter are. The game's sound and haptic decisions are the same either way.
// - Both decode videos into pictures. Once a window has shown its first second of frames, the
//   decoder's libraries load on a thread of their own, so that the frame that first shows a
//   video (the end screen of the first level) does not stall for them.
//
// The executable loads this code as the module discwalk-window.so (app/WindowModule.h) through
// the C entry point DwOpenGlPresenter; tests and benchmarks link it directly.

#include "app/run/Presenter.h"

/// The PresenterFactory of the window module.
std::unique_ptr<Presenter> OpenGlPresenter(GameHost& host, const RunOptions& options, bool window,
                                           std::string& error);

/// The module's entry point: OpenGlPresenter under a name that dlsym finds (the caller owns the
/// presenter).
extern "C" Presenter* DwOpenGlPresenter(GameHost& host, const RunOptions& options, bool window,
                                        std::string& error);
