// discwalk: the game. One runner for every mode (app/Runner.h); the window and the offscreen
// frame of headless screenshots come from the GL presenters.

#include "app/Options.h"
#include "app/Runner.h"
#include "app/window/GlPresenter.h"

int main(int argc, char** argv) {
    RunOptions options;
    if (auto code = ParseOptions(argc, argv, options)) return *code;
    return RunGame(options, nullptr, OpenGlPresenter);
}
