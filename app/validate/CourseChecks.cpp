/*
 * Counts the capsules and fever spawners in one copied level template, inspects the item template
 * the spawner refers to, and hands the colliders on to the geometry checks. CheckCourse builds a
 * scratch world and the copy, then passes it to CheckCourseCopy, which works on whatever copy it
 * is given and leaves reading the error log to its caller.
 */
#include "app/validate/CourseChecks.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "app/ContentValidator.h"
#include "app/validate/GeometryChecks.h"
#include "app/validate/Report.h"
#include "app/validate/ScratchHost.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Template.h"
#include "game/gameplay/CapsuleContoller.h"
#include "game/gameplay/FeverItemSpawner.h"
#include "game/gameplay/PlayerHandler.h"
#include "game/gameplay/levelCreate.h"

namespace {

void CheckFeverItem(const engine::Template& item, const std::string& rel, Report& report) {
    // A template that cannot be read has no root: its read logged why, and the log is reported.
    const std::shared_ptr<const nlohmann::json> root = item.Root();
    if (!root) return;
    if (engine::TemplateHoldsComponent(item, FeverItemSpawner::kTypeName))
        report.Problem(rel + ": the fever item template holds a fever spawner");
    // The order of these tests matters: the tag must exist and be a string before get_ref reads
    // it, as get_ref throws on another type.
    auto tag = root->find("tag");
    if (tag == root->end() || !tag->is_string() ||
        tag->get_ref<const std::string&>() != PlayerHandler::k_FeverItemTag)
        report.Problem(rel + ": the fever item template's root is not tagged \"FeverItem\"");
}

}  // namespace

void CheckCourseCopy(engine::SceneObject& level, const std::string& rel, float discRadius,
                     Report& report) {
    // Several levelCreate components may share a level: Counts of 3 and 4 ask for 7 capsules in
    // the whole copy.
    int count = 0;
    for (levelCreate* lc : level.GetComponentsInChildren<levelCreate>(true))
        count += lc->Count;
    auto capsules = level.GetComponentsInChildren<CapsuleContoller>(true);
    if (count != static_cast<int>(capsules.size()))
        report.Problem(rel + ": Count says " + std::to_string(count) + " but the level holds " +
                       std::to_string(capsules.size()) + " capsules");
    // A level with a Count of 0 and no capsules passes the comparison above, so emptiness needs
    // its own test.
    if (capsules.empty()) report.Problem(rel + ": no capsules");

    auto spawners = level.GetComponentsInChildren<FeverItemSpawner>(true);
    if (spawners.size() > 1) report.Problem(rel + ": more than one fever spawner");
    for (FeverItemSpawner* s : spawners) {
        if (const engine::Template* item = s->m_FeverTemplate.Get())
            CheckFeverItem(*item, rel, report);
        else
            report.Problem(rel + ": the fever spawner has no item template");
    }
    CheckCourseColliders(level, rel, discRadius, report);
}

void CheckCourse(const std::string& rel, float discRadius, const ValidationOptions& options,
                 Report& report) {
    ScratchHost h(options);
    auto* t = h.host->Loader().Load<engine::Template>(rel);
    if (!t) return;  // reported by the load checks
    engine::SceneObject* level = engine::Instantiate(*t);
    if (!level) return;
    CheckCourseCopy(*level, rel, discRadius, report);
    // Read last, so that errors logged by the load, the copying and the checks are all included.
    report.ProblemsFromLog(h, rel);
}
