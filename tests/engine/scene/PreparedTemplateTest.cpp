// Templates read by the loader are prepared, and a copy built from the prepared form is the copy
// the JSON build makes; what the prepared build does not take falls back to the JSON build, which
// reports it, and nothing of the attempt stays behind.

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/scene/PreparedTemplate.h"
#include "engine/scene/Template.h"
#include "tests/engine/scene/SceneTestSupport.h"

namespace scene_test {
namespace {

using engine::SceneObject;
using engine::Template;

class PreparedTemplateTest : public TempSceneFixture {
protected:
    PreparedTemplateTest() {
        m_Content.Write("resources/TestSettings.json",
                        R"({"type": "TestSettings", "fields": {"lives": 4}})");
        m_Content.Write("levels/Other.json", R"({"objects": [{"name": "Other"}]})");
    }

    /// The template written at `path`, as the loader reads it.
    Template* Load(const std::string& path, const std::string& text) {
        m_Content.Write(path, text);
        return m_Loader.Load<Template>(path);
    }

    /// A template of the same description that has no prepared form, so copies of it are built
    /// from the JSON.
    static std::unique_ptr<Template> JsonTwin(const Template& t) {
        auto twin = std::make_unique<Template>();
        twin->SetPath(t.Path());
        twin->SetRoot(t.Root());
        return twin;
    }

    /// A copy's dump and the creation hooks it ran.
    std::pair<std::string, std::vector<std::string>> CopyOf(const Template& t) {
        Journal().clear();
        SceneObject* copy = engine::Instantiate(t);
        if (!copy) return {"no copy", Journal()};
        return {engine::DumpObject(*copy), Journal()};
    }
};

// Every kind of value the engine reads: the node's values, an inactive child, a disabled
// component, references to objects, nodes and components (picked by type and index), to assets
// and templates, colours both ways, Euler and quaternion rotations, lists, structs in lists and
// nested structs, components of one type whose fields name the same keys; and a template with
// nothing but defaults.
TEST_F(PreparedTemplateTest, CopiesFromThePreparedFormAreTheJsonBuildsCopies) {
    const char* const kTemplates[] = {
        R"({"objects": [{"id": "root", "name": "Root", "tag": "Player", "layer": 3,
            "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
            "components": [
              {"type": "Test.Probe", "fields": {"flag": true, "count": -4, "speed": 2.25,
                "label": "root", "offset": [1, 0.5, -2], "turn": [0, 0, 0.70710677, 0.70710677],
                "tint": "#336699CC", "mood": 2, "other": {"ref": "kid"}, "node": {"ref": "kid"},
                "peer": {"ref": "kid", "component": "Test.Probe", "index": 1},
                "part": {"ref": "kid", "component": "Test.Late"},
                "settings": {"asset": "resources/TestSettings.json"},
                "levelTemplate": {"asset": "levels/Other.json"}, "numbers": [1, 2, 3],
                "path": [{"label": "a", "at": [1, 2, 3], "weight": 2}, {"label": "b"}],
                "tuning": {"gain": 0.5, "home": {"label": "far", "weight": 9}}}},
              {"type": "Test.Early", "enabled": false}],
            "children": [
              {"id": "kid", "name": "Kid", "active": false, "rotation": [0.5, 0.5, 0.5, 0.5],
               "components": [{"type": "Test.Probe", "fields": {"tint": [0.1, 0.2, 0.3],
                                                                 "other": null}},
                              {"type": "Test.Probe", "fields": {"count": 9, "speed": 3}},
                              {"type": "Test.Late"}],
               "children": [{"name": "Grandchild", "components": [{"type": "Test.Probe",
                             "fields": {"peer": {"ref": "root"}, "turn": [10, 20, 30]}}]}]},
              {"name": "Second", "components": [{"type": "Test.Probe",
               "fields": {"peer": {"ref": "kid", "index": 1}, "turn": [0, 45, 0]}}]}]}]})",
        R"({"objects": [{}]})",
    };
    for (size_t i = 0; i < std::size(kTemplates); ++i) {
        const char* text = kTemplates[i];
        SCOPED_TRACE(text);
        Template* t = Load("levels/T" + std::to_string(i) + ".json", text);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->Prepared(), nullptr);
        // The prepared build itself takes it (a copy from the JSON would pass the rest too).
        auto prepared = engine::BuildPrepared(m_World, &m_Loader, *t->Prepared(), nullptr);
        ASSERT_TRUE(prepared.has_value());
        m_World.DestroyImmediate(prepared->root);
        const auto twin = JsonTwin(*t);
        EXPECT_EQ(CopyOf(*t), CopyOf(*twin));
        EXPECT_EQ(CopyOf(*t), CopyOf(*twin)) << "a second copy";
        EXPECT_TRUE(Errors().empty());
    }
}

// Values the JSON reader refuses end the prepared build: no copy, the JSON build's error line,
// and no object or handle left of the attempt.
TEST_F(PreparedTemplateTest, WhatTheJsonBuildRefusesGivesItsErrorAndLeavesNothing) {
    const char* const kFields[] = {
        R"("count": 1.5)",
        R"("count": 3000000000)",
        R"("count": -3000000000)",
        R"("speed": 1e39)",
        R"("label": 5)",
        R"("flag": 1)",
        R"("offset": [1, 2])",
        R"("offset": [1e39, 0, 0])",
        R"("turn": [0, 0, 0, 0])",
        R"("tint": "#12")",
        R"("other": {"ref": "nobody"})",
        R"("peer": {"ref": "plain"})",
        R"("other": 3)",
        R"("settings": {"asset": "resources/Missing.json"})",
        R"("settings": {"asset": "levels/Other.json"})",
        R"("numbers": 3)",
        R"("path": [{"at": "x"}])",
        R"("tuning": {"loud": true, "volume": 1})",
        R"("bogus": 1)",
    };
    for (size_t i = 0; i < std::size(kFields); ++i) {
        const char* fields = kFields[i];
        SCOPED_TRACE(fields);
        Template* t = Load("levels/Bad" + std::to_string(i) + ".json",
                           std::string(R"({"objects": [{"name": "Bad", "children": [{"id": "plain",
                               "name": "Plain"}], "components": [{"type": "Test.Probe", "fields": {)") +
                               fields + "}}]}]}");
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->Prepared(), nullptr);
        const size_t live = engine::handles::LiveCount();
        EXPECT_EQ(engine::Instantiate(*t), nullptr);
        EXPECT_TRUE(m_World.ActiveScene().Roots().empty());
        EXPECT_EQ(engine::handles::LiveCount(), live);
        const std::vector<std::string> prepared = Errors();
        m_Log->Clear();
        EXPECT_EQ(engine::Instantiate(*JsonTwin(*t)), nullptr);
        EXPECT_EQ(prepared, Errors());
        EXPECT_EQ(prepared.size(), 1u);
        m_Log->Clear();
        m_World.FlushDestroyQueue();
    }
}

// A description in any other form has no prepared form: its copies are the JSON build's.
TEST_F(PreparedTemplateTest, OtherFormsAreNotPrepared) {
    const char* const kTemplates[] = {
        R"({"objects": [{"name": "A", "template": "levels/Other.json"}]})",
        R"({"objects": [{"name": "A", "colour": 1}]})",
        R"({"objects": [{"name": "A", "children": [{"name": 5}]}]})",
        R"({"objects": [{"name": "A", "components": {}}]})",
        R"({"objects": [{"name": "A", "components": [{"type": "Test.Probe", "fields": []}]}]})",
        R"({"objects": [{"name": "A", "components": [{"type": "Test.Probe", "on": true}]}]})",
        R"({"objects": [{"name": "A", "children": [{"id": "x"}, {"id": "x"}]}]})",
    };
    for (size_t i = 0; i < std::size(kTemplates); ++i) {
        const char* text = kTemplates[i];
        SCOPED_TRACE(text);
        Template* t = Load("levels/Odd" + std::to_string(i) + ".json", text);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Prepared(), nullptr);
    }
}

}  // namespace
}  // namespace scene_test
