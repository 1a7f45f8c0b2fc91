/*
 * Swaps an object between an intact model and a set of loose rigid bodies, and throws those bodies
 * from a given centre. SetRefs finds the two models by name and fills two parallel lists, bodies
 * and resting positions, which Explode later walks by index. OnCreated fills them only when the
 * saved ones are empty. A loop reset and a deactivation both go through ResetObject, so a subclass
 * that overrides it changes both.
 */
#include "_ZantrelSDK_Slim/effects/ExplodingObjectBase.h"

#include "_ZantrelSDK_Slim/utils/TransformExtensions.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"

namespace ZantrelSDKSlim {

namespace {
engine::SceneObject* ObjectOf(engine::Transform* t) {
    return t ? t->GetSceneObject() : nullptr;
}
}  // namespace

void ExplodingObjectBase::SetRefs() {
    Model = ObjectOf(FindDeepChild(*GetTransform(), "Model"));
    ExplodedModel = ObjectOf(FindDeepChild(*GetTransform(), "Exploded Model"));
    BuildPieceLists();
}

void ExplodingObjectBase::BuildPieceLists() {
    // Both lists are emptied before the null check, so a missing exploded model leaves them empty
    // rather than stale. Each child adds one entry to both, which keeps an index pointing at the
    // same piece in each.
    ExplodedModelPieces.clear();
    ExplodedModelPiecesPos.clear();
    engine::SceneObject* exploded = ExplodedModel.Get();
    if (!exploded) return;
    for (engine::Transform* child : exploded->GetTransform()->Children()) {
        engine::SceneObject* piece = child->GetSceneObject();
        m_DummyPiece = piece->GetComponent<engine::Rigidbody>();
        if (!m_DummyPiece) m_DummyPiece = piece->AddComponent<engine::Rigidbody>();
        ExplodedModelPieces.push_back(m_DummyPiece);
        m_DummyPiece->SetIsKinematic(true);
        ExplodedModelPiecesPos.push_back(child->LocalPosition());
    }
}

void ExplodingObjectBase::ShowIntact(bool intact) {
    if (engine::SceneObject* model = Model.Get()) model->SetActive(intact);
    if (engine::SceneObject* exploded = ExplodedModel.Get()) exploded->SetActive(!intact);
}

void ExplodingObjectBase::OnCreated() {
    if (!Model || !ExplodedModel) return;
    ShowIntact(true);
    // Only an empty body list triggers the late build, so an exploded model without children also
    // reaches the error line.
    if (!ExplodedModelPieces.empty()) return;
    BuildPieceLists();
    GetWorld().GetLog().Error(GetSceneObject()->Name() + "You should prebake the explosion lists");
}

void ExplodingObjectBase::Explode(engine::Vec3 ExplosionCenter) {
    if (!ExplodedModel) return;
    ShowIntact(false);
    if (!m_RandomSeeded) {
        // Mixing in the name gives differently named objects different throws, while objects that
        // share a name draw the same sequence. The hash relies on uint32_t wrapping modulo 2^32.
        // Seeding happens once, so a second explosion continues the sequence instead of repeating
        // the first.
        uint32_t hash = 2166136261u;  // FNV-1a of the name
        for (unsigned char c : GetSceneObject()->Name())
            hash = (hash ^ c) * 16777619u;
        m_Random.SetSeed(GetWorld().GetRandom().Seed() ^ hash);
        m_RandomSeeded = true;
    }
    engine::Random& random = m_Random;
    for (size_t i = 0; i < ExplodedModelPieces.size(); ++i) {
        m_DummyPiece = ExplodedModelPieces[i];
        engine::Rigidbody* piece = m_DummyPiece.Get();
        if (!piece) continue;
        engine::Transform* node = piece->GetTransform();
        // A body with no stored position, when the lists differ in length, starts from where it is
        // now.
        node->SetLocalPosition(i < ExplodedModelPiecesPos.size() ? ExplodedModelPiecesPos[i]
                                                                 : node->LocalPosition());
        node->SetLocalRotation(engine::Quat(1, 0, 0, 0));
        piece->SetVelocity({0, 0, 0});
        piece->SetAngularVelocity({0, 0, 0});
        // This has to come before the impulses, because a kinematic body does not respond to
        // forces.
        piece->SetIsKinematic(false);

        float strength = random.Range(ExplosionForceRange.x, ExplosionForceRange.y);
        float upward = random.Range(ExplosionUpModifierRange.x, ExplosionUpModifierRange.y);
        piece->AddExplosionForce(strength, ExplosionCenter, ExplosionRadius, upward,
                                 engine::ForceMode::Impulse);
        piece->AddForce(engine::math::kRight * random.Range(-HorizontalForce, HorizontalForce),
                        engine::ForceMode::Impulse);
        // The three draws are separate statements because C++ leaves the evaluation order of
        // function arguments unspecified. Drawn inside the Vec3 call, the values could land on
        // different axes with another compiler and break the replay.
        float a = random.Range(-Torque, Torque);
        float b = random.Range(-Torque, Torque);
        float c = random.Range(-Torque, Torque);
        piece->AddTorque(engine::Vec3(a, b, c), engine::ForceMode::Impulse);
    }
}

void ExplodingObjectBase::ResetObject() {
    ShowIntact(true);
}

void ExplodingObjectBase::OnCoreLoop_Reset() {
    ResetObject();
}

void ExplodingObjectBase::OnDisabled() {
    ResetObject();
}

void ExplodingObjectBase::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "Model", Model);
    engine::Field(v, "ExplodedModel", ExplodedModel);
    engine::Field(v, "ExplodedModelPieces", ExplodedModelPieces);
    engine::Field(v, "ExplodedModelPiecesPos", ExplodedModelPiecesPos);
    engine::Field(v, "ExplosionForceRange", ExplosionForceRange);
    engine::Field(v, "ExplosionUpModifierRange", ExplosionUpModifierRange);
    engine::Field(v, "HorizontalForce", HorizontalForce);
    engine::Field(v, "Torque", Torque);
    engine::Field(v, "ExplosionRadius", ExplosionRadius);
    engine::Field(v, "ExplosionSound", ExplosionSound);
}

}  // namespace ZantrelSDKSlim
