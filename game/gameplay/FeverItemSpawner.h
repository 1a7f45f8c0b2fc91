#pragma once
// FeverItemSpawner: in a level template. The first contact of any body releases three fever
// items that jump from above the spawner to random landing points on the course, starts the
// fever collection, and removes this component two seconds later (its object stays).
//
// Landing points: x in [m_XstartPos, m_XendPos] then z in [m_ZstartPos, m_ZendPos], both
// inclusive, at y 0.4, world coordinates.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/scene/Template.h"

class FeverItemSpawner : public engine::Component {
    DW_COMPONENT(FeverItemSpawner, "FeverItemSpawner")

public:
    static constexpr int k_ItemCount = 3;
    static constexpr float k_LandingHeight = 0.4f;

    /// A fever item (its root tagged "FeverItem", with a FeverItemHandler).
    engine::Ref<engine::Template> m_FeverTemplate;
    float m_XstartPos = 0;
    float m_XendPos = 0;
    float m_ZstartPos = 0;
    float m_ZendPos = 0;
    /// Fired already.
    bool m_IsSpawned = false;
    /// Landing point of the item being spawned.
    engine::Vec3 m_DummyVector3{0, 0, 0};

    void OnContactBegin(const engine::Contact& contact) override;
    void Visit(engine::FieldVisitor& v) override;

private:
    void RemoveSelf();
};
