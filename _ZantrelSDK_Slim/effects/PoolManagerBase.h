#pragma once
// PoolManagerBase: the kit's general object pool. For each pool type it keeps inactive copies of
// a template under a holder node, hands one out on request and takes it back.
//
// Layout under the manager's object: "Pool Holder", and under it one holder per pool type named
// after the type (PerProject), whose children are that type's objects. Copies made when a pool is
// built are named "<type> Pool <pass>"; copies made on demand or given back, "<type> Pool ".
//
// Rules:
// - At initialisation (OnAwakeEvent): with no configuration the lists are rebuilt from whatever
//   holders exist; holders prebaked by a tool (as many type holders under Pool Holder as types)
//   are reused without creating anything; anything else is built again from scratch, and while
//   the application is playing that logs "Instantiating on Init. Please prebake to save some
//   resources." (the prebake command in tools/ writes the holders into the scene instead).
// - Dequeue takes the last available object (a random one with UseList) or, when none is left,
//   makes a new copy: the pool grows and never shrinks. The object goes on the active list.
// - Queue takes an object back: off the active list, onto the available list once (a second
//   Queue changes nothing), under its type's holder at the origin, renamed, inactive.
// - A game reset (GameManagerBase::OnGameReset, followed while the manager is active) queues every
//   handed-out object, last first.
// - Failures are error lines and skipped work: a type without configuration, a missing template
//   (the copy is skipped; a Dequeue that needed it returns nullptr), a type holder not found.

#include <string>

#include "_ZantrelSDK_Slim/core/Singleton.h"
#include "_ZantrelSDK_Slim/effects/PoolConfig.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace ZantrelSDKSlim {

class PoolManager;

class PoolManagerBase : public Singleton<PoolManager> {
public:
    DictionaryPoolTypeListPoolConfig PoolItemsDefinition;
    /// Per type: the objects handed out (inspector header "Pool Objects").
    DictionaryPoolTypeObjectList ActiveObjects;
    /// Per type: the inactive objects ready to hand out.
    DictionaryPoolTypeObjectList AvailableObjects;
    /// The "Pool Holder" child (inspector header "Pool Holders").
    engine::Ref<engine::Transform> PoolHolder;
    /// Per type: its holder under PoolHolder.
    DictionaryPoolTypeTransform PoolHolderType;

    /// An object of the type, active; nullptr when none can be had.
    engine::SceneObject* Dequeue(ePoolType i_type);
    /// The same, placed at the world position before it is activated.
    engine::SceneObject* Dequeue(ePoolType i_type, engine::Vec3 i_Position);
    /// Gives the object back to the type's pool.
    void Queue(ePoolType i_Type, engine::SceneObject* i_Object);
    /// The game-reset handler: every handed-out object goes back.
    virtual void OnCoreLoop_Reset();

    /// Builds every pool from the configuration, replacing what is under the manager.
    void Prebake();

    void OnAwakeEvent() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void Visit(engine::FieldVisitor& v) override;

protected:
    engine::SceneObject* DequeueObject(ePoolType i_type);
    void RemoveTransforms();
    void CreateTransforms();
    void CreateFromExistingTransforms();
    void RebuildLists();
    void ClearLists();

private:
    /// The configuration and both lists of a type, or nullptr after an error line.
    PoolConfig* ConfigOf(ePoolType type, const char* operation);
    /// A live copy of the template under the type's holder, or nullptr.
    engine::SceneObject* MakeCopy(const engine::Template* i_Template, ePoolType type,
                                  const std::string& name);

    engine::Ref<engine::SceneObject> m_Object;  // the object being created or handed out
    engine::Ref<engine::Transform> m_Holder;    // the holder being created or found
    engine::ScopedConnection m_GameReset;       // while enabled
};

/// The game's pool manager; all behaviour is the base's.
class PoolManager final : public PoolManagerBase {
    DW_COMPONENT(PoolManager, "ZantrelSDKSlim.PoolManager")
};

}  // namespace ZantrelSDKSlim
