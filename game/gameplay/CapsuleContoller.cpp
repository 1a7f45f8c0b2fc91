/*
 * Turns contacts into level progress. Two pieces of state do separate jobs: isColored lets the
 * one-time effects through once, while m_Collcount follows every contact so that the upright tween
 * starts only when the last one ends. CameraFollow also reads isColored, to drop touched capsules
 * from its framing.
 */
#include "game/gameplay/CapsuleContoller.h"

#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenManager.h"
#include "game/config/GameConfig.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/GameSounds.h"
#include "game/gameplay/ObjectPooler.h"

void CapsuleContoller::OnCreated() {
    // Tipped about its own origin, not the centre of its colliders.
    if (engine::Rigidbody* body = MyRigidbody.Get()) body->SetCenterOfMass({0, 0, 0});
}

void CapsuleContoller::OnContactBegin(const engine::Contact&) {
    if (!isColored) {
        isColored = true;
        auto* game = ZantrelSDKSlim::Singleton<ZantrelSDKSlim::GameManager>::Instance();
        // Theme 0 stands in when there is no game manager; the effects below still run.
        const int theme = game ? game->ThemeIndex : 0;
        if (game) --game->CapsuleCount;
        GameSounds::Play(GameSounds::eGameSound::Capsule);
        // The marker keeps its present material if the configuration is absent or its entry is not
        // an engine::Material.
        if (engine::MeshRenderer* marker = m_NextMaterial.Get())
            if (GameConfig* config = GameConfig::Instance())
                if (auto* material = dynamic_cast<engine::Material*>(
                        config->GamePlay.ThemeNextColorMaterialAt(theme)))
                    marker->SetSharedMaterial(material);
        if (ObjectPooler* pooler = ObjectPooler::Instance())
            pooler->SpawnFromPool(ObjectPooler::k_SplashTag, GetTransform()->Position(),
                                  engine::math::Euler({-90, 0, 0}));
    }
    // Outside the first-contact branch, because each end of contact takes one off again.
    ++m_Collcount;
}

void CapsuleContoller::OnContactEnd(const engine::Contact&) {
    // The value before the decrement is tested. With two bodies touching, the first to leave sees
    // 2 and returns with 1 left; the second sees 1, leaves 0 and starts the tween.
    if (m_Collcount-- != 1) return;
    engine::tween::Tweens(GetWorld())
        .RotateLocalTo(*GetTransform(), {0, k_UprightYaw, 0}, k_UprightDuration,
                       engine::tween::RotateMode::Shortest);
}

void CapsuleContoller::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "m_ParentRenderer", m_ParentRenderer);
    engine::Field(v, "m_NextMaterial", m_NextMaterial);
    engine::Field(v, "MyRigidbody", MyRigidbody);
    engine::Field(v, "m_Material", m_Material);
    engine::Field(v, "m_nextMaterial", m_nextMaterial);
    engine::Field(v, "isColored", isColored);
    engine::Field(v, "m_Collcount", m_Collcount);
}
