/*
 * Keeps a ring of particle effects made in advance. OnStarted builds the copies and files them
 * under the pool's tag; SpawnFromPool takes the front one, colours, places and plays it, then puts
 * it at the back. Nothing is instantiated during a spawn. The ring exists only once OnStarted has
 * run, so an earlier spawn logs an error and returns null.
 */
#include "game/gameplay/ObjectPooler.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneLoader.h"
#include "game/config/GameConfig.h"
#include "game/flow/GameManager.h"

void ObjectPooler::Pool::Visit(engine::FieldVisitor& v) {
    engine::Field(v, "tag", tag);
    engine::Field(v, "template", template_);
    engine::Field(v, "size", size);
}

void ObjectPooler::OnCreated() {
    s_Instance = this;
}

void ObjectPooler::OnStarted() {
    poolDictionary.clear();
    std::deque<engine::Ref<engine::ParticleSystem>> queue;
    // The limit is applied to a local copy, leaving the pool's own size as it was set.
    int size = pool.size;
    if (size > k_MaxSize) {
        GetWorld().GetLog().Error("ObjectPooler: the pool '" + pool.tag + "' asks for " +
                                  std::to_string(size) + " copies; making " +
                                  std::to_string(k_MaxSize));
        size = k_MaxSize;
    }
    if (engine::Template* effect = pool.template_.Get())
        for (int i = 0; i < size; ++i) {
            engine::SceneObject* copy = engine::Instantiate(*effect);
            // The first failed copy ends the filling, and the ring works with those made so far.
            if (!copy) break;
            copy->SetActive(true);
            // A copy without a particle system would leave an empty reference here, which
            // SpawnFromPool discards when it reaches the front.
            queue.push_back(copy->GetComponentInChildren<engine::ParticleSystem>(true));
        }
    // Stored even when no copy was made, so a spawn then reports an empty pool rather than an
    // unknown tag.
    poolDictionary[pool.tag] = std::move(queue);
}

engine::ParticleSystem* ObjectPooler::SpawnFromPool(std::string_view tag, engine::Vec3 position,
                                                    engine::Quat rotation) {
    auto it = poolDictionary.find(tag);
    if (it == poolDictionary.end()) {
        GetWorld().GetLog().Error("ObjectPooler: no pool with the tag '" + std::string(tag) + "'");
        return nullptr;
    }
    auto& queue = it->second;
    // An effect destroyed from outside leaves the ring.
    while (!queue.empty() && !queue.front())
        queue.pop_front();
    if (queue.empty()) {
        GetWorld().GetLog().Error("ObjectPooler: the pool '" + std::string(tag) + "' is empty");
        return nullptr;
    }
    engine::Ref<engine::ParticleSystem> effect = queue.front();
    queue.pop_front();

    engine::ParticleSystem* particles = effect.Get();
    auto* game = ZantrelSDKSlim::Singleton<ZantrelSDKSlim::GameManager>::Instance();
    // The colour has to be set before Play, since the first burst leaves inside that call. Without
    // a game manager theme 0 is used.
    if (GameConfig* config = GameConfig::Instance())
        particles->StartColor = config->GamePlay.ThemeActiveColorAt(game ? game->ThemeIndex : 0);
    engine::Transform* t = particles->GetTransform();
    t->SetPosition(position);
    t->SetRotation(rotation);
    t->SetParent(GetTransform());
    // Played once in place: our systems emit their first burst inside Play.
    particles->Play();

    // Back in the ring at once, even while still playing: with 3 copies, the fourth spawn takes
    // the first effect again.
    queue.push_back(effect);
    return particles;
}

void ObjectPooler::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "pool", pool);
}
