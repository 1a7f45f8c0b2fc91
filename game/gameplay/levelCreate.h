#pragma once
// levelCreate: on the root of a level template. Adds the template's capsules to the level's
// count on its first frame; the level session zeroes the count just before it instantiates a
// level, so after that frame GameManager::CapsuleCount holds the capsules of the whole level.

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/render/MeshRenderer.h"

class levelCreate : public engine::Component {
    DW_COMPONENT(levelCreate, "levelCreate")

public:
    /// Capsules this template contributes; must equal the number of its capsules.
    int Count = 0;
    /// Not used by any operation.
    engine::PrimitiveMesh mesh = engine::PrimitiveMesh::Capsule;
    /// Not used by any operation.
    engine::Vec3 m_CapsulePos{0, 0, 0};

    void OnStarted() override;
    void Visit(engine::FieldVisitor& v) override;
};
