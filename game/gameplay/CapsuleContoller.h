#pragma once
// CapsuleContoller: one on each capsule of a course. The first contact of any body counts the
// capsule off the level (GameManager::CapsuleCount), gives its marker the theme's "next" material
// and bursts a splash from the pool; later contacts only count bodies in touch. When the last
// contact ends the capsule is turned upright again (Euler (0, 1, 0) in 0.15 s), since the discs
// may have tipped it.
//
// The capsule's body is expected to be dynamic with its position frozen and no gravity, touching
// nothing at the start: its first contact must be a disc.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Material;
class MeshRenderer;
class Rigidbody;
}  // namespace engine

class CapsuleContoller : public engine::Component {
    DW_COMPONENT(CapsuleContoller, "CapsuleContoller")

public:
    /// Rotation of the capsule set upright, Euler degrees.
    static constexpr float k_UprightYaw = 1.0f;
    static constexpr float k_UprightDuration = 0.15f;

    /// Not used by any operation.
    engine::Ref<engine::MeshRenderer> m_ParentRenderer;
    /// The marker renderer, given the theme's next material on the first contact.
    engine::Ref<engine::MeshRenderer> m_NextMaterial;
    engine::Ref<engine::Rigidbody> MyRigidbody;
    /// Not used by any operation.
    engine::Ref<engine::Material> m_Material;
    /// Not used by any operation.
    engine::Ref<engine::Material> m_nextMaterial;
    /// Touched once already.
    bool isColored = false;
    /// Bodies in contact now.
    int m_Collcount = 0;

    void OnCreated() override;
    void OnContactBegin(const engine::Contact& contact) override;
    void OnContactEnd(const engine::Contact& contact) override;

    void Visit(engine::FieldVisitor& v) override;
};
