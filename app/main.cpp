// discwalk: the game. Headless runs step a fixed frame time and are deterministic for a seed.
// Built twice from this file: `discwalk` without the window (DW_WITH_GL unset) hands runs that
// draw to `discwalk-gl`, which has it (app/GlLauncher.h).

#include "app/GlLauncher.h"
#include "app/Options.h"
#include "app/Runner.h"
#ifdef DW_WITH_GL
#include "app/window/WindowRunner.h"
#endif

int main(int argc, char** argv) {
    RunOptions options;
    if (auto code = ParseOptions(argc, argv, options)) return *code;
    // A window where there is a display; headless runs draw only when asked for screenshots.
    if (RunDraws(options)) {
#ifdef DW_WITH_GL
        return RunWindowed(options);
#else
        return RunInGlBuild(argv);
#endif
    }
    return RunGame(options);
}
