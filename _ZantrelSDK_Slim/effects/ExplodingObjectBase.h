#pragma once
// ExplodingObjectBase: an object with an intact model and an exploded model made of separate
// physics pieces. Explode hides the intact model, shows the pieces, puts each back at its resting
// place and throws it; ResetObject shows the intact model again.
//
// Rules:
// - The piece lists (one body and one resting local position per direct child of ExplodedModel,
//   in child order) are meant to be prebaked with SetRefs, as a tool would before saving the scene.
//   Built at creation instead, they cost a hierarchy walk and bodies added on the spot, and the
//   error "<object name>You should prebake the explosion lists" is logged once.
// - A piece without a Rigidbody gets one; pieces rest kinematic until they are thrown.
// - Each throw, per piece in list order: back to its resting local position, identity rotation,
//   no velocity; made dynamic; then three impulses: the explosion (strength drawn in
//   ExplosionForceRange, then the upward modifier in ExplosionUpModifierRange, fading to nothing
//   at ExplosionRadius), a sideways one along world x in [-HorizontalForce, HorizontalForce], and
//   a spin about the world axes with each component in [-Torque, Torque] (x, y, z in that order).
// - The draws come from the object's own generator, seeded on the first throw from the world's
//   seed and the object's name: runs replay exactly, and an explosion takes no numbers from the
//   world's sequence, so the rest of the game plays as it would without it.
// - Deactivation resets to intact; the pieces stay where they fell until the next throw.
// - The explosion sound is data for subclasses; the base plays nothing.

#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class Rigidbody;
class SceneObject;
}  // namespace engine

namespace ZantrelSDKSlim {

class ExplodingObjectBase : public engine::Component {
    DW_COMPONENT(ExplodingObjectBase, "ZantrelSDKSlim.ExplodingObjectBase")

public:
    engine::Ref<engine::SceneObject> Model;
    engine::Ref<engine::SceneObject> ExplodedModel;
    std::vector<engine::Ref<engine::Rigidbody>> ExplodedModelPieces;
    std::vector<engine::Vec3> ExplodedModelPiecesPos;
    engine::Vec2 ExplosionForceRange{0, 0};
    engine::Vec2 ExplosionUpModifierRange{0, 0};
    float HorizontalForce = 0;
    float Torque = 0;
    float ExplosionRadius = 0;
    engine::Ref<engine::Asset> ExplosionSound;

    /// Finds "Model" and "Exploded Model" below this object and builds the piece lists.
    virtual void SetRefs();
    virtual void Explode(engine::Vec3 ExplosionCenter);
    virtual void ResetObject();
    /// The hook for a reset of the game loop.
    virtual void OnCoreLoop_Reset();

    void OnStarted() override {}
    void OnCreated() override;
    void OnEnabled() override {}
    void OnDisabled() override;
    void Visit(engine::FieldVisitor& v) override;

private:
    /// Fills both lists from the children of ExplodedModel.
    void BuildPieceLists();
    void ShowIntact(bool intact);

    engine::Ref<engine::Rigidbody> m_DummyPiece;
    engine::Random m_Random;
    bool m_RandomSeeded = false;
};

}  // namespace ZantrelSDKSlim
