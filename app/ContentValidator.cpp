#include "app/ContentValidator.h"

#include <iostream>

#include "app/validate/CourseChecks.h"
#include "app/validate/LoadChecks.h"
#include "app/validate/PlayChecks.h"
#include "app/validate/Report.h"
#include "app/validate/SceneChecks.h"
#include "app/validate/SettingsChecks.h"

// The checks live under app/validate/, one file per kind, each opening with what it checks and
// what it refuses. They run in this order, which is the order of the lines.
std::vector<std::string> ValidateContent(const ValidationOptions& o, std::ostream& out) {
    Report report(out);
    CheckFilesLoad(o, report);
    const std::vector<std::string> levels = CheckSettings(o, report);
    const float discRadius = CheckGameScene(o, report);
    for (const std::string& rel : levels)
        if (!rel.empty()) CheckCourse(rel, discRadius, o, report);
    if (o.playLevels) PlayEveryLevel(o, report);
    if (report.Problems().empty())
        out << "content: ok\n";
    else
        out << "content: " << report.Problems().size() << " problem(s)\n";
    return report.Problems();
}

int ValidateContent(const std::filesystem::path& contentDir, uint32_t seed, int fps) {
    ValidationOptions o;
    o.contentDir = contentDir;
    o.seed = seed;
    o.fps = fps;
    try {
        return ValidateContent(o, std::cout).empty() ? 0 : 1;
    } catch (const std::exception& e) {
        // The last guard: one problem line and exit 1, with the scratch folders removed on the
        // way out, whatever the system under the checks did (a temp folder that cannot be made).
        std::cout << "problem: the validation stopped: " << e.what() << "\n";
        return 1;
    }
}
