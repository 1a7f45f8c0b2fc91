#include "app/live/TuningEdits.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "_ZantrelSDK_Slim/settings/GameSettings.h"
#include "app/GameHost.h"
#include "app/validate/CourseChecks.h"
#include "app/validate/GeometryChecks.h"
#include "app/validate/Report.h"
#include "app/validate/SettingsChecks.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/ContentFile.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Template.h"
#include "game/config/GameConfig.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/eventHandler.h"

namespace {

constexpr std::string_view kConfig = "resources/GameConfig.json";
constexpr std::string_view kSettings = "resources/GameSettings.json";
constexpr std::string_view kCourses = "levels/";

/// Keeps the error lines logged while a file is read and checked, for the report.
class LogTaken {
public:
    explicit LogTaken(engine::Log& log)
        : m_Log(log), m_Sink(std::make_shared<engine::CaptureSink>()) {
        m_Log.AddSink(m_Sink);
    }
    ~LogTaken() { m_Log.RemoveSink(m_Sink); }
    const engine::CaptureSink& Lines() const { return *m_Sink; }

private:
    engine::Log& m_Log;
    std::shared_ptr<engine::CaptureSink> m_Sink;
};

/// Reads the settings asset `path` apart and checks it; the new asset when it passes.
std::unique_ptr<engine::Asset> CheckedSettings(GameHost& host, const std::string& path,
                                               const nlohmann::json& doc, Report& report) {
    LogTaken taken(host.World().GetLog());
    std::string error;
    std::unique_ptr<engine::Asset> fresh = host.Loader().ReadDetachedAsset(path, doc, error);
    if (!fresh)
        report.Problem(error);
    else if (auto* config = dynamic_cast<GameConfig*>(fresh.get()))
        CheckGameConfig(*config, report);
    else if (auto* settings = dynamic_cast<GameSettings*>(fresh.get()))
        CheckGameSettings(*settings, report);
    report.ProblemsFromLog(taken.Lines(), path);
    return fresh;
}

/// The discs' footprint in the running game, which a course keeps clear at its start.
float DiscRadius(engine::World& world) {
    auto* game = world.FindObjectOfType<ZantrelSDKSlim::GameManager>(true);
    const eventHandler* pair = game ? game->EventHandlerSC.Get() : nullptr;
    return pair ? DiscFootprintRadius(*pair) : 0.0f;
}

/// Reads the course `path` and checks a copy of it; the template when it passes.
std::unique_ptr<engine::Template> CheckedCourse(GameHost& host, const std::string& path,
                                                nlohmann::json doc, Report& report) {
    engine::World& world = host.World();
    LogTaken taken(world.GetLog());
    auto fresh = std::make_unique<engine::Template>();
    fresh->SetPath(path);
    std::string error;
    if (!engine::ReadTemplateFrom(*fresh, std::move(doc), error)) {
        report.Problem(path + ": " + error);
        return nullptr;
    }
    // The copy is built inactive: none of its components is created, so it counts no capsule
    // and touches nothing of the game.
    auto quiet = std::make_shared<nlohmann::json>(*fresh->Root());
    (*quiet)["active"] = false;
    engine::Template inactive;
    inactive.SetPath(path);
    inactive.SetRootName(fresh->RootName());
    inactive.SetRoot(std::move(quiet));
    if (engine::SceneObject* copy = engine::Instantiate(inactive)) {
        CheckCourseCopy(*copy, path, DiscRadius(world), report);
        world.DestroyImmediate(copy);
    }
    report.ProblemsFromLog(taken.Lines(), path);
    return fresh;
}

}  // namespace

bool TuningEdits::Takes(std::string_view path) {
    return path == kConfig || path == kSettings ||
           (path.starts_with(kCourses) && path.ends_with(".json") &&
            path.find('/', kCourses.size()) == std::string_view::npos);
}

bool TuningEdits::Apply(const std::string& path, std::string_view bytes) {
    engine::World& world = m_Host.World();
    engine::Log& log = world.GetLog();
    std::ostringstream lines;
    Report report(lines);
    std::string error;
    std::optional<nlohmann::json> doc = engine::ParseJsonBounded(bytes, error);
    const bool course = path.starts_with(kCourses);
    std::unique_ptr<engine::Asset> settings;
    std::unique_ptr<engine::Template> template_;
    if (!doc)
        report.Problem(path + ": " + error);
    else if (!doc->is_object())
        report.Problem(path + ": not a JSON object");
    else if (course)
        template_ = CheckedCourse(m_Host, path, std::move(*doc), report);
    else
        settings = CheckedSettings(m_Host, path, *doc, report);

    // The live asset or template, read first if nothing read it yet, so that a replay (whose
    // content has the file as the session started) ends in the same place.
    engine::Asset* live = nullptr;
    if (report.Problems().empty()) {
        live = course ? m_Host.Loader().ReadTemplate(path, error)
                      : m_Host.Loader().ReadAsset(path, error);
        if (!live) report.Problem(error);
    }
    if (live && settings && !m_Host.Loader().AssignAsset(*live, *settings, error))
        report.Problem(error);
    for (const std::string& warning : report.Warnings())
        log.Warning("Live tuning: " + path + ": " + warning);
    if (!report.Problems().empty()) {
        for (const std::string& problem : report.Problems())
            log.Error("Live tuning: " + path + " refused, the old values stay: " + problem);
        return false;
    }
    if (auto* t = dynamic_cast<engine::Template*>(live)) {
        t->SetRootName(template_->RootName());
        t->SetName(template_->RootName());
        t->SetRoot(template_->Root());
        t->SetPrepared(template_->Prepared());
        log.Info("Live tuning: took " + path + "; the course plays it from its next load");
        return true;
    }
    if (dynamic_cast<GameConfig*>(live)) GameConfig::TuningChanged();
    log.Info("Live tuning: took " + path);
    return true;
}
