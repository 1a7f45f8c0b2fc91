// discwalk: the game. Headless runs step a fixed frame time and are deterministic for a seed.

#include "app/Options.h"
#include "app/Runner.h"

int main(int argc, char** argv) {
    RunOptions options;
    if (auto code = ParseOptions(argc, argv, options)) return *code;
    return RunGame(options);
}
