// record_level_ends: plays the headless autoplay run from a new data folder and prints its level
// ends ("<level> <won|lost> <frame>" per line), the record the play test compares against.
//
//   record_level_ends [--levels N] [--seed N] [--content-dir DIR] >
//   tests/app/autoplay_level_ends.txt

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "app/GameHost.h"
#include "app/LevelEnds.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    CLI::App cli{"Prints the level ends of a headless autoplay run from a new data folder"};
    int levels = 14;
    uint32_t seed = 0;
    std::string content = DefaultContentDir().string();
    cli.add_option("--levels", levels, "Level ends to play")->check(CLI::PositiveNumber);
    cli.add_option("--seed", seed, "The run's seed");
    cli.add_option("--content-dir", content, "Content folder");
    CLI11_PARSE(cli, argc, argv);

    fs::path data = fs::temp_directory_path() / ("dw-level-ends-" + std::to_string(::getpid()) +
                                                 "-" + std::to_string(std::random_device{}()));
    fs::create_directories(data);
    auto ends = PlayLevelEnds(content, data, levels, seed);
    std::error_code ec;
    fs::remove_all(data, ec);

    std::printf("# discwalk --headless --autoplay --levels %d --seed %u, new data folder\n", levels,
                seed);
    std::printf("# level outcome frame\n%s", FormatLevelEnds(ends).c_str());
    if (static_cast<int>(ends.size()) != levels) {
        std::fprintf(stderr, "record_level_ends: the run ended only %zu of %d levels\n",
                     ends.size(), levels);
        return 1;
    }
    return 0;
}
