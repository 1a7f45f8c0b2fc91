/*
 * Hands out and takes back scene objects by pool type, moving each between an available and an
 * active list. Waking either adopts the holders already in the scene or destroys them and builds
 * new ones. Both paths leave an entry in PoolHolderType, AvailableObjects and ActiveObjects for
 * each configured type, and ConfigOf checks for the two lists before Dequeue or Queue index them.
 * Both Dequeue forms share DequeueObject, and a game reset feeds the active lists back through
 * Queue.
 */
#include "_ZantrelSDK_Slim/effects/PoolManagerBase.h"

#include <algorithm>
#include <vector>

#include "_ZantrelSDK_Slim/game_manager/GameManagerBase.h"
#include "_ZantrelSDK_Slim/utils/TransformExtensions.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/scene/SceneLoader.h"

namespace ZantrelSDKSlim {

using GameManagerV1::GameManagerBase;

namespace {
constexpr const char* k_PoolHolderName = "Pool Holder";

std::string PoolName(ePoolType type) {
    return ToString(type) + " Pool ";
}
}  // namespace

void PoolManagerBase::OnAwakeEvent() {
    Singleton<PoolManager>::OnAwakeEvent();
    // Holders are adopted when their number equals the number of configured types: 3 types and 3
    // holders are reused, 3 types and 2 holders are built again. Names are not compared here;
    // RebuildLists reports a type whose holder it cannot find.
    if (PoolItemsDefinition.Empty()) {
        ClearLists();
        RebuildLists();
    } else if (!PoolHolder) {
        Prebake();
    } else if (static_cast<int>(PoolItemsDefinition.Count()) == PoolHolder->ChildCount()) {
        ClearLists();
        RebuildLists();
    } else {
        Prebake();
    }
}

void PoolManagerBase::OnEnabled() {
    Singleton<PoolManager>::OnEnabled();
    // The handler is virtual and bound by member pointer, so a game reset runs a subclass's
    // override if there is one.
    m_GameReset =
        GameManagerBase::OnGameReset().AddScoped(this, &PoolManagerBase::OnCoreLoop_Reset);
}

void PoolManagerBase::OnDisabled() {
    Singleton<PoolManager>::OnDisabled();
    m_GameReset.Disconnect();
}

void PoolManagerBase::Prebake() {
    if (GetWorld().App().IsPlaying())
        GetWorld().GetLog().Error("Instantiating on Init. Please prebake to save some resources.");
    RemoveTransforms();
    CreateTransforms();
}

void PoolManagerBase::RemoveTransforms() {
    engine::Transform* self = GetTransform();
    // Takes every child of the manager, not only the pool holder. The count is read again on each
    // pass, so the destruction must be immediate: if it were deferred, the count would not fall
    // and the loop would not end.
    while (self->ChildCount() > 0)
        GetWorld().DestroyImmediate(self->GetChild(self->ChildCount() - 1)->GetSceneObject());
    ClearLists();
}

void PoolManagerBase::ClearLists() {
    // Drops the references without destroying the objects, which lets the adopting path clear the
    // lists and then collect the same objects from the hierarchy.
    ActiveObjects.Clear();
    AvailableObjects.Clear();
    PoolHolderType.Clear();
}

engine::SceneObject* PoolManagerBase::MakeCopy(const engine::Template* i_Template, ePoolType type,
                                               const std::string& name) {
    // Looked up with Find first, since indexing the map is also how entries are added.
    engine::Transform* holder = PoolHolderType.Find(type) ? PoolHolderType[type].Get() : nullptr;
    engine::SceneObject* copy = engine::Instantiate(*i_Template, holder);
    if (!copy) return nullptr;
    copy->SetName(name);
    return copy;
}

void PoolManagerBase::CreateTransforms() {
    engine::World& world = GetWorld();
    PoolHolder = world.CreateObject(k_PoolHolderName, GetTransform())->GetTransform();
    for (auto& [type, config] : PoolItemsDefinition) {
        m_Holder = world.CreateObject(ToString(type), PoolHolder.Get())->GetTransform();
        // The holder is registered before any copy is made, because MakeCopy looks up the parent
        // in this map.
        PoolHolderType[type] = m_Holder;
        std::vector<engine::Ref<engine::SceneObject>> objects;
        // With UseList, 3 templates and a quantity of 2 give 6 copies, three with names ending in
        // 0 and three ending in 1. A null template is logged on each pass, so here it would give
        // two error lines.
        for (int r = 0; r < config.InitialQuantity; ++r) {
            std::vector<const engine::Template*> templates;
            if (!config.UseList)
                templates.push_back(config.Template.Get());
            else
                for (const auto& entry : config.TemplateList)
                    templates.push_back(entry.Get());
            for (const engine::Template* t : templates) {
                if (!t) {
                    world.GetLog().Error("Prefab is Null. Check Pool Manager dictionary " +
                                         ToString(type) + " prefab.");
                    continue;
                }
                m_Object = MakeCopy(t, type, PoolName(type) + std::to_string(r));
                if (!m_Object) continue;
                m_Object->SetActive(false);
                objects.push_back(m_Object);
            }
        }
        // Stored even when no copy was made, because ConfigOf refuses a type that lacks either
        // list. With an empty list Dequeue can still make copies on demand.
        AvailableObjects[type] = PoolObjectList(std::move(objects));
        ActiveObjects[type] = PoolObjectList();
    }
}

void PoolManagerBase::RebuildLists() {
    for (auto& entry : PoolItemsDefinition) {
        ePoolType type = entry.first;
        // The search covers everything below the manager, not just the children of PoolHolder.
        m_Holder = FindDeepChild(*GetTransform(), ToString(type));
        PoolHolderType[type] = m_Holder;
        std::vector<engine::Ref<engine::SceneObject>> objects;
        if (engine::Transform* holder = m_Holder.Get()) {
            // If the node found is the parent of PoolHolder, the holder is left out so that it is
            // not pooled as an object.
            for (engine::Transform* child : holder->Children())
                if (child != PoolHolder.Get()) objects.push_back(child->GetSceneObject());
        } else {
            GetWorld().GetLog().Error("PoolManager: no holder named " + ToString(type) + " under " +
                                      GetSceneObject()->Name());
        }
        AvailableObjects[type] = PoolObjectList(std::move(objects));
        ActiveObjects[type] = PoolObjectList();
    }
}

void PoolManagerBase::CreateFromExistingTransforms() {
    ClearLists();
    RebuildLists();
}

PoolConfig* PoolManagerBase::ConfigOf(ePoolType type, const char* operation) {
    PoolConfig* config = PoolItemsDefinition.Find(type);
    // Both lists are checked along with the configuration because the callers index them straight
    // after this returns.
    if (!config || !ActiveObjects.Find(type) || !AvailableObjects.Find(type)) {
        GetWorld().GetLog().Error(std::string("PoolManager.") + operation + ": no pool of type " +
                                  ToString(type));
        return nullptr;
    }
    return config;
}

// Does not set the active state; the two Dequeue forms do that, which lets one of them move the
// object first.
engine::SceneObject* PoolManagerBase::DequeueObject(ePoolType i_type) {
    PoolConfig* config = ConfigOf(i_type, "Dequeue");
    if (!config) return nullptr;
    engine::World& world = GetWorld();
    auto& available = AvailableObjects[i_type].List;
    // Objects destroyed behind the pool's back cannot be handed out.
    std::erase_if(available, [](const engine::Ref<engine::SceneObject>& o) { return !o; });
    if (!available.empty()) {
        // A plain pool takes from the back, so no other entry has to move: with 5 available it
        // takes index 4. A list pool can hold copies of different templates, and the random index
        // varies which one comes out.
        size_t index = config->UseList ? static_cast<size_t>(world.GetRandom().Range(
                                             0, static_cast<int>(available.size())))
                                       : available.size() - 1;
        m_Object = available[index];
        available.erase(available.begin() + static_cast<long>(index));
    } else {
        const engine::Template* source = nullptr;
        if (!config->UseList) {
            source = config->Template.Get();
            if (!source) {
                world.GetLog().Error("Prefab is Null. Check Pool Manager dictionary -" +
                                     ToString(i_type) + " entry.");
                return nullptr;
            }
        } else {
            const auto& list = config->TemplateList;
            if (!list.empty())
                source = list[static_cast<size_t>(
                                  world.GetRandom().Range(0, static_cast<int>(list.size())))]
                             .Get();
            if (!source) {
                world.GetLog().Error("Prefab List value is Null. Check Pool Manager dictionary -" +
                                     ToString(i_type) + " entry.");
                return nullptr;
            }
        }
        m_Object = MakeCopy(source, i_type, PoolName(i_type));
        if (!m_Object) return nullptr;
    }
    // Reached only with an object in hand, so a failed request leaves no entry in the active list.
    ActiveObjects[i_type].List.push_back(m_Object);
    return m_Object.Get();
}

engine::SceneObject* PoolManagerBase::Dequeue(ePoolType i_type) {
    engine::SceneObject* object = DequeueObject(i_type);
    if (object) object->SetActive(true);
    return object;
}

engine::SceneObject* PoolManagerBase::Dequeue(ePoolType i_type, engine::Vec3 i_Position) {
    engine::SceneObject* object = DequeueObject(i_type);
    if (!object) return nullptr;
    object->GetTransform()->SetPosition(i_Position);
    object->SetActive(true);
    return object;
}

void PoolManagerBase::Queue(ePoolType i_Type, engine::SceneObject* i_Object) {
    if (!i_Object || !ConfigOf(i_Type, "Queue")) return;
    engine::Ref<engine::SceneObject> object(i_Object);
    // An object that is not on the active list is accepted too: nothing is erased and it joins the
    // available ones.
    std::erase(ActiveObjects[i_Type].List, object);
    auto& available = AvailableObjects[i_Type].List;
    // Without this check a second Queue would list the object twice, and two callers could then be
    // given the same one.
    if (std::find(available.begin(), available.end(), object) != available.end()) return;
    available.push_back(object);
    engine::Transform* node = i_Object->GetTransform();
    node->SetParent(PoolHolderType[i_Type].Get());
    // The transform is reset after the reparenting, so the change of parent cannot shift it.
    node->SetPosition({0, 0, 0});
    node->SetRotation(engine::Quat(1, 0, 0, 0));
    i_Object->SetName(PoolName(i_Type));
    i_Object->SetActive(false);
}

void PoolManagerBase::OnCoreLoop_Reset() {
    // Copies: Queue edits the lists being walked.
    std::vector<std::pair<ePoolType, std::vector<engine::Ref<engine::SceneObject>>>> handedOut;
    for (const auto& [type, list] : ActiveObjects)
        handedOut.emplace_back(type, list.List);
    // Going backwards keeps the hand-out order of a plain pool. Objects handed out as A, B, C are
    // queued as C, B, A, which puts A at the back of the available list, where the next Dequeue
    // takes it first.
    for (const auto& [type, list] : handedOut)
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (engine::SceneObject* object = it->Get()) Queue(type, object);
}

void PoolManagerBase::Visit(engine::FieldVisitor& v) {
    Singleton<PoolManager>::Visit(v);
    engine::Field(v, "PoolItemsDefinition", PoolItemsDefinition);
    engine::Field(v, "ActiveObjects", ActiveObjects);
    engine::Field(v, "AvailableObjects", AvailableObjects);
    engine::Field(v, "PoolHolder", PoolHolder);
    engine::Field(v, "PoolHolderType", PoolHolderType);
}

}  // namespace ZantrelSDKSlim
