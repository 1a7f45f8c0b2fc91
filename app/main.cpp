// discwalk: the game. One runner for every mode (app/Runner.h); the window and the offscreen
// frame of headless screenshots come from the window module, loaded by the runs that draw.

#include "app/Options.h"
#include "app/Runner.h"
#include "app/WindowModule.h"

int main(int argc, char** argv) {
    RunOptions options;
    if (auto code = ParseOptions(argc, argv, options)) return *code;
    return RunGame(options, nullptr, OpenModulePresenter);
}
