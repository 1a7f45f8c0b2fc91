// discwalk-prebake: prebakes the object pools and exploding objects of scene files in place.
//
//   discwalk-prebake [--content-dir DIR] scenes/Game.json [more scenes...]
//
// Exit 0 when every file was written, 1 when any could not be (nothing is written for it).

#include <CLI/CLI.hpp>
#include <iostream>

#include "tools/prebake/ScenePrebake.h"

int main(int argc, char** argv) {
    CLI::App app{"Prebakes the object pools and exploding objects of scene files in place"};
    std::string contentDir = DW_CONTENT_DIR;
    std::vector<std::string> scenes;
    app.add_option("--content-dir", contentDir, "the content folder")
        ->check(CLI::ExistingDirectory);
    app.add_option("scenes", scenes, "scene files, relative to the content folder")->required();
    CLI11_PARSE(app, argc, argv);

    int status = 0;
    for (const std::string& scene : scenes) {
        prebake::PrebakeReport report = prebake::PrebakeSceneFile(contentDir, scene);
        for (const std::string& error : report.errors)
            std::cerr << "discwalk-prebake: " << scene << ": " << error << "\n";
        if (!report.ok) {
            status = 1;
            continue;
        }
        std::cout << scene << ": prebaked " << report.prebaked.size() << " object(s)";
        for (const std::string& name : report.prebaked)
            std::cout << " '" << name << "'";
        std::cout << "\n";
    }
    return status;
}
