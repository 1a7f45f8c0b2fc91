#pragma once
// Runs the game: builds the world, loads the first scene, steps frames until a stop condition or
// a quit, and prints the one-line summary.

#include "app/Options.h"

int RunGame(const RunOptions& options);
