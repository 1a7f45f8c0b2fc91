// The world's contents and their lifetime: objects, the destroy queue, finding, assets.
//
// - An object exists from CreateObject (or a load) until its tear-down. Destroy only queues; the
//   queue runs at the end of the frame (FlushDestroyQueue), and DestroyImmediate runs the same
//   tear-down at once.
// - A tear-down runs OnDisabled for every component of the subtree first, then OnDestroyed,
//   children before parents; routines and delayed calls of each component stop with it, even
//   those a destroy hook started. Every system hears of each object before it goes; then the
//   objects are freed, children first, and every Ref to them reads null.
// - Finding walks the loaded scenes in hierarchy order, the active scene first.
#include "engine/core/World.h"

#include <algorithm>

namespace engine {

namespace {
// Worlds alive, oldest first; Current() is the newest. A list, not a back pointer, so that worlds
// may end in any order.
std::vector<World*>& LiveWorlds() {
    // Built at first use, so a world constructed during static initialisation finds it ready.
    static std::vector<World*> worlds;
    return worlds;
}

// Walks `path` ("B/C") below `t` through objects active in the hierarchy.
Transform* FindActive(Transform* t, std::string_view path) {
    if (path.empty()) return t;
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? "" : path.substr(slash + 1);
    for (Transform* c : t->Children()) {
        SceneObject* o = c->GetSceneObject();
        if (o->Name() != part || !o->ActiveInHierarchy()) continue;
        if (Transform* found = FindActive(c, rest)) return found;
    }
    return nullptr;
}
}  // namespace

World::World()
    : m_Active(std::make_unique<Scene>("")), m_Kept(std::make_unique<Scene>("KeptAcrossLoads")) {
    LiveWorlds().push_back(this);
}

World::~World() {
    // Worker threads of background loads read through the content loader, a service.
    for (auto& load : m_Loads)
        if (load->m_Work.valid()) load->m_Work.wait();
    m_Loads.clear();
    m_Deliveries.Clear();
    for (auto& r : m_Routines)
        if (r->handle) r->handle.destroy();
    m_Routines.clear();
    m_Delayed.clear();
    m_Active.reset();
    m_Kept.reset();
    // Owned services go while the rest of the world is still whole: they may unregister.
    m_Services.Clear();
    m_Assets.clear();
    std::erase(LiveWorlds(), this);
}

World* World::Current() {
    auto& worlds = LiveWorlds();
    return worlds.empty() ? nullptr : worlds.back();
}

// Objects ------------------------------------------------------------------------------------

SceneObject* World::CreateObject(std::string name, Transform* parent) {
    Scene& scene = parent ? *parent->GetSceneObject()->GetScene() : *m_Active;
    auto obj = std::unique_ptr<SceneObject>(new SceneObject(*this, scene, std::move(name)));
    SceneObject& o = scene.Adopt(std::move(obj));
    if (parent) {
        o.m_Transform->m_Parent = parent;
        parent->m_Children.push_back(o.m_Transform);
    } else {
        scene.InsertRoot(o.m_Transform, scene.Roots().size());
    }
    o.RefreshActiveInHierarchy();
    o.m_Transform->m_Created = true;  // the node has no hooks of its own
    OrderObjectCreated(o, parent);
    return &o;
}

void World::Destroy(Object* object) {
    if (!object || object->IsDestroyed()) return;
    if (auto* o = dynamic_cast<SceneObject*>(object)) {
        if (o->m_DestroyQueued) return;
        o->m_DestroyQueued = true;
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (dynamic_cast<Transform*>(c)) {
            m_Log.Error("Destroy: a Transform cannot be destroyed alone; destroy its object ('" +
                        c->Name() + "')");
            return;
        }
        if (c->m_DestroyQueued) return;
        c->m_DestroyQueued = true;
    } else {
        m_Log.Warning("Destroy: assets live for the whole run; ignored '" + object->Name() + "'");
        return;
    }
    // A handle is queued, not a pointer: if the object is freed earlier by another route, the
    // flush finds nothing and skips it.
    m_DestroyQueue.push_back(object->GetHandle());
}

void World::DestroyImmediate(Object* object) {
    if (!object || object->IsDestroyed()) return;
    if (auto* o = dynamic_cast<SceneObject*>(object)) {
        // An object already waiting in the queue is accepted as well and goes now; its queue entry
        // then resolves to nothing.
        o->m_DestroyQueued = true;
        TearDown(*o);
    } else if (auto* c = dynamic_cast<Component*>(object); c && !dynamic_cast<Transform*>(c)) {
        c->m_DestroyQueued = true;
        TearDownComponent(*c);
    }
}

void World::FlushDestroyQueue() {
    while (!m_DestroyQueue.empty()) {
        std::vector<Handle> queue;
        // The batch is swapped out because hooks may queue more while it is walked. If the
        // teardown of A queues B, B goes in the next round of this same flush.
        queue.swap(m_DestroyQueue);
        for (Handle h : queue) {
            Object* obj = handles::Resolve(h);
            if (!obj) continue;
            if (auto* o = dynamic_cast<SceneObject*>(obj))
                TearDown(*o);
            else if (auto* c = dynamic_cast<Component*>(obj))
                TearDownComponent(*c);
        }
    }
}

void World::TearDown(SceneObject& root) {
    std::vector<SceneObject*> objects;
    root.CollectSubtree(objects, SceneObject::SubtreeOrder::ChildrenFirst);
    std::vector<Ref<SceneObject>> refs(objects.begin(), objects.end());
    for (SceneObject* o : objects)
        o->m_DestroyQueued = true;

    // Disable hooks, then destroy hooks, children first.
    for (auto& r : refs) {
        SceneObject* o = r.Get();
        if (!o) continue;
        for (size_t i = 0; i < o->m_Components.size(); ++i) {
            Component* c = o->m_Components[i].get();
            StopRoutinesOf(*c);
            CancelDelayedOf(*c);
            if (c->m_EnabledCalled) {
                c->m_EnabledCalled = false;
                Guard(*c, "OnDisabled", [c] { c->OnDisabled(); });
            }
        }
    }
    for (auto& r : refs) {
        SceneObject* o = r.Get();
        if (!o) continue;
        for (size_t i = 0; i < o->m_Components.size(); ++i) {
            Component* c = o->m_Components[i].get();
            if (c->m_Created && c != o->m_Transform)  // the node has no hooks
                Guard(*c, "OnDestroyed", [c] { c->OnDestroyed(); });
            StopRoutinesOf(*c);  // a destroy hook may have started one
            CancelDelayedOf(*c);
        }
        for (WorldSystem* s : std::vector<WorldSystem*>(m_Systems))
            s->ObjectDestroyed(*o);
    }

    // Detach the root, then free children before parents.
    SceneObject* rootObj = refs.back().Get();
    if (!rootObj) return;
    Transform* t = rootObj->m_Transform;
    if (t->m_Parent)
        std::erase(t->m_Parent->m_Children, t);
    else
        rootObj->m_Scene->RemoveRoot(t);
    t->m_Parent = nullptr;
    for (auto& r : refs) {
        SceneObject* o = r.Get();
        if (!o) continue;
        o->m_Transform->m_Children.clear();
        std::unique_ptr<SceneObject> owned = o->m_Scene->Release(*o);
    }
    OrderLostComponents();
}

void World::TearDownComponent(Component& c) {
    Ref<Component> ref(&c);
    StopRoutinesOf(c);
    CancelDelayedOf(c);
    if (c.m_EnabledCalled) {
        c.m_EnabledCalled = false;
        Guard(c, "OnDisabled", [&c] { c.OnDisabled(); });
    }
    // OnDisabled may have freed the component, so the ref is tested before any member is read.
    if (ref && c.m_Created) Guard(c, "OnDestroyed", [&c] { c.OnDestroyed(); });
    if (!ref) return;
    StopRoutinesOf(c);
    CancelDelayedOf(c);
    auto& list = c.m_Object->m_Components;
    // Searched for after the hooks, because they may have shifted its place in the list.
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);
    OrderLostComponents();
}

void World::KeepAcrossLoads(SceneObject* object) {
    if (!object || object->IsDestroyed()) return;
    if (object->m_Transform->Parent()) object->m_Transform->SetParent(nullptr);
    if (object->m_Scene == m_Kept.get()) return;
    std::vector<SceneObject*> subtree;
    object->CollectSubtree(subtree, SceneObject::SubtreeOrder::ParentsFirst);
    Scene& from = *object->m_Scene;
    from.RemoveRoot(object->m_Transform);
    for (SceneObject* o : subtree)
        m_Kept->Adopt(from.Release(*o));
    m_Kept->InsertRoot(object->m_Transform, m_Kept->Roots().size());
    MarkOrderDirty();
}

// Finding ------------------------------------------------------------------------------------

void World::ForEachComponent(const std::function<bool(Component&)>& fn) {
    bool stop = false;
    auto visit = [&](SceneObject& o) {
        if (stop) return;
        // The callback returns true to stop, which also skips the remaining objects and the kept
        // scene.
        for (size_t i = 0; i < o.m_Components.size() && !stop; ++i)
            if (!o.m_Components[i]->IsDestroyed()) stop = fn(*o.m_Components[i]);
    };
    m_Active->ForEachObject(visit);
    if (!stop) m_Kept->ForEachObject(visit);
}

SceneObject* World::FindObject(std::string_view path) {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? "" : path.substr(slash + 1);
    // The active scene is searched before the kept one, and a root whose subtree lacks the rest of
    // the path gives way to the next of the same name.
    for (Scene* s : {m_Active.get(), m_Kept.get()})
        for (Transform* r : s->Roots()) {
            SceneObject* o = r->GetSceneObject();
            if (o->Name() != first || !o->ActiveInHierarchy()) continue;
            if (Transform* t = FindActive(r, rest)) return t->GetSceneObject();
        }
    return nullptr;
}

// Assets -------------------------------------------------------------------------------------

Asset* World::AddAsset(std::unique_ptr<Asset> asset) {
    m_Assets.push_back(std::move(asset));
    // The pointer stays good as the list grows: growth moves the owning pointers, not the assets.
    return m_Assets.back().get();
}

Asset* World::FindAssetByPath(std::string_view path) {
    // When two assets share a path, the one added first is found.
    for (auto& a : m_Assets)
        if (a->Path() == path) return a.get();
    return nullptr;
}

}  // namespace engine
