#include "_ZantrelSDK_Slim/core/Singleton.h"

#include <gtest/gtest.h>

#include "tests/kit/KitTestSupport.h"
#include "tests/kit/RecordingManager.h"

namespace kit_test {
namespace {

using engine::Ref;
using engine::SceneObject;

class SingletonTest : public KitFixture {};

// The duplicate goes with its whole object (children included), silently, without initialising.
TEST_F(SingletonTest, DuplicateIsDestroyedWithItsObjectAndNeverAwakes) {
    SceneObject* first = m_World.CreateObject("First");
    auto* kept = TestWorld::Place<RecordingManager>(first);
    SceneObject* second = m_World.CreateObject("Second");
    auto* duplicate = TestWorld::Place<RecordingManager>(second);
    Ref<SceneObject> child = m_World.CreateObject("SecondChild", second->GetTransform());
    Ref<SceneObject> secondRef = second;
    Awaken();

    EXPECT_EQ(kept->AwakeCount, 1);
    EXPECT_FALSE(kept->IsDuplicate());
    EXPECT_EQ(duplicate->AwakeCount, 0);
    EXPECT_TRUE(duplicate->IsDuplicate());
    Frame();
    EXPECT_FALSE(secondRef);
    EXPECT_FALSE(child);
    EXPECT_EQ(RecordingManager::Instance(), kept);
    EXPECT_EQ(m_Sink->Count("[Singleton]"), 0);
}

// An input-order component asks for the manager before the manager's own creation hook ran: it
// gets the scene's manager, and that manager still initialises once. A second manager whose hook
// runs earlier than the found one's is the duplicate, not the found one.
TEST_F(SingletonTest, InstanceReadBeforeCreationHookFindsTheSceneManager) {
    auto* found = TestWorld::Place<RecordingManager>(m_World.CreateObject("Hub"));
    auto* early = TestWorld::Place<EarlyRecordingManager>(m_World.CreateObject("Early"));
    auto* reader = TestWorld::Place<InstanceReader>(m_World.CreateObject("Input"));
    Awaken();

    EXPECT_EQ(reader->Seen.Get(), found);
    EXPECT_EQ(found->AwakeCount, 1);
    EXPECT_EQ(early->AwakeCount, 0);
    EXPECT_TRUE(early->IsDuplicate());
    EXPECT_EQ(RecordingManager::Instance(), found);
    EXPECT_EQ(
        Texts(*m_Sink),
        std::vector<std::string>{"[Singleton] Found instance of 'kit_test.RecordingManager': Hub"});
}

// With no manager in the scene one is made on first use, named by its type, and kept; once its
// object is destroyed the next access makes another.
TEST_F(SingletonTest, MissingManagerIsCreatedOnceThenAgainAfterDestruction) {
    const std::string created =
        "[Singleton] An instance of 'kit_test.RecordingManager' was created: "
        "[Singleton] kit_test.RecordingManager (SceneObject)";
    EXPECT_TRUE(RecordingManager::IsInstanceNull());
    EXPECT_TRUE(RecordingManager::IsInstanceNull());  // asking does not create
    EXPECT_EQ(m_World.ActiveScene().ObjectCount(), 0u);

    RecordingManager* manager = RecordingManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(RecordingManager::IsInstanceNull());
    EXPECT_EQ(manager->GetSceneObject()->Name(), "[Singleton] kit_test.RecordingManager");
    EXPECT_EQ(manager->GetTransform()->Parent(), nullptr);
    EXPECT_EQ(manager->AwakeCount, 1);
    EXPECT_EQ(RecordingManager::Instance(), manager);
    EXPECT_EQ(RecordingManager::Instance(), manager);
    EXPECT_EQ(Texts(*m_Sink), std::vector<std::string>{created});

    m_World.Destroy(manager->GetSceneObject());
    Frame();
    EXPECT_TRUE(RecordingManager::IsInstanceNull());
    RecordingManager* again = RecordingManager::Instance();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->AwakeCount, 1);
    EXPECT_EQ(m_Sink->Count(created), 2);
}

TEST_F(SingletonTest, QuittingReturnsNoneInsteadOfCreating) {
    struct QuitGuard {
        QuitGuard() { RecordingManagerBase::SetQuitting(true); }
        ~QuitGuard() { RecordingManagerBase::SetQuitting(false); }
    } quitting;

    EXPECT_EQ(RecordingManager::Instance(), nullptr);
    EXPECT_EQ(m_World.ActiveScene().ObjectCount(), 0u);
    EXPECT_EQ(Texts(*m_Sink), std::vector<std::string>{
                                  "[Singleton] IsQuitting Instance 'kit_test.RecordingManager' is "
                                  "null, returning."});
    EXPECT_EQ(m_Sink->Count(engine::LogLevel::Warning), 1);
}

// A kept manager under a parent leaves it for the root before it is kept; the copy that a reload
// brings is destroyed and the original stays registered.
TEST_F(SingletonTest, KeptManagerMovesToRootAndSurvivesReloads) {
    Ref<RecordingManager> lastBuilt;
    m_Content.Scenes["Game"] = [&](engine::World& world) {
        SceneObject* parent = world.CreateObject("Managers");
        SceneObject* keeper = world.CreateObject("Keeper", parent->GetTransform());
        auto* manager = TestWorld::Place<RecordingManager>(keeper);
        manager->KeepAcrossLoad = true;
        lastBuilt = manager;
        world.Awaken({parent, keeper});
    };
    ASSERT_TRUE(m_World.LoadSceneNow("Game"));
    Ref<RecordingManager> original = lastBuilt;
    ASSERT_TRUE(original);
    EXPECT_EQ(original->GetTransform()->Parent(), nullptr);
    EXPECT_EQ(original->GetSceneObject()->GetScene(), &m_World.KeptScene());
    SceneObject* parent = m_World.FindObject("Managers");
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->GetScene(), &m_World.ActiveScene());
    EXPECT_EQ(parent->GetTransform()->ChildCount(), 0);

    ASSERT_TRUE(m_World.LoadSceneNow("Game"));
    Ref<RecordingManager> copy = lastBuilt;
    ASSERT_NE(copy, original);
    EXPECT_EQ(copy->AwakeCount, 0);
    Frame();
    EXPECT_FALSE(copy);
    ASSERT_TRUE(original);
    EXPECT_EQ(RecordingManager::Instance(), original.Get());
    EXPECT_EQ(original->AwakeCount, 1);
    EXPECT_EQ(m_World.KeptScene().Roots().size(), 1u);
}

}  // namespace
}  // namespace kit_test
