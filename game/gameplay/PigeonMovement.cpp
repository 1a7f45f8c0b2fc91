/*
 * Moves the object along its local forward axis each frame and, on meeting the end marker's
 * object, redraws the speed and puts it back at the start.
 */
#include "game/gameplay/PigeonMovement.h"

#include "engine/core/Contact.h"
#include "engine/core/World.h"
#include "game/config/GameConfig.h"

void PigeonMovement::OnStarted() {
    DrawSpeed();
}

void PigeonMovement::OnFrame() {
    // A speed of 4 and a frame of 0.02 s give a step of 0.08 units.
    GetTransform()->Translate(engine::math::kForward * (m_Speed * GetWorld().GetTime().DeltaTime()),
                              engine::Space::Self);
}

void PigeonMovement::OnTriggerBegin(const engine::Contact& contact) {
    engine::Transform* end = m_EndPoint.Get();
    engine::SceneObject* other = contact.other.Get();
    if (!end || !other || other != end->GetSceneObject()) return;

    DrawSpeed();
    engine::Random& random = GetWorld().GetRandom();
    const float x = random.Range(k_RestartMinX, k_RestartMaxX);
    const float y = random.Range(k_RestartMinY, k_RestartMaxY);
    GetTransform()->SetPosition({x, y, k_RestartZ});
}

void PigeonMovement::DrawSpeed() {
    const GameConfig* config = GameConfig::Instance();
    if (!config) return;
    // The end is excluded, so bounds 2 and 5 give 2, 3 or 4. Without a configuration the old speed
    // stays.
    m_Speed = static_cast<float>(
        GetWorld().GetRandom().Range(config->GamePlay.BirdMovementRandomStartSpeed,
                                     config->GamePlay.BirdMovementRandomEndSpeed));
}

void PigeonMovement::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "m_EndPoint", m_EndPoint);
}
