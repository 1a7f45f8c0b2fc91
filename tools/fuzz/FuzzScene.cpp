// Scenes and templates from arbitrary bytes: loaded into a world set up as the game's, the first
// frame run (creation, start and per-frame hooks of whatever loaded), and copied as a template.
// Any crash, sanitizer report, hang or leak is a fault; error lines are the expected outcome.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/GameHost.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Template.h"
#include "tools/fuzz/FuzzContent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::ContentCopy& content = fuzz::ContentCopy::Get();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    content.Write("scenes/Fuzz.json", bytes);
    content.Write("templates/Fuzz.json", bytes);

    HostSettings settings;
    settings.contentDir = content.Root();
    settings.dataDir = content.Data();
    GameHost host(settings);
    if (host.LoadScene("Fuzz")) host.Step(engine::TicksFromSeconds(1.0 / 60));
    if (auto* t = host.Loader().Load<engine::Template>("templates/Fuzz.json"))
        if (engine::SceneObject* copy = engine::Instantiate(*t)) {
            host.Step(engine::TicksFromSeconds(1.0 / 60));
            host.World().Destroy(copy);
            host.Step(engine::TicksFromSeconds(1.0 / 60));
        }
    return 0;
}
