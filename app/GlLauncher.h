#pragma once
// Which build of discwalk a run needs. `discwalk` itself links no window, audio or GL library, so
// a headless run loads none of them; a run that draws (a window, or headless screenshots) is
// handed to `discwalk-gl`, the same program with the window linked in, which sits next to it.

#include "app/Options.h"

/// True when a window can be opened here (a display is set).
bool HasDisplay();
/// A window where there is a display, or pictures of a headless run.
bool RunDraws(const RunOptions& options);
/// Replaces this process by discwalk-gl with the same arguments. Returns only when that cannot
/// start: 1, after saying why on stderr.
int RunInGlBuild(char** argv);
