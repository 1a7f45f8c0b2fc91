#pragma once
// ProximityExplosion: sets off the ExplodingObjectBase on its object once, the first frame a disc
// comes within TriggerDistance of it (measured across the ground, ignoring height). The blast is
// centred BlastOffset from the object. A scenery prop: it has no collider, so the discs never
// touch it and the rules of play do not change.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

class PlayerHandler;

class ProximityExplosion : public engine::Component {
    DW_COMPONENT(ProximityExplosion, "ProximityExplosion")

public:
    float TriggerDistance = 1.5f;
    engine::Vec3 BlastOffset{0, -0.5f, 0};
    /// Set once the prop has gone off.
    bool HasExploded = false;

    void OnStarted() override;
    void OnFrame() override;
    void Visit(engine::FieldVisitor& v) override;

private:
    std::vector<engine::Ref<PlayerHandler>> m_Discs;
};
