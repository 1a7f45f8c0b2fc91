// Scenes and templates from arbitrary bytes: loaded into a world set up as the game's, the first
// frame run (creation, start and per-frame hooks of whatever loaded), and copied as a template,
// from its prepared form and from its JSON, which must give the same copy.
// Any crash, sanitizer report, hang or leak is a fault; error lines are the expected outcome.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/GameHost.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/PreparedTemplate.h"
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
    auto* t = host.Loader().Load<engine::Template>("templates/Fuzz.json");
    if (t && t->Prepared()) {
        // What the prepared form builds, the JSON build builds alike; a copy the JSON build
        // refuses is a fault.
        engine::World& world = host.World();
        if (auto prepared = engine::BuildPrepared(world, &host.Loader(), *t->Prepared(), nullptr)) {
            prepared->root->SetName(prepared->root->Name() + "(Clone)");
            world.Awaken(prepared->all);
            engine::Template twin;
            twin.SetPath(t->Path());
            twin.SetRoot(t->Root());
            engine::SceneObject* fromJson = engine::Instantiate(twin);
            if (!fromJson || engine::DumpObject(*fromJson) != engine::DumpObject(*prepared->root))
                __builtin_trap();
            world.DestroyImmediate(fromJson);
            world.DestroyImmediate(prepared->root);
        }
    }
    if (t)
        if (engine::SceneObject* copy = engine::Instantiate(*t)) {
            host.Step(engine::TicksFromSeconds(1.0 / 60));
            host.World().Destroy(copy);
            host.Step(engine::TicksFromSeconds(1.0 / 60));
        }
    return 0;
}
