// Scenes that place templates: each placement is its own copy of the template's tree, the keys
// the scene gives win over the template's, and references inside a template stay inside it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/scene/SceneTestSupport.h"

namespace scene_test {
namespace {

// A root whose probe points at the root's own child, and a child with a probe of its own.
const char* kLamp = R"({"objects": [
    {"id": "root", "name": "Lamp", "position": [1, 0, 0], "tag": "Lamp",
     "components": [{"type": "Test.Probe", "fields": {"count": 1, "label": "lamp",
                                                        "other": {"ref": "bulb"}}},
                    {"type": "Test.Probe", "fields": {"count": 2}}],
     "children": [{"id": "bulb", "name": "Bulb",
                   "components": [{"type": "Test.Probe", "fields": {"peer": {"ref": "root"}}}]}]}
]})";

class PlacedTemplateTest : public TempSceneFixture {
protected:
    // `objects` is the inside of the JSON array: one or more objects separated by commas, without
    // the brackets. Both files are written before the load because the scene names the template by
    // its path. Calling it again overwrites them, which lets one test go through many scenes.
    bool Load(const std::string& objects) {
        m_Content.Write("templates/Lamp.json", kLamp);
        m_Content.Write("scenes/Room.json", R"({"objects": [)" + objects + "]}");
        return m_World.LoadSceneNow("Room");
    }
};

// The left placement gives no overrides and shows what the template alone yields. The right one
// overrides some keys and must keep the rest, without either placement affecting the other.
TEST_F(PlacedTemplateTest, EachPlacementIsItsOwnCopyWithTheScenesOverrides) {
    ASSERT_TRUE(Load(R"(
        {"id": "left", "template": "templates/Lamp.json"},
        {"id": "right", "template": "templates/Lamp.json", "name": "RightLamp",
         "position": [5, 2, 0], "active": false,
         "components": [{"type": "Test.Probe", "fields": {"label": "right", "peer": {"ref": "user"}}},
                        {"type": "Test.Probe", "index": 1, "fields": {"count": 20}}],
         "children": [{"name": "Shade"}]},
        {"id": "user", "name": "User",
         "components": [{"type": "Test.Probe", "fields": {"other": {"ref": "right"}}}]})"))
        << (Errors().empty() ? "" : Errors().front());

    // Without a name of its own the placement takes the template root's name. The other placement
    // is renamed, so this lookup can only mean the left one.
    engine::SceneObject* left = m_World.FindObject("Lamp");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->Tag(), "Lamp");
    EXPECT_EQ(left->GetTransform()->LocalPosition(), Vec3(1, 0, 0));
    auto leftProbes = left->GetComponents<Probe>();
    ASSERT_EQ(leftProbes.size(), 2u);
    EXPECT_EQ(leftProbes[0]->label, "lamp");
    EXPECT_EQ(leftProbes[1]->count, 2);
    engine::SceneObject* leftBulb = m_World.FindObject("Lamp/Bulb");
    ASSERT_NE(leftBulb, nullptr);
    // Both placements hold a reference to "bulb", and each must resolve it within its own copy.
    // The same check is made for the right one below.
    EXPECT_EQ(leftProbes[0]->other.Get(), leftBulb);
    EXPECT_EQ(leftBulb->GetComponent<Probe>()->peer.Get(), leftProbes[0]);

    // The second placement: renamed, moved, inactive, fields overridden by type and index, the
    // rest from the template, its inner references to its own objects, an extra child.
    engine::Transform* rightNode = m_World.ActiveScene().Roots()[1];
    // Roots keep the order of the scene file, so index 1 is the second placement.
    engine::SceneObject* right = rightNode->GetSceneObject();
    EXPECT_EQ(right->Name(), "RightLamp");
    EXPECT_FALSE(right->ActiveSelf());
    EXPECT_EQ(rightNode->LocalPosition(), Vec3(5, 2, 0));
    EXPECT_EQ(right->Tag(), "Lamp");
    auto rightProbes = right->GetComponents<Probe>();
    ASSERT_EQ(rightProbes.size(), 2u);
    EXPECT_EQ(rightProbes[0]->label, "right");
    // The override for this probe gives only label and peer, so count stays at the template's 1.
    // Overrides are merged field by field and do not replace the component.
    EXPECT_EQ(rightProbes[0]->count, 1);
    // "index": 1 picks the second Test.Probe on the root. The entry without an index went to the
    // first.
    EXPECT_EQ(rightProbes[1]->count, 20);
    // The scene's children are added after the template's and do not replace them, so Bulb stays
    // at 0 and Shade comes at 1.
    ASSERT_EQ(rightNode->ChildCount(), 2);
    engine::SceneObject* rightBulb = rightNode->GetChild(0)->GetSceneObject();
    EXPECT_EQ(rightBulb->Name(), "Bulb");
    EXPECT_EQ(rightProbes[0]->other.Get(), rightBulb);
    EXPECT_EQ(rightBulb->GetComponent<Probe>()->peer.Get(), rightProbes[0]);
    EXPECT_EQ(rightNode->GetChild(1)->GetSceneObject()->Name(), "Shade");

    // The scene's ids: the instance's id names its root; overridden fields refer to the scene.
    Probe* user = ProbeAt("User");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->other.Get(), right);
    // "user" stands after this placement in the file, so an overridden reference may point
    // forward.
    EXPECT_EQ(rightProbes[0]->peer.Get(), user);

    // Inactive placement: not created until it is activated, then created like any object.
    EXPECT_TRUE(leftProbes[0]->IsCreated());
    EXPECT_FALSE(rightProbes[0]->IsCreated());
    right->SetActive(true);
    // The hook has already run when SetActive returns; no step of the world is needed in between.
    EXPECT_EQ(rightProbes[0]->createdCount, 1);
    EXPECT_TRUE(Errors().empty());
}

// The cases share one world, so each failed load must leave it empty for the next one as well as
// for its own checks.
TEST_F(PlacedTemplateTest, BadPlacementsFailTheLoadWithOneLineAndLeaveNothing) {
    struct Case {
        const char* what;
        std::string objects;
        std::vector<std::string> needles;
    };
    // The needles are pieces that the single error line must contain. They name the place and the
    // reason without fixing the whole wording.
    const std::vector<Case> cases = {
        {"missing template file",
         R"({"name": "A", "template": "templates/Nope.json"})",
         {"'scenes/Room.json'", "'A'", "templates/Nope.json", "cannot open"}},
        {"template is not a template",
         R"({"name": "A", "template": "resources/Fine.json"})",
         {"'A'", "not a template"}},
        {"override of a component the root lacks",
         R"({"name": "A", "template": "templates/Lamp.json",
             "components": [{"type": "Test.Late", "fields": {}}]})",
         {"'A'", "Test.Late", "no such component"}},
        {"override index past the end",
         R"({"name": "A", "template": "templates/Lamp.json",
             "components": [{"type": "Test.Probe", "index": 2, "fields": {}}]})",
         {"'A'", "index 2"}},
        {"bad overridden field",
         R"({"name": "A", "template": "templates/Lamp.json",
             "components": [{"type": "Test.Probe", "fields": {"count": "x"}}]})",
         {"'scenes/Room.json'", "'count'"}},
        {"scene refers to an id inside a template",
         R"({"template": "templates/Lamp.json"},
            {"name": "B", "components": [{"type": "Test.Probe", "fields": {"other": {"ref": "bulb"}}}]})",
         {"'B'", "'bulb'"}},
        {"template that places itself",
         R"({"name": "A", "template": "templates/Loop.json"})",
         {"templates/Loop.json", "deeper than 16"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is shared by the cases too. Without clearing it, the count of one error would
        // include those of earlier cases.
        m_Log->Clear();
        // A valid asset of another kind, so the case that uses it fails for its type and not for a
        // missing or broken file.
        m_Content.Write("resources/Fine.json", R"({"type": "TestSettings"})");
        // Placing this template places it again without end, so only the depth limit of 16 stops
        // the load.
        m_Content.Write("templates/Loop.json",
                        R"({"objects": [{"name": "L", "template": "templates/Loop.json"}]})");
        // Counted just before the load and compared after it, so any object or asset the failed
        // load forgot to release shows up.
        const size_t live = engine::handles::LiveCount();
        EXPECT_FALSE(Load(c.objects));
        std::vector<std::string> errors = Errors();
        // The message is built only when the check fails. A list that is not empty then holds at
        // least two errors, so reading errors[1] is in range.
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors[0] + "\n" + errors[1]);
        for (const std::string& n : c.needles)
            EXPECT_NE(errors[0].find(n), std::string::npos) << n << " not in " << errors[0];
        EXPECT_EQ(m_World.ActiveScene().ObjectCount(), 0u);
        EXPECT_TRUE(m_World.FindAssetsOfType<engine::Asset>().empty());
        EXPECT_EQ(engine::handles::LiveCount(), live);
    }
}

}  // namespace
}  // namespace scene_test
