/*
 * Walks the content folder, sorts its JSON files into scenes, templates and assets, then loads
 * them to see what breaks. WalkContent only reads and classifies, and its lists drive the rest.
 * LoadScene gives each scene a scratch world of its own, while LoadAssetsAndTemplates puts
 * everything else into a single one. Problems are reported and the run carries on, so one bad file
 * does not hide the next.
 */
#include "app/validate/LoadChecks.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/remote_settings/FirebaseRemoteConfig.h"
#include "app/ContentValidator.h"
#include "app/validate/Report.h"
#include "app/validate/ScratchHost.h"
#include "app/validate/ValueChecks.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/ContentFile.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Template.h"
#include "game/loader/Loader.h"

namespace fs = std::filesystem;

namespace {

/// The content files by kind, each list sorted; problems of single files are reported on the way.
struct ContentFiles {
    std::vector<std::string> scenes, templates, assets;
};

ContentFiles WalkContent(const fs::path& contentDir, Report& report) {
    ContentFiles files;
    // Carries the state of the walk itself: once set, the loop ends and the code after it reports
    // where.
    std::error_code ec;
    std::string last = ".";
    fs::recursive_directory_iterator it(contentDir, ec), end;
    if (ec) report.Problem("content folder '" + contentDir.string() + "': " + ec.message());
    // Error codes throughout: an unreadable folder or a link loop is a problem, not an abort.
    for (; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        std::string rel = entry.path().lexically_relative(contentDir).generic_string();
        // Noted before anything about the entry is tested, so a broken walk can name the entry it
        // had reached even if that one was skipped.
        last = rel;
        // Kept apart from `ec`, so that an entry whose type cannot be read costs one problem and
        // the walk goes on.
        std::error_code typeEc;
        const bool regular = entry.is_regular_file(typeEc);
        if (typeEc) {
            report.Problem(rel + ": " + typeEc.message());
            continue;
        }
        if (!regular || entry.path().extension() != ".json") continue;
        std::string error;
        auto read = engine::ReadContentJson(contentDir, rel, error);
        if (!read) {
            report.Problem(rel + ": " + error);
            continue;
        }
        const nlohmann::json& doc = *read;
        if (!doc.is_object()) {
            report.Problem(rel + ": not a JSON object");
            continue;
        }
        if (rel.starts_with("remote/")) {
            // Remote-config values: each known key must have its value's kind.
            std::string error;
            if (!ZantrelSDKSlim::FirebaseRemoteConfig().CheckFetched(doc, error))
                report.Problem(rel + ": " + error);
            continue;
        }
        // The folder is tested before the keys, so a scene that has an "objects" list is not taken
        // for a template. Scenes are kept by bare name, as LoadScene expects: scenes/Game.json
        // becomes "Game". Templates and assets keep their relative path.
        if (rel.starts_with("scenes/"))
            files.scenes.push_back(entry.path().stem().string());
        else if (doc.contains("objects"))
            files.templates.push_back(rel);
        else if (doc.contains("type"))
            files.assets.push_back(rel);
        else
            report.Problem(rel + ": neither a scene, a template nor an asset");
    }
    if (ec)
        report.Problem("content folder: the walk stopped after '" + last + "': " + ec.message());
    // Directory iteration has no set order; sorting makes the loads and their reports come in the
    // same order on every machine.
    std::sort(files.scenes.begin(), files.scenes.end());
    std::sort(files.templates.begin(), files.templates.end());
    std::sort(files.assets.begin(), files.assets.end());
    return files;
}

void LoadScene(const std::string& scene, const ValidationOptions& options, Report& report) {
    ScratchHost h(options);
    // A failed load does not return early: the step and the log reading below still run, so the
    // logged reasons reach the report too.
    if (!h.host->LoadScene(scene)) report.Problem("scene '" + scene + "' does not load");
    // Start hooks and the first frame run the scene's own set-up.
    h.host->Step(engine::TicksFromSeconds(1.0 / options.fps));
    report.ProblemsFromLog(h, "scene '" + scene + "'");
    // Done after the step, so the values are judged as the scene's own set-up left them.
    h.host->World().ActiveScene().ForEachObject(
        [&](engine::SceneObject& o) { CheckObjectValues(o, "scene '" + scene + "'", report); });
    // A loading scene must lead somewhere: its load would only fail frames later.
    for (Loader* loader : h.host->World().FindObjectsOfType<Loader>(true))
        if (!fs::is_regular_file(options.contentDir / "scenes" / (loader->SceneName + ".json")))
            report.Problem("scene '" + scene + "': the Loader's SceneName '" + loader->SceneName +
                           "' names no scene");
}

/// Assets and templates share one world: each loads once, as the game's references would.
void LoadAssetsAndTemplates(const ContentFiles& files, const ValidationOptions& options,
                            Report& report) {
    // The log of this world is read once at the end, so its error lines are reported under
    // "content files" and not under a single path.
    ScratchHost h(options);
    for (const std::string& rel : files.assets)
        if (!h.host->Loader().LoadAsset(rel)) report.Problem(rel + ": does not load");
    for (const std::string& rel : files.templates) {
        auto* t = h.host->Loader().Load<engine::Template>(rel);
        if (!t) {
            report.Problem(rel + ": does not load as a template");
            continue;
        }
        engine::SceneObject* copy = engine::Instantiate(*t);
        if (!copy) {
            report.Problem(rel + ": cannot be instantiated");
            continue;
        }
        CheckObjectValues(*copy, rel, report);
        // CheckObjectValues is called for one object at a time, so the children are reached
        // through their transforms. The list includes the copy's own transform, which is left out
        // because the root was checked just above.
        for (engine::Transform* kid : copy->GetComponentsInChildren<engine::Transform>(true))
            if (kid != copy->GetTransform()) CheckObjectValues(*kid->GetSceneObject(), rel, report);
        // Removed at once so that copies do not pile up in the shared world and the next template
        // is copied without this one beside it.
        h.host->World().DestroyImmediate(copy);
    }
    report.ProblemsFromLog(h, "content files");
}

}  // namespace

void CheckFilesLoad(const ValidationOptions& options, Report& report) {
    // The walk must come first, as both loading steps work from its lists.
    const ContentFiles files = WalkContent(options.contentDir, report);
    for (const std::string& scene : files.scenes)
        LoadScene(scene, options, report);
    LoadAssetsAndTemplates(files, options, report);
    report.Out() << "files: " << files.scenes.size() << " scene(s), " << files.templates.size()
                 << " template(s), " << files.assets.size() << " asset(s) loaded\n";
}
