// Bad content: every case gives one error line that says where the problem is, and leaves
// nothing of the failed load behind.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/scene/ContentFile.h"
#include "tests/engine/scene/SceneTestSupport.h"

namespace scene_test {
namespace {

// One row of the case tables below. The text goes to the path named by the test, and the needles
// are then sought as plain substrings, so their order in the line does not matter. Since empty
// text means no file at all, a row cannot describe an empty file that exists.
struct BadContent {
    const char* what;
    std::string text;                  // written to the file under test; empty: no file
    std::vector<std::string> needles;  // each must appear in the one error line
};

// Valid objects ahead of the bad object "Holder/Kid", so the failure has something to clean up;
// "First" refers forward to "Holder", and the Early component would log a hook if one ran.
std::string SceneWithObject(const std::string& kid, const std::string& firstFields = "{}") {
    // The arguments are spliced in as raw JSON, so they may be wrong on purpose. The fixed objects
    // set up the reference cases: "first" has exactly one Test.Probe, which puts index 1 past the
    // end, and "holder" has just a Test.Late, so a reference from a Test.Probe field to it finds
    // no fitting component.
    return R"({"objects": [
        {"id": "first", "name": "First",
         "components": [{"type": "Test.Probe", "fields": )" +
           firstFields + R"(}],
         "children": [{"name": "Inner", "components": [{"type": "Test.Early"}]}]},
        {"id": "holder", "name": "Holder", "components": [{"type": "Test.Late"}],
         "children": [)" +
           kid + R"(]},
        {"id": "after", "name": "After", "components": [{"type": "Test.Probe"}]}
    ]})";
}

// The body follows the name and a comma, so it must hold at least one key, or the scene becomes a
// syntax error instead of the fault under test. Cases that need another name, or a bad one, call
// SceneWithObject themselves.
std::string SceneWith(const std::string& kidBody, const std::string& firstFields = "{}") {
    return SceneWithObject(R"({"name": "Kid", )" + kidBody + "}", firstFields);
}

// Takes the whole value of "fields", braces included: {"count": 0.5} gives a Kid with one
// Test.Probe whose count is refused.
std::string KidProbe(const std::string& fields) {
    return SceneWith(R"("components": [{"type": "Test.Probe", "fields": )" + fields + "}]");
}

// Zero or fewer times gives an empty string.
std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// An object under "Holder" with its children nested `depth` deep: two JSON levels each.
std::string DeepChildren(int depth) {
    // The openers and closers are repeated equally often, so the text stays valid JSON and depth
    // is the one thing wrong with it. A depth of 200 makes 400 JSON levels, past the bound of 256,
    // although the objects alone would be under it.
    return SceneWithObject(Repeat(R"({"name": "N", "children": [)", depth) + R"({"name": "Kid"})" +
                           Repeat("]}", depth));
}

// A valid settings file. It also stands outside the folder in the path test, where reading it
// would succeed, so a refusal there can come only from the path.
const std::string kFine = R"({"type": "TestSettings", "fields": {"lives": 1}})";

// Each case gets its own world and folder rather than a shared fixture, because the checks compare
// with an empty world and one case's leftovers would blur the next.
class SceneErrorTest : public ::testing::Test {
protected:
    // Runs `load` in a fresh world over a fresh content root holding the case's file, and
    // checks the rules above.
    template <class Load>
    void Check(const BadContent& c, const std::string& file, Load&& load) {
        // A failed ASSERT below leaves Check but not the loop that calls it, so the remaining
        // cases still run; the trace tells which one failed.
        SCOPED_TRACE(c.what);
        TempContent content;
        // Both files are good and present in all cases, so a case that refers to one of them fails
        // for its own reason and not because the file is missing.
        content.Write("resources/Fine.json", kFine);
        content.Write("levels/Tiny.json", R"({"objects": [{"name": "Tiny"}]})");
        if (!c.text.empty()) content.Write(file, c.text);

        // Declared after the folder and before the loader, so destruction runs the other way: the
        // loader, then the world it was given, then the folder.
        engine::World w;
        engine::SceneLoader loader(w, content.Path());
        RegisterTestTypes(w);
        auto cap = std::make_shared<engine::CaptureSink>();
        w.GetLog().AddSink(cap);
        // The journal outlives a single case, so old entries would look like hooks run by this
        // load.
        Journal().clear();
        // Counted once the world, the loader and the types are set up, so handles they hold belong
        // to the baseline and only the load can change the number.
        const size_t live = engine::handles::LiveCount();

        // The load must report failure by its result as well as in the log.
        EXPECT_FALSE(load(w, loader));

        std::vector<std::string> errors;
        // Lines of other levels are ignored: the rule is one error, not one line in all.
        for (const auto& line : cap->Lines())
            if (line.level == engine::LogLevel::Error) errors.push_back(line.text);
        // Must stop here on a mismatch, since the checks below read errors[0]. The message shows
        // the first line found, or nothing when there was none.
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors[0] + "\n...");
        // A line, not a dump: values are quoted in short, control characters escaped.
        EXPECT_LT(errors[0].size(), 600u) << errors[0].substr(0, 600);
        EXPECT_EQ(errors[0].find('\n'), std::string::npos) << errors[0];
        for (const std::string& n : c.needles)
            EXPECT_NE(errors[0].find(n), std::string::npos) << "missing " << n << " in\n"
                                                            << errors[0];
        EXPECT_TRUE(w.ActiveScene().Roots().empty());
        EXPECT_EQ(w.ActiveScene().ObjectCount(), 0u);
        // Matters most where a good asset was read first: First takes resources/Fine.json, then
        // Kid's count of 0.5 is refused, and the asset has to go along with the objects.
        EXPECT_TRUE(w.FindAssetsOfType<engine::Asset>().empty());
        // Catches what the scene and asset lists would not show, such as an object dropped from
        // the scene whose handle is still taken.
        EXPECT_EQ(engine::handles::LiveCount(), live);
        EXPECT_TRUE(Journal().empty()) << "a hook ran: " << Journal().front();
    }
};

TEST_F(SceneErrorTest, BadSceneFiles) {
    // The quotes are part of the needles, so a name has to appear whole: 'count' does not match
    // inside a longer quoted name.
    const std::string file = "'scenes/Bad.json'";
    const std::string kid = "object 'Holder/Kid'";
    const std::string probe = "component 'Test.Probe'";
    // The needles also tell how far a load got. 1e309 is beyond a double (about 1.8e308) and fails
    // while the JSON is read, so just the file is named; 1e39 fits a double but not a float (about
    // 3.4e38), so the error can name the object and field. Likewise 18446744073709551615 is 2^64 -
    // 1, which fits an unsigned 64-bit integer but not int64.
    const std::vector<BadContent> cases = {
        {"JSON syntax error", R"({"objects": [{"name": "A",}]})", {file, "JSON syntax error"}},
        {"not a scene", R"({"things": []})", {file, "objects"}},
        {"unknown component type",
         SceneWith(R"("components": [{"type": "Test.Nope"}])"),
         {file, kid, "unknown component type 'Test.Nope'"}},
        {"int field given a string",
         KidProbe(R"({"count": "seven"})"),
         {file, kid, probe, "'count'"}},
        {"bool field given a number", KidProbe(R"({"flag": 1})"), {file, kid, "'flag'"}},
        {"vector with two numbers", KidProbe(R"({"offset": [1, 2]})"), {file, kid, "'offset'"}},
        {"bad colour string", KidProbe(R"({"tint": "#12345"})"), {file, kid, "'tint'"}},
        {"nested struct field",
         KidProbe(R"({"tuning": {"home": {"weight": true}}})"),
         {file, kid, "'tuning.home.weight'"}},
        {"list element", KidProbe(R"({"numbers": [1, "two"]})"), {file, kid, "'numbers[1]'"}},
        {"list given a number", KidProbe(R"({"numbers": 3})"), {file, kid, "'numbers'"}},
        {"reference given a string", KidProbe(R"({"peer": "holder"})"), {file, kid, "'peer'"}},
        {"reference to a missing id",
         KidProbe(R"({"peer": {"ref": "ghost"}})"),
         {file, kid, probe, "'peer'", "'ghost'"}},
        {"reference to an object without the component",
         KidProbe(R"({"peer": {"ref": "holder"}})"),
         {file, kid, "'peer'", "Test.Probe"}},
        {"component index past the end",
         KidProbe(R"({"peer": {"ref": "first", "index": 1}})"),
         {file, kid, "'peer'"}},
        {"unknown field", KidProbe(R"({"speeed": 2})"), {file, kid, probe, "'speeed'"}},
        {"unknown field among many",
         KidProbe(R"({"count": 1, "flag": true, "label": "x", "lable": "y", "mood": 1,
                      "numbers": [], "offset": [0, 0, 0], "speed": 1, "tint": "#FFFFFF",
                      "turn": [0, 0, 0], "tuning": {"gain": 1}})"),
         {file, kid, probe, "field 'lable': no such field"}},
        {"unknown field after a nested one",
         KidProbe(R"({"tuning": {"home": {"label": "den"}}, "tunning": 1})"),
         {file, kid, probe, "field 'tunning': no such field"}},
        {"unknown nested field",
         KidProbe(R"({"tuning": {"gian": 2}})"),
         {file, kid, "'tuning.gian'"}},
        {"unknown field in a list element",
         KidProbe(R"({"path": [{"label": "a"}, {"lable": "b"}]})"),
         {file, kid, "'path[1].lable'"}},
        {"missing asset",
         KidProbe(R"({"settings": {"asset": "resources/Missing.json"}})"),
         {file, kid, "'settings'", "resources/Missing.json"}},
        {"missing template",
         KidProbe(R"({"levelTemplate": {"asset": "levels/Missing.json"}})"),
         {file, kid, "'levelTemplate'", "levels/Missing.json"}},
        {"asset of another type",
         KidProbe(R"({"settings": {"asset": "levels/Tiny.json"}})"),
         {file, kid, "'settings'", "TestSettings"}},
        {"asset loaded before the failure",
         SceneWith(R"("components": [{"type": "Test.Probe", "fields": {"count": 0.5}}])",
                   R"({"settings": {"asset": "resources/Fine.json"}})"),
         {file, kid, "'count'"}},
        {"node value of the wrong type",
         SceneWith(R"("position": [1, 2])"),
         {file, kid, "'position'"}},
        {"tag not a string", SceneWith(R"("tag": 4)"), {file, kid, "'tag'"}},
        {"name not a string", SceneWithObject(R"({"name": 5})"), {file, "'Holder'", "'name'"}},
        {"unknown object key", SceneWith(R"("positon": [0, 0, 0])"), {file, kid, "'positon'"}},
        {"id used twice", SceneWith(R"("id": "first")"), {file, kid, "'first'"}},
        {"component without a type", SceneWith(R"("components": [{"fields": {}}])"), {file, kid}},
        {"missing scene file", "", {file, "cannot open"}},
        {"number beyond a double", KidProbe(R"({"count": 1e309})"), {file, "JSON value error"}},
        {"number beyond a float", KidProbe(R"({"speed": 1e39})"), {file, kid, "'speed'"}},
        {"vector element beyond a float",
         KidProbe(R"({"offset": [0, -4e38, 0]})"),
         {file, kid, "'offset'"}},
        {"integer beyond int64",
         KidProbe(R"({"count": 18446744073709551615})"),
         {file, kid, "'count'"}},
        {"zero quaternion", SceneWith(R"("rotation": [0, 0, 0, 0])"), {file, kid, "'rotation'"}},
        {"zero quaternion field", KidProbe(R"({"turn": [0, 0, 0, 0]})"), {file, kid, "'turn'"}},
        {"children nested past the bound", DeepChildren(200), {file, "nested deeper than 256"}},
        {"deep array in a field value",
         KidProbe(std::string(R"({"numbers": )") + std::string(100000, '[') +
                  std::string(100000, ']') + "}"),
         {file, "nested deeper than 256"}},
        {"long value is quoted in short",
         KidProbe(R"({"count": ")" + std::string(100000, 'x') + R"("})"),
         {file, kid, "'count'", "xxx..."}},
        {"huge list is quoted in short",
         KidProbe(R"({"flag": [)" + Repeat("[1, 2, 3], ", 20000) + R"(0]})"),
         {file, kid, "'flag'", "[[1, 2, 3]"}},
        {"a huge unknown field name is quoted in short",
         KidProbe(R"({")" + std::string(100000, 'k') + R"(": 2})"),
         {file, kid, "field '" + std::string(200, 'k') + "...': no such field"}},
        {"a huge object name and unknown component type are quoted in short",
         R"({"objects": [{"name": ")" + std::string(100000, 'n') +
             R"(", "components": [{"type": ")" + std::string(100000, 't') + R"("}]}]})",
         {file, std::string(200, 'n') + "...", "type '" + std::string(200, 't') + "...'"}},
        {"key with a newline stays in its line",
         KidProbe(R"({"spe\nerror: forged": 2})"),
         {file, kid, R"('spe\nerror: forged')"}},
        {"absolute asset path",
         KidProbe(R"({"settings": {"asset": "/etc/passwd"}})"),
         {file, kid, "'settings'", "inside the content folder"}},
        {"asset path leaving the folder",
         KidProbe(R"({"settings": {"asset": "resources/../../Fine.json"}})"),
         {file, kid, "'settings'", "'..'"}},
    };
    // The load goes through the world by bare scene name, which stands for scenes/Bad.json. The
    // loader argument is unused here, yet it must be alive: the world learns of the content folder
    // through it.
    for (const BadContent& c : cases)
        Check(c, "scenes/Bad.json",
              [](engine::World& w, engine::SceneLoader&) { return w.LoadSceneNow("Bad"); });
}

// The same rules for files loaded as assets. There is no object path to look for in the settings
// cases, so the needles name the file and the field.
TEST_F(SceneErrorTest, BadSettingsFiles) {
    const std::string file = "'resources/Bad.json'";
    // The size case puts as many letters as the bound allows into the title, and the JSON around
    // them takes the file past it whatever the bound is. In the case with a good fallback,
    // Fine.json is read before "volume" fails and must not stay loaded.
    const std::vector<BadContent> cases = {
        {"missing file", "", {file, "cannot open"}},
        {"JSON syntax error", R"({"type": "TestSettings", )", {file, "JSON syntax error"}},
        {"no type", R"({"fields": {}})", {file, "type"}},
        {"unknown type", R"({"type": "Nope"})", {file, "'Nope'"}},
        {"field of the wrong type",
         R"({"type": "TestSettings", "fields": {"lives": "many"}})",
         {file, "'lives'"}},
        {"unknown field", R"({"type": "TestSettings", "fields": {"livs": 2}})", {file, "'livs'"}},
        {"missing referenced asset",
         R"({"type": "TestSettings", "fields": {"fallback": {"asset": "resources/Missing.json"}}})",
         {file, "'fallback'", "resources/Missing.json"}},
        {"referenced asset loaded before the failure",
         R"({"type": "TestSettings",
             "fields": {"fallback": {"asset": "resources/Fine.json"}, "volume": "loud"}})",
         {file, "'volume'"}},
        {"template with two roots", R"({"objects": [{"name": "A"}, {"name": "B"}]})", {file}},
        {"template root name not a string", R"({"objects": [{"name": 7}]})", {file, "name"}},
        {"number beyond a double",
         R"({"type": "TestSettings", "fields": {"volume": -2e400}})",
         {file, "JSON value error"}},
        {"infinite float",
         R"({"type": "TestSettings", "fields": {"volume": 1e39}})",
         {file, "'volume'", "out of range"}},
        {"file over the size bound",
         R"({"type": "TestSettings", "fields": {"title": ")" +
             std::string(engine::kMaxContentFileBytes, 'x') + R"("}})",
         {file, "file too large"}},
    };
    for (const BadContent& c : cases)
        Check(c, "resources/Bad.json", [](engine::World&, engine::SceneLoader& loader) {
            // Check wants a truth value, so a null asset counts as the failed load.
            return loader.LoadAsset("resources/Bad.json") != nullptr;
        });
}

// Content paths name regular files inside the content folder only, however they are spelled;
// special files are refused before they are opened, so none of these can block or grow.
TEST(ContentPaths, OnlyRegularFilesInsideTheFolderAreRead) {
    // The root handed to the reader is resources/, not the temporary folder itself. That makes
    // outside.json a real, readable file one step beyond the root.
    TempContent content;
    content.Write("resources/Fine.json", kFine);
    content.Write("outside.json", kFine);
    const std::filesystem::path root = content.Path() / "resources";
    // A directory with a file's name, so its kind is the only ground for refusing it.
    std::filesystem::create_directories(root / "folder.json");
    // Reading this device never reaches an end, so a reader that followed the link would not
    // return.
    std::filesystem::create_symlink("/dev/zero", root / "zero.json");
    // A relative target is resolved from the link's own folder, so this leads to outside.json
    // beside resources/.
    std::filesystem::create_symlink("../outside.json", root / "out.json");
    // A link is not refused for being one: its target lies inside the root, so it reads.
    std::filesystem::create_symlink("Fine.json", root / "link.json");
    // The link names itself, so it cannot be resolved to any file.
    std::filesystem::create_symlink("loop.json", root / "loop.json");
    // Opening a pipe for reading normally blocks until a writer comes, and none does here; a check
    // made after opening would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((root / "fifo.json").c_str(), 0600), 0);

    struct PathCase {
        const char* path;
        const char* reason;  // empty: reads
    };
    // The reasons also fix the order of the checks: zero.json is a link out and a device as well,
    // and the link is what gets reported. The empty path shares its reason with the absolute one.
    const PathCase cases[] = {
        {"Fine.json", ""},
        {"./Fine.json", ""},
        {"link.json", ""},
        {"fifo.json", "not a regular file"},
        {"zero.json", "a link leads out"},
        {"out.json", "a link leads out"},
        {"folder.json", "not a regular file"},
        {"loop.json", "cannot open"},
        {"missing.json", "cannot open"},
        {"../outside.json", "'..'"},
        {"/dev/zero", "inside the content folder"},
        {"", "inside the content folder"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        auto doc = engine::ReadContentJson(root, c.path, error);
        // An empty reason begins with the terminating zero, which marks the paths that must read.
        if (*c.reason == 0) {
            // Ends the whole test on failure, because the next line dereferences the document.
            ASSERT_TRUE(doc) << error;
            EXPECT_EQ((*doc)["type"], "TestSettings");
        } else {
            EXPECT_FALSE(doc);
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
}

// These tests take several steps in one world, so they use the shared fixture. None of them clears
// the log, so a count of errors covers the test from its start.
class TemplateErrorTest : public TempSceneFixture {};

// A scene name is a content path too: it cannot climb out of scenes/.
TEST_F(TemplateErrorTest, SceneNamesStayInTheSceneFolder) {
    // The target exists and is valid, so the refusal is due to the ".." and not to a missing file.
    m_Content.Write("levels/Tiny.json", R"({"objects": [{"name": "Tiny"}]})");
    EXPECT_FALSE(m_World.LoadSceneNow("../levels/Tiny"));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("'..'"), std::string::npos) << Errors()[0];
    EXPECT_TRUE(m_World.ActiveScene().Roots().empty());
}

TEST_F(TemplateErrorTest, BadTemplateGivesNoCopy) {
    // The root and its component are fine and the fault sits in the child, so the copy fails with
    // part of it already described and has something to undo.
    m_Content.Write("levels/Broken.json", R"({"objects": [{"name": "Broken",
        "components": [{"type": "Test.Probe"}],
        "children": [{"name": "Part", "components": [{"type": "Test.Probe",
                      "fields": {"other": {"ref": "nobody"}}}]}]}]})");
    // Loading succeeds although "nobody" names no object: references between objects are resolved
    // when a copy is made.
    auto* t = m_Loader.Load<engine::Template>("levels/Broken.json");
    ASSERT_NE(t, nullptr);
    // Taken after the load, so the template, which stays loaded, is not counted as a leftover of
    // the failed copy.
    const size_t live = engine::handles::LiveCount();

    EXPECT_EQ(engine::Instantiate(*t), nullptr);
    std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("levels/Broken.json"), std::string::npos) << errors[0];
    // The object path starts at the template's own root.
    EXPECT_NE(errors[0].find("object 'Broken/Part'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("'other'"), std::string::npos) << errors[0];
    EXPECT_TRUE(m_World.ActiveScene().Roots().empty());
    EXPECT_EQ(engine::handles::LiveCount(), live);
    EXPECT_TRUE(Journal().empty());
}

// Templates that a scene refers to are read when first copied: a level never played is never
// parsed, and a broken one fails its copies, once logged, not the load of the scene.
TEST_F(TemplateErrorTest, AReferredTemplateIsReadAtItsFirstCopy) {
    m_Content.Write("levels/Later.json", R"({"objects": [{"name": "Early"}]})");
    // Two roots make this an invalid template, so the load below stays free of errors only if the
    // file is not read yet.
    m_Content.Write("levels/Broken.json", R"({"objects": [{"name": "A"}, {"name": "B"}]})");
    m_Content.Write("scenes/Refers.json", R"({"objects": [
        {"name": "Later", "components": [{"type": "Test.Probe",
            "fields": {"levelTemplate": {"asset": "levels/Later.json"}}}]},
        {"name": "Broken", "components": [{"type": "Test.Probe",
            "fields": {"levelTemplate": {"asset": "levels/Broken.json"}}}]}]})");
    ASSERT_TRUE(m_Loader.LoadScene(m_World, "Refers"));
    EXPECT_TRUE(Errors().empty());
    // What the file holds when the copy is made is what gets copied.
    m_Content.Write("levels/Later.json", R"({"objects": [{"name": "Late"}]})");
    // Looks the object up by its exact name at each call, so the copies, named with "(Clone)", are
    // not mistaken for it. Nothing is checked for null: the name must be one of the two in the
    // scene.
    auto templateOf = [&](const char* object) {
        return m_World.FindObject(object)->GetComponent<Probe>()->levelTemplate.Get();
    };
    engine::SceneObject* copy = engine::Instantiate(*templateOf("Later"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), "Late(Clone)");
    // The second copy gives the same name as the first.
    EXPECT_EQ(engine::Instantiate(*templateOf("Later"))->Name(), "Late(Clone)");

    EXPECT_EQ(engine::Instantiate(*templateOf("Broken")), nullptr);
    // The second attempt also gives no copy but adds no line, which is why one error is expected
    // for two failures.
    EXPECT_EQ(engine::Instantiate(*templateOf("Broken")), nullptr);
    std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("levels/Broken.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("exactly one root"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace scene_test
