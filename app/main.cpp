// discwalk: the game. Headless runs step a fixed frame time and are deterministic for a seed.

#include "app/Options.h"
#include "app/Runner.h"
#include "app/window/WindowRunner.h"

int main(int argc, char** argv) {
    RunOptions options;
    if (auto code = ParseOptions(argc, argv, options)) return *code;
    // A window where there is a display; headless runs draw only when asked for screenshots.
    bool windowed = !options.headless && HasDisplay() && !options.validateContent;
    if (windowed || (options.headless && !options.screenshots.empty())) return RunWindowed(options);
    return RunGame(options);
}
