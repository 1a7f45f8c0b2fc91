// The content validator on the shipped content and on a copy broken the ways authors break it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/ContentValidator.h"
#include "tests/app/AppTestSupport.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

nlohmann::json ReadJson(const std::filesystem::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in);
}

/// A copy of the shipped content in `dir`, to break.
std::filesystem::path CopyOfContent(const app_test::TempDir& dir) {
    const auto content = dir.Path() / "content";
    std::filesystem::copy(DW_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
    return content;
}
void WriteJson(const std::filesystem::path& p, const nlohmann::json& j) {
    std::ofstream(p) << j.dump(2);
}

/// The problems of a content folder, its levels left unplayed.
std::vector<std::string> ValidateWithoutPlay(const std::filesystem::path& content,
                                             std::ostringstream& out) {
    ValidationOptions o;
    o.contentDir = content;
    o.playLevels = false;
    testing::internal::CaptureStdout();  // the demo scene's probe prints
    std::vector<std::string> problems = ValidateContent(o, out);
    testing::internal::GetCapturedStdout();
    return problems;
}

TEST(ContentValidator, TheShippedContentIsCleanAndTheBotFinishesEveryLevel) {
    ValidationOptions o;
    o.contentDir = DW_CONTENT_DIR;
    std::ostringstream out;
    testing::internal::CaptureStdout();  // the demo scene's probe prints
    std::vector<std::string> problems = ValidateContent(o, out);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(problems.empty()) << out.str();

    int levels = 0;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("level ")) {
            ++levels;
            EXPECT_THAT(line, HasSubstr(", bot ")) << line;
        }
    EXPECT_EQ(levels, 14);
    EXPECT_THAT(out.str(), HasSubstr("content: ok"));
    EXPECT_THAT(out.str(), Not(HasSubstr("warning: ")));
}

// Settings that work but should not ship are warnings: the validation still passes.
TEST(ContentValidator, WarnsOfAnEmptyGooglePlayId) {
    app_test::TempDir dir;
    const auto content = CopyOfContent(dir);
    const auto settings = content / "resources/GameSettings.json";
    nlohmann::json doc = ReadJson(settings);
    doc["fields"]["General"]["GooglePlayId"] = "";
    WriteJson(settings, doc);
    std::ostringstream out;
    EXPECT_THAT(ValidateWithoutPlay(content, out), testing::IsEmpty());
    EXPECT_THAT(out.str(), HasSubstr("warning: GameSettings: General.GooglePlayId is empty: "
                                     "\"Rate now\" opens no store page\n"));
    EXPECT_THAT(out.str(), HasSubstr("content: ok"));
}

/// Calls `fn` on every object of a content document, depth first.
template <class Visit>
void ForEachObject(nlohmann::json& objects, const Visit& fn) {
    for (nlohmann::json& o : objects) {
        fn(o);
        if (o.contains("children")) ForEachObject(o["children"], fn);
    }
}

// Birds whose restart heights pass under their end marker never come back; texts that do not
// stand out from what is behind them in every theme cannot be read.
TEST(ContentValidator, ReportsBirdsThatMissTheirMarkerAndTextThatDoesNotRead) {
    app_test::TempDir dir;
    std::filesystem::copy(DW_CONTENT_DIR, dir.Path() / "content",
                          std::filesystem::copy_options::recursive);
    // Every end marker lifted to span y 2 to 10: birds starting below about 1.9 fly under it.
    // The markers live in the game scene or in the scenery it places.
    std::vector<std::filesystem::path> files{dir.Path() / "content/scenes/Game.json"};
    for (const auto& e : std::filesystem::directory_iterator(dir.Path() / "content/scenery"))
        files.push_back(e.path());
    for (const auto& file : files) {
        nlohmann::json doc = ReadJson(file);
        ForEachObject(doc["objects"], [](nlohmann::json& o) {
            if (o.value("name", "") == "BirdEnd") o["position"] = {6, 6, -12};
            // A white fever banner on every ground; a white message over a white backdrop.
            if (o.value("id", "") == "feverText" || o.value("id", "") == "completedText") {
                nlohmann::json kept = nlohmann::json::array();
                for (auto& c : o["components"])
                    if (c["type"] != "ThemeColor") kept.push_back(c);
                o["components"] = kept;
                for (auto& c : o["components"])
                    if (c["type"] == "Text") c["fields"]["m_Color"] = "#FFFFFFFF";
            }
            if (o.value("id", "") == "completedImage")
                for (auto& c : o["components"])
                    if (c["type"] == "Image") c["fields"]["m_Color"] = "#FFFFFF00";
        });
        WriteJson(file, doc);
    }

    std::ostringstream out;
    std::vector<std::string> problems = ValidateWithoutPlay(dir.Path() / "content", out);

    EXPECT_THAT(problems, Contains(AllOf(HasSubstr("bird '"),
                                         HasSubstr("Pigeon_1' starting at "
                                                   "(-2.00, 1.25, 11.00)"),
                                         HasSubstr("flies past its end marker"))));
    EXPECT_THAT(problems, Not(Contains(HasSubstr("(-2.00, 3.50, 11.00)"))))
        << "starts high enough meet the marker";
    EXPECT_THAT(problems, Contains(HasSubstr("text 'HUD/FeverText' #FFFFFF over the ground "
                                             "(#FFF1D0) in theme 1: contrast 1.12, needs 4.50")));
    EXPECT_THAT(problems,
                Not(Contains(AllOf(HasSubstr("'HUD/FeverText'"), HasSubstr("in theme 0")))))
        << "white reads on the dark ground";
    EXPECT_THAT(problems,
                Contains(HasSubstr("text 'Menus/Screen_LevelCompleted/Message' #FFFFFF over "
                                   "'Menus/Screen_LevelCompleted/Image' (#FFFFFF) in theme 0")));
}

TEST(ContentValidator, ReportsCoursesThatBreakTheRules) {
    app_test::TempDir dir;
    std::filesystem::copy(DW_CONTENT_DIR, dir.Path() / "content",
                          std::filesystem::copy_options::recursive);
    const auto level = dir.Path() / "content/levels/Level01.json";
    nlohmann::json doc = ReadJson(level);
    nlohmann::json& root = doc["objects"][0];
    nlohmann::json& capsules = root["children"];
    const std::string first = capsules[0]["name"];
    const std::string second = capsules[1]["name"];
    // A count that does not match, two capsules touching, one where the discs land, and a
    // collider that is not part of the course.
    root["components"][0]["fields"]["Count"] = static_cast<int>(capsules.size()) + 1;
    capsules[1]["position"] = capsules[0]["position"];
    capsules[1]["position"][0] = capsules[0]["position"][0].get<double>() + 0.3;
    capsules[2]["position"] = {0.1, 0.1, 0.1};
    capsules.push_back({{"name", "Rock"},
                        {"position", {3, 0.1, -2}},
                        {"components", {{{"type", "BoxCollider"}}}}});
    WriteJson(level, doc);
    // Scenery the discs could bump into.
    const auto scene = dir.Path() / "content/scenes/Game.json";
    nlohmann::json game = ReadJson(scene);
    game["objects"].push_back({{"name", "Fence"},
                               {"position", {2, 0.2, 4}},
                               {"components", {{{"type", "BoxCollider"}}}}});
    WriteJson(scene, game);
    // A loading scene that would load a scene that is not there.
    const auto loading = dir.Path() / "content/scenes/Loading.json";
    nlohmann::json loader = ReadJson(loading);
    loader["objects"][1]["components"][1]["fields"]["SceneName"] = "Gaem";
    WriteJson(loading, loader);
    // A configuration whose pair would leave the courses' spacing after a fever run.
    const auto config = dir.Path() / "content/resources/GameConfig.json";
    nlohmann::json tuning = ReadJson(config);
    tuning["fields"]["GamePlay"]["DiscDistance"] = 1.6;
    WriteJson(config, tuning);

    ValidationOptions o;
    o.contentDir = dir.Path() / "content";
    o.playLevels = false;
    std::ostringstream out;
    testing::internal::CaptureStdout();
    std::vector<std::string> problems = ValidateContent(o, out);
    testing::internal::GetCapturedStdout();

    const std::string file = "levels/Level01.json: ";
    EXPECT_THAT(problems,
                Contains(HasSubstr(file + "Count says " + std::to_string(capsules.size()) +
                                   " but the level holds " + std::to_string(capsules.size() - 1) +
                                   " capsules")));
    EXPECT_THAT(problems,
                Contains(AllOf(HasSubstr(first), HasSubstr(second), HasSubstr("are too close"))));
    EXPECT_THAT(problems, Contains(HasSubstr("stands on the discs' start point")));
    EXPECT_THAT(problems,
                Contains(HasSubstr("collider on 'Meadow Steps(Clone)/Rock' is neither a capsule "
                                   "nor the fever spawner")));
    EXPECT_THAT(problems,
                Contains(HasSubstr("GameConfig: GamePlay.DiscDistance above the rest gap")));
    EXPECT_THAT(problems, Contains(HasSubstr("Game scene: collider on 'Fence' is at the discs' "
                                             "height but not part of a course")));
    EXPECT_THAT(problems, Contains(HasSubstr("scene 'Loading': the Loader's SceneName 'Gaem' "
                                             "names no scene")));
    EXPECT_THAT(out.str(), HasSubstr("problem(s)"));
}

/// The validator's scratch folders go under TMPDIR while one of these lives.
class TempDirSwap {
public:
    explicit TempDirSwap(const std::filesystem::path& dir) {
        if (const char* old = std::getenv("TMPDIR")) m_Old = old;
        ::setenv("TMPDIR", dir.c_str(), 1);
    }
    ~TempDirSwap() {
        if (m_Old.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", m_Old.c_str(), 1);
    }
    TempDirSwap(const TempDirSwap&) = delete;
    TempDirSwap& operator=(const TempDirSwap&) = delete;

private:
    std::string m_Old;
};

bool IsEmptyFolder(const std::filesystem::path& p) {
    return std::filesystem::is_empty(p);
}

// Values that load but cannot work, and files that cannot be read at all, are problems in the
// report: the validator neither aborts nor passes them, and leaves no scratch folder behind.
TEST(ContentValidator, ReportsDegenerateValuesAndUnreadableFilesWithoutStopping) {
    app_test::TempDir dir;
    const auto content = CopyOfContent(dir);
    const auto scratch = dir.Path() / "tmp";
    std::filesystem::create_directories(scratch);

    const auto level = content / "levels/Level02.json";
    nlohmann::json doc = ReadJson(level);
    nlohmann::json& capsules = doc["objects"][0]["children"];
    capsules[0]["scale"] = {0.4, 0, 0.4};
    capsules[1]["scale"] = {-0.4, 0.3, 0.4};
    capsules[2]["layer"] = 40;
    for (nlohmann::json& c : capsules[3]["components"]) {
        if (c["type"] == "MeshRenderer") c["fields"]["mesh"] = 9;
        if (c["type"] == "Rigidbody") c["fields"]["mass"] = 0;
    }
    WriteJson(level, doc);
    // A fever spawner whose item is its own level.
    const auto fever = content / "levels/Level04.json";
    std::string text;
    {
        std::ifstream in(fever);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string item = "templates/FeverItem.json";
    ASSERT_NE(text.find(item), std::string::npos);
    text.replace(text.find(item), item.size(), "levels/Level04.json");
    std::ofstream(fever) << text;
    // A pool that would make 2^31-1 copies.
    const auto scene = content / "scenes/Game.json";
    nlohmann::json game = ReadJson(scene);
    std::function<void(nlohmann::json&)> grow = [&](nlohmann::json& j) {
        if (j.is_object() && j.contains("size") && j.contains("tag")) j["size"] = 2147483647;
        if (j.is_structured())
            for (auto& e : j)
                grow(e);
    };
    grow(game);
    WriteJson(scene, game);
    // A number beyond a double, a fever item's tag of the wrong type, and a link that loops.
    std::ofstream(content / "levels/Huge.json") << R"({"objects": [{"position": [1e309, 0, 0]}]})";
    nlohmann::json feverItem = ReadJson(content / item);
    feverItem["objects"][0]["tag"] = 5;
    WriteJson(content / item, feverItem);
    std::filesystem::create_symlink("loop.json", content / "loop.json");
    // A delivery key of the wrong shape, and without its pair.
    nlohmann::json settings = ReadJson(content / "resources/GameSettings.json");
    settings["fields"]["Analytics"]["GameAnalyticsSecretKey"] = "not-a-key";
    WriteJson(content / "resources/GameSettings.json", settings);

    ValidationOptions o;
    o.contentDir = content;
    o.playLevels = false;
    std::ostringstream out;
    std::vector<std::string> problems;
    {
        TempDirSwap tmp(scratch);
        testing::internal::CaptureStdout();
        problems = ValidateContent(o, out);
        testing::internal::GetCapturedStdout();
    }
    const std::string at = "levels/Level02.json: 'Soft Wave(Clone)/";
    for (const char* expected :
         {"Capsule_1': scale must be above 0", "Capsule_2': scale must be above 0",
          "Capsule_3': layer 40 is not one of 0..31", "Capsule_4': MeshRenderer.Mesh 9 is no mesh",
          "Capsule_4': Rigidbody.mass must be above 0"})
        EXPECT_THAT(problems, Contains(HasSubstr(at + expected))) << out.str();
    EXPECT_THAT(problems, Contains(HasSubstr("levels/Huge.json: JSON value error")));
    EXPECT_THAT(problems, Contains(HasSubstr("loop.json: ")));
    EXPECT_THAT(problems, Contains(HasSubstr("'tag'")));
    EXPECT_THAT(
        problems,
        Contains(HasSubstr("levels/Level04.json: the fever item template holds a fever spawner")));
    EXPECT_THAT(problems, Contains(HasSubstr("a size of 1 to 64")));
    EXPECT_THAT(problems, Contains("GameSettings: Analytics.GameAnalyticsSecretKey must be empty "
                                   "or 40 hexadecimal digits"));
    EXPECT_THAT(out.str(), Not(HasSubstr("not-a-key"))) << "a key is never shown";
    EXPECT_TRUE(IsEmptyFolder(scratch)) << "scratch folders left behind";
}

// Sizes, durations and speeds the game needs above 0 are refused with the field's path: a capsule
// of no radius or a negative one or height, a fever item of a negative radius, a fever run, a
// screen hold and a bird speed below 0.
TEST(ContentValidator, RefusesSizesDurationsAndSpeedsThatAreNotPositive) {
    app_test::TempDir dir;
    const auto content = CopyOfContent(dir);
    const auto level = content / "levels/Level02.json";
    nlohmann::json doc = ReadJson(level);
    nlohmann::json& capsules = doc["objects"][0]["children"];
    auto collider = [&](int capsule) -> nlohmann::json& {
        for (nlohmann::json& c : capsules[capsule]["components"])
            if (c["type"] == "CapsuleCollider") return c["fields"];
        throw std::runtime_error("no capsule collider");
    };
    collider(0)["radius"] = 0;
    collider(1)["radius"] = -0.5;
    collider(2)["height"] = -2;
    WriteJson(level, doc);
    nlohmann::json item = ReadJson(content / "templates/FeverItem.json");
    for (nlohmann::json& c : item["objects"][0]["components"])
        if (c["type"] == "SphereCollider") c["fields"]["radius"] = -0.3;
    WriteJson(content / "templates/FeverItem.json", item);
    nlohmann::json config = ReadJson(content / "resources/GameConfig.json");
    config["fields"]["GamePlay"]["FeverModeDuration"] = -5;
    config["fields"]["GamePlay"]["BirdMovementRandomStartSpeed"] = -2;
    config["fields"]["GamePlay"]["ScreenTransitionDuration"] = -0.8;
    WriteJson(content / "resources/GameConfig.json", config);

    ValidationOptions o;
    o.contentDir = content;
    o.playLevels = false;
    std::ostringstream out;
    testing::internal::CaptureStdout();
    const std::vector<std::string> problems = ValidateContent(o, out);
    testing::internal::GetCapturedStdout();
    const std::string at = "levels/Level02.json: 'Soft Wave(Clone)/";
    for (const std::string& expected :
         {at + "Capsule_1': CapsuleCollider.radius must be above 0",
          at + "Capsule_2': CapsuleCollider.radius must be above 0",
          at + "Capsule_3': CapsuleCollider.height must be above 0",
          std::string("templates/FeverItem.json: 'FeverItem(Clone)': SphereCollider.radius must be "
                      "above 0"),
          std::string("GameConfig: GamePlay.FeverModeDuration must be above 0"),
          std::string("GameConfig: GamePlay.BirdMovementRandomStartSpeed must be above 0"),
          std::string("GameConfig: GamePlay.ScreenTransitionDuration must not be below 0")})
        EXPECT_THAT(problems, Contains(HasSubstr(expected))) << out.str();
    EXPECT_THAT(problems, Not(Contains(HasSubstr("FeverItemRotationSpeed"))));
}

// Every file the validator reads, made unparsable, is refused by name, whatever reads it next: a
// fever item template that did not parse was once dereferenced by the course checks and crashed
// the validation. The levels are left unplayed but for that file's, run as the command runs.
TEST(ContentValidator, EveryFileThatDoesNotParseIsRefusedByName) {
    app_test::TempDir dir;
    const auto content = CopyOfContent(dir);
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(content))
        if (e.is_regular_file() && e.path().extension() == ".json")
            files.push_back(e.path().lexically_relative(content).generic_string());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 60u) << "the shipped content's files";

    auto breakFile = [&](const std::string& rel) {
        std::string kept;
        {
            std::ifstream in(content / rel);
            kept.assign(std::istreambuf_iterator<char>(in), {});
        }
        std::ofstream(content / rel) << "{";
        return kept;
    };
    for (const std::string& rel : files) {
        SCOPED_TRACE(rel);
        const std::string kept = breakFile(rel);
        std::ostringstream out;
        const std::vector<std::string> problems = ValidateWithoutPlay(content, out);
        EXPECT_THAT(problems, Contains(StartsWith(rel + ": JSON syntax error")));
        EXPECT_THAT(out.str(), HasSubstr("problem(s)"));
        std::ofstream(content / rel) << kept;
    }

    breakFile("templates/FeverItem.json");
    testing::internal::CaptureStdout();
    const int code = ValidateContent(content, 0, 60);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1);
    EXPECT_THAT(out, HasSubstr("problem: templates/FeverItem.json: JSON syntax error"));
    EXPECT_THAT(out, HasSubstr("level 14 (Grand Tour)")) << "every level is still played";
}

// A system whose temporary folder cannot be used gets one problem line and exit code 1.
TEST(ContentValidator, AnUnusableTemporaryFolderIsAProblemNotAnAbort) {
    app_test::TempDir dir;
    std::ofstream(dir.Path() / "file") << "not a folder";
    TempDirSwap tmp(dir.Path() / "file");
    testing::internal::CaptureStdout();
    const int code = ValidateContent(DW_CONTENT_DIR, 0, 60);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1);
    EXPECT_THAT(out, HasSubstr("problem: the validation stopped: "));
}

}  // namespace
