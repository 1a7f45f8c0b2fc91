#pragma once
// Plays the game in a window (SDL2 + OpenGL): real time, mouse as the pointer, the keyboard's
// debug keys, and the same world set-up as headless runs. `--autoplay` lets the bot play in the
// window. Screenshots (`--screenshot T:FILE`) are taken at game time T; with `--headless` they
// are drawn offscreen on the fixed frame time, so the same seed gives the same picture.

#include "app/Options.h"

/// True when a window can be opened here (a display is set).
bool HasDisplay();
/// The exit code, as RunGame's.
int RunWindowed(const RunOptions& options);
