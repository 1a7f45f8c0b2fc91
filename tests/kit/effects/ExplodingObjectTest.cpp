#include <gtest/gtest.h>

#include <vector>

#include "EffectsTestSupport.h"
#include "_ZantrelSDK_Slim/effects/ExplodingObjectBase.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace {

using engine::Vec3;
using ZantrelSDKSlim::ExplodingObjectBase;

constexpr const char* kPrebakeError = "You should prebake the explosion lists";

class ExplodingObjectTest : public effects_test::EffectsFixture {
protected:
    // A crate at the origin: "Model" and "Exploded Model" with three pieces side by side, the
    // middle one without a body. The component is attached without running its hooks, so a test
    // can prebake before the crate is created.
    void Build(float horizontal = 0, float torque = 0) {
        crate = Object("Crate");
        model = Object("Model", {0, 0, 0}, crate);
        exploded = Object("Exploded Model", {0, 0, 0}, crate);
        for (int i = 0; i < 3; ++i) {
            engine::SceneObject* piece = Object("Piece", {i - 1.0f, 0.5f, 0}, exploded);
            piece->AddComponent<engine::BoxCollider>()->SetSize({0.4f, 0.4f, 0.4f});
            if (i != 1) piece->AddComponent<engine::Rigidbody>();
            pieces.push_back(piece);
        }
        exploding = static_cast<ExplodingObjectBase*>(
            crate->AttachComponent(std::make_unique<ExplodingObjectBase>(), false));
        exploding->ExplosionForceRange = {6, 6};
        exploding->ExplosionUpModifierRange = {0, 0};
        exploding->ExplosionRadius = 10;
        exploding->HorizontalForce = horizontal;
        exploding->Torque = torque;
    }
    void Create() { world.Awaken({crate}); }
    void Wire() {
        exploding->Model = model;
        exploding->ExplodedModel = exploded;
    }
    engine::Rigidbody* Body(int i) const { return pieces[i]->GetComponent<engine::Rigidbody>(); }

    engine::SceneObject* crate = nullptr;
    engine::SceneObject* model = nullptr;
    engine::SceneObject* exploded = nullptr;
    std::vector<engine::SceneObject*> pieces;
    ExplodingObjectBase* exploding = nullptr;
};

// Prebaked lists are used as they are; lists missing at creation are built there, with the error
// naming the object, once. Either way every piece has a body resting kinematic, in child order.
TEST_F(ExplodingObjectTest, PieceListsArePrebakedOrBuiltAtCreationWithAnError) {
    for (bool prebake : {true, false}) {
        SCOPED_TRACE(prebake ? "prebaked" : "built at creation");
        pieces.clear();
        sink->Clear();
        Build();
        if (prebake)
            exploding->SetRefs();
        else
            Wire();
        Create();

        EXPECT_EQ(exploding->Model.Get(), model);
        EXPECT_EQ(exploding->ExplodedModel.Get(), exploded);
        ASSERT_EQ(exploding->ExplodedModelPieces.size(), 3u);
        ASSERT_EQ(exploding->ExplodedModelPiecesPos.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(Body(i), nullptr) << "piece " << i;
            EXPECT_EQ(exploding->ExplodedModelPieces[i].Get(), Body(i));
            EXPECT_TRUE(Body(i)->IsKinematic());
            EXPECT_EQ(exploding->ExplodedModelPiecesPos[i], Vec3(i - 1.0f, 0.5f, 0));
        }
        EXPECT_TRUE(model->ActiveSelf());
        EXPECT_FALSE(exploded->ActiveSelf());
        EXPECT_EQ(sink->Count(std::string("Crate") + kPrebakeError), prebake ? 0 : 1);
        world.DestroyImmediate(crate);
    }
}

// Without Model or Exploded Model nothing happens at creation and nothing is logged; Explode
// without an exploded model does nothing either.
TEST_F(ExplodingObjectTest, MissingModelsDoNothing) {
    Build();
    exploding->ExplodedModel = exploded;  // Model left unset
    Create();
    EXPECT_TRUE(exploding->ExplodedModelPieces.empty());
    EXPECT_TRUE(exploded->ActiveSelf());
    EXPECT_EQ(sink->Count(engine::LogLevel::Error), 0);

    exploding->ExplodedModel = nullptr;
    exploding->Explode({0, 0, 0});
    EXPECT_TRUE(model->ActiveSelf());
}

// With no sideways force and no torque, each piece leaves along the line from the blast, at the
// speed the faded impulse gives, without spin. A second throw starts every piece from its resting
// place at rest, so it gets exactly the first throw's velocity, not one added to it.
TEST_F(ExplodingObjectTest, ExplodingTwiceThrowsFromRestByTheBlastAlone) {
    Build();
    exploding->SetRefs();
    Create();
    const Vec3 blast{0, -1, 0};

    exploding->Explode(blast);
    EXPECT_FALSE(model->ActiveSelf());
    EXPECT_TRUE(exploded->ActiveSelf());
    std::vector<Vec3> first;
    for (int i = 0; i < 3; ++i) {
        engine::Rigidbody* b = Body(i);
        EXPECT_FALSE(b->IsKinematic());
        Vec3 away = b->WorldCenterOfMass() - blast;
        float fade = 1 - glm::length(away) / 10.0f;
        Vec3 expected = glm::normalize(away) * (6 * fade / b->Mass());
        EXPECT_NEAR(glm::length(b->Velocity() - expected), 0, 1e-4f) << "piece " << i;
        EXPECT_NEAR(glm::length(b->AngularVelocity()), 0, 1e-4f) << "piece " << i;
        first.push_back(b->Velocity());
    }

    Frames(20);
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(glm::length(pieces[i]->GetTransform()->LocalPosition() -
                              exploding->ExplodedModelPiecesPos[i]),
                  0.5f)
            << "piece " << i << " flew";

    exploding->Explode(blast);
    for (int i = 0; i < 3; ++i) {
        engine::Transform* t = pieces[i]->GetTransform();
        EXPECT_EQ(t->LocalPosition(), exploding->ExplodedModelPiecesPos[i]);
        EXPECT_NEAR(std::abs(glm::dot(t->LocalRotation(), engine::Quat(1, 0, 0, 0))), 1, 1e-6f);
        EXPECT_NEAR(glm::length(Body(i)->Velocity() - first[i]), 0, 1e-4f) << "piece " << i;
        EXPECT_NEAR(glm::length(Body(i)->AngularVelocity()), 0, 1e-4f) << "piece " << i;
    }
    // The frames after: the pieces fly from their resting places again.
    Frames(1);
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(glm::dot(pieces[i]->GetTransform()->LocalPosition() -
                               exploding->ExplodedModelPiecesPos[i],
                           first[i]),
                  0)
            << "piece " << i;
}

// Sideways force pushes along world x only, within its bound; torque spins the pieces.
TEST_F(ExplodingObjectTest, SidewaysForceAndTorqueAddToTheBlast) {
    Build(/*horizontal=*/2, /*torque=*/1);
    exploding->SetRefs();
    Create();
    const Vec3 blast{0, -1, 0};
    exploding->Explode(blast);
    bool spun = false;
    for (int i = 0; i < 3; ++i) {
        engine::Rigidbody* b = Body(i);
        Vec3 away = b->WorldCenterOfMass() - blast;
        Vec3 blastOnly = glm::normalize(away) * (6 * (1 - glm::length(away) / 10.0f) / b->Mass());
        Vec3 extra = b->Velocity() - blastOnly;
        EXPECT_NEAR(extra.y, 0, 1e-4f);
        EXPECT_NEAR(extra.z, 0, 1e-4f);
        EXPECT_LE(std::abs(extra.x), 2 / b->Mass() + 1e-4f);
        spun = spun || glm::length(b->AngularVelocity()) > 1e-3f;
    }
    EXPECT_TRUE(spun);
}

// Reset and deactivation bring the intact model back; an exploded model without children just
// switches the models.
TEST_F(ExplodingObjectTest, ResetAndDeactivationShowTheIntactModel) {
    Build();
    exploding->SetRefs();
    Create();
    exploding->Explode({0, -1, 0});
    Frames(3);
    crate->SetActive(false);
    crate->SetActive(true);
    EXPECT_TRUE(model->ActiveSelf());
    EXPECT_FALSE(exploded->ActiveSelf());

    exploding->Explode({0, -1, 0});
    exploding->OnCoreLoop_Reset();
    EXPECT_TRUE(model->ActiveSelf());
    EXPECT_FALSE(exploded->ActiveSelf());

    for (engine::SceneObject* piece : pieces)
        world.DestroyImmediate(piece);
    exploding->SetRefs();
    EXPECT_TRUE(exploding->ExplodedModelPieces.empty());
    exploding->Explode({0, -1, 0});
    EXPECT_FALSE(model->ActiveSelf());
    EXPECT_TRUE(exploded->ActiveSelf());
    Frames(2);
    EXPECT_EQ(sink->Count(engine::LogLevel::Error), 0);
}

}  // namespace

namespace {

// A throw draws from the object's own generator: the world's sequence is left where it was, and
// another crate of the same name in a world of the same seed throws the same way.
TEST_F(ExplodingObjectTest, ThrowsLeaveTheWorldsRandomSequenceAlone) {
    Build(/*horizontal=*/2, /*torque=*/1);
    exploding->SetRefs();
    Create();
    const engine::RandomState before = world.GetRandom().State();
    exploding->Explode({0, -1, 0});
    EXPECT_EQ(world.GetRandom().State(), before);
    const Vec3 first = Body(0)->Velocity();

    world.DestroyImmediate(crate);
    pieces.clear();
    Build(2, 1);
    exploding->SetRefs();
    Create();
    exploding->Explode({0, -1, 0});
    EXPECT_EQ(Body(0)->Velocity(), first);
}

}  // namespace
