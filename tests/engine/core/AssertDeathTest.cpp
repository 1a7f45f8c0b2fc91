// Where invariants are checked (Debug, sanitizer and fuzzing builds), breaking one stops the
// program with a message that says what was forgotten. Elsewhere these checks compile to nothing,
// and so do these tests.

#include <gtest/gtest.h>

#include "engine/core/Assert.h"
#include "tests/engine/core/CoreTestSupport.h"

#if DW_ASSERTS_ACTIVE

namespace {

using coretest::Journal;
using coretest::Probe;
using engine::Ref;
using engine::SceneObject;

class AssertDeathTest : public ::testing::Test {
protected:
    AssertDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    Journal journal;
    engine::World w;
};

TEST_F(AssertDeathTest, DereferencingANullOrDestroyedRefStops) {
    SceneObject* o = w.CreateObject("O");
    Ref<SceneObject> gone(o);
    w.DestroyImmediate(o);
    EXPECT_DEATH((void)gone->Name(), "'->' on a null or destroyed Ref; test it first");
    EXPECT_DEATH((void)*Ref<SceneObject>(), "'\\*' on a null or destroyed Ref");
}

TEST_F(AssertDeathTest, SteppingTheWorldFromOneOfItsHooksStops) {
    auto* probe = w.CreateObject("P")->AddComponent<Probe>(&journal, "p");
    probe->Once("OnFrame", [this] { w.StepSeconds(coretest::kFrame60); });
    EXPECT_DEATH(w.StepSeconds(coretest::kFrame60), "Step from a hook");
}

}  // namespace

#endif
