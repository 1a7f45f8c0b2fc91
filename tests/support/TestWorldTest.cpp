// The harness itself: an override reaches what it names, and one that names nothing, or an
// error count that does not match, fails the test instead of passing it unseen.

#include "tests/support/TestWorld.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/TempDir.h"

namespace test_support {
namespace {

class Counter final : public engine::Component {
    DW_COMPONENT(Counter, "Test.Counter")

public:
    int count = 1;
    void Visit(engine::FieldVisitor& v) override { Field(v, "count", count); }
};

constexpr const char* kRoom = R"({"objects": [
    {"id": "a", "name": "A", "components": [{"type": "Test.Counter", "fields": {"count": 3}}]},
    {"id": "b", "name": "B", "components": [{"type": "Test.Counter"}]}]})";

/// A world on a content folder holding the scene "Room".
struct RoomWorld {
    TempDir content;
    TestWorld rig{{.contentDir = content.Path()}};
    RoomWorld() {
        content.Write("scenes/Room.json", kRoom);
        rig.world.Types().RegisterComponent<Counter>();
    }
    int CountOf(const char* object) { return rig.Find<Counter>(object)->count; }
};

TEST(TestWorld, OverridesChangeWhatTheyNameAndNothingElse) {
    RoomWorld w;
    w.rig.OverrideField("scenes/Room.json", "b", "Test.Counter", "count", 7);
    w.rig.Override("scenes/Room.json", "/objects/0/name", "Renamed");
    ASSERT_TRUE(w.rig.LoadScene("Room"));
    EXPECT_EQ(w.CountOf("Renamed"), 3);
    EXPECT_EQ(w.CountOf("B"), 7);
    EXPECT_EQ(w.rig.Find("A"), nullptr);
}

TEST(TestWorld, AnOverrideThatFindsNothingFailsTheTest) {
    const char* cases[] = {"an object id", "a component type"};
    for (const char* what : cases) {
        SCOPED_TRACE(what);
        EXPECT_NONFATAL_FAILURE(
            {
                RoomWorld w;
                if (std::string(what) == "an object id")
                    w.rig.OverrideField("scenes/Room.json", "c", "Test.Counter", "count", 7);
                else
                    w.rig.OverrideField("scenes/Room.json", "a", "Test.Other", "count", 7);
                w.rig.LoadScene("Room");
            },
            "found nothing to change");
    }
}

TEST(TestWorld, ExpectedErrorsAreCountedAtTheEnd) {
    EXPECT_NONFATAL_FAILURE(
        {
            TestWorld rig;
            rig.ExpectErrors(1);
            rig.world.GetLog().Error("one");
            rig.world.GetLog().Error("two");
        },
        "Which is: 2");
}

// Sixty frames of the fixed step make a second of the world's clock (a tick over, never under).
TEST(TestWorld, FramesAreFixedSteps) {
    TestWorld rig;
    rig.Frames(FramesOf(1.0));
    EXPECT_GE(rig.world.GetTime().UnscaledTimeTicks(), engine::TicksFromSeconds(1.0));
    EXPECT_LT(rig.world.GetTime().UnscaledTimeTicks(), engine::TicksFromSeconds(1.000001));
    EXPECT_EQ(rig.FramesUntil([] { return false; }, 3), -1);
    EXPECT_EQ(rig.world.GetTime().FrameCount(), 63);
}

}  // namespace
}  // namespace test_support
