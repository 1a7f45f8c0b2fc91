#pragma once
// The presenters that draw: the game's window (SDL2 + OpenGL) and the offscreen frame of headless
// screenshots. Both draw the world with the one GL renderer.
//
// - Window: every frame is drawn and shown. Mouse and keys reach the input service; resizing
//   resizes the screen the game and the UI see; focus loss and minimising ask the run to pause,
//   and while paused the presenter waits for events instead of spinning.
// - Offscreen (SDL's offscreen video driver, no display needed): nothing is drawn during the
//   run's frames; a screenshot draws the world as it stands after the frame and saves that, so a
//   long headless run pays for the pictures it takes only.

#include "app/run/Presenter.h"

/// The PresenterFactory of the executable.
std::unique_ptr<Presenter> OpenGlPresenter(GameHost& host, const RunOptions& options, bool window,
                                           std::string& error);
