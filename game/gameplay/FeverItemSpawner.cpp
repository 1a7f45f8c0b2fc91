/*
 * On the first contact, copies the item template above the spawner, sends each copy to a random
 * landing point and hands it to the game manager. The collection flag is raised after that, and
 * the component is removed later by a delayed call. Until then the spawned flag makes further
 * contacts return at once.
 */
#include "game/gameplay/FeverItemSpawner.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene/SceneLoader.h"
#include "engine/tween/TweenManager.h"
#include "game/flow/GameManager.h"

void FeverItemSpawner::OnContactBegin(const engine::Contact&) {
    if (m_IsSpawned) return;
    engine::World& world = GetWorld();
    auto* game = ZantrelSDKSlim::Singleton<ZantrelSDKSlim::GameManager>::Instance();
    engine::tween::TweenManager& tweens = engine::tween::Tweens(world);
    const engine::Vec3 origin = GetTransform()->Position() + engine::Vec3{0, 1, 0};
    const engine::Quat rotation = engine::math::Euler({90, 0, 0});

    engine::Template* item = m_FeverTemplate.Get();
    if (item && engine::TemplateHoldsComponent(*item, kTypeName)) {
        // Each copy would release copies of its own on the next contact, without end.
        world.GetLog().Error("FeverItemSpawner: the fever item template '" + item->Path() +
                             "' holds a FeverItemSpawner; nothing is released");
        // Raised on this way out too, so the error is logged once and not at each contact.
        m_IsSpawned = true;
        return;
    }
    for (int i = 0; i < k_ItemCount; ++i) {
        // Both draws come before the copy is made, x first, so the world's shared generator moves
        // on by two draws per item, six in all, even when no copy results.
        const float x = world.GetRandom().Range(m_XstartPos, m_XendPos);
        const float z = world.GetRandom().Range(m_ZstartPos, m_ZendPos);
        m_DummyVector3 = {x, k_LandingHeight, z};
        engine::SceneObject* spawned =
            item ? engine::Instantiate(*item, origin, rotation) : nullptr;
        // With no template or a failed copy there is nothing to move or list; the loop goes on to
        // the next item.
        if (!spawned) continue;
        tweens.JumpTo(*spawned->GetTransform(), m_DummyVector3, 1, 1, 1);
        if (game) game->FeverItemList.push_back(spawned);
    }
    // Raised after the loop, so the items that were made are already in the list when the
    // collection starts.
    if (game) game->IsFeverCollectModeStarted = true;
    m_IsSpawned = true;
    InvokeDelayed(&FeverItemSpawner::RemoveSelf, 2.0f);
}

void FeverItemSpawner::RemoveSelf() {
    GetWorld().Destroy(this);
}

void FeverItemSpawner::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "m_FeverTemplate", m_FeverTemplate);
    engine::Field(v, "m_XstartPos", m_XstartPos);
    engine::Field(v, "m_XendPos", m_XendPos);
    engine::Field(v, "m_ZstartPos", m_ZstartPos);
    engine::Field(v, "m_ZendPos", m_ZendPos);
    engine::Field(v, "m_IsSpawned", m_IsSpawned);
    engine::Field(v, "m_DummyVector3", m_DummyVector3);
}
