#include "engine/core/World.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <exception>

namespace engine {

namespace {
// Worlds alive, oldest first; Current() is the newest. A list, not a back pointer, so that worlds
// may end in any order.
std::vector<World*>& LiveWorlds() {
    static std::vector<World*> worlds;
    return worlds;
}

// Waits come as float seconds and are due once the elapsed time reads as at least that float. The
// float lies up to half a step away from the decimal the caller wrote (0.3f is 0.30000001...), so
// the wait ends at the midpoint below it; taken literally, 0.3 s at 60 fps would end a frame late.
Ticks WaitTicks(float seconds) {
    if (!(seconds > 0)) return 0;
    double below = std::nextafter(seconds, 0.0f);
    return TicksFromSeconds((static_cast<double>(seconds) + below) / 2);
}

void LogRoutineError(Log& log, const Ref<Component>& owner, std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        log.Error("Routine on '" + (owner ? owner->Name() : std::string("?")) +
                  "' threw: " + e.what());
    } catch (...) {
        log.Error("Routine threw an unknown error");
    }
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

void CollectPostOrder(SceneObject& o, std::vector<SceneObject*>& out) {
    for (Transform* c : o.GetTransform()->Children())
        CollectPostOrder(*c->GetSceneObject(), out);
    out.push_back(&o);
}

void CollectPreOrder(SceneObject& o, std::vector<SceneObject*>& out) {
    out.push_back(&o);
    for (Transform* c : o.GetTransform()->Children())
        CollectPreOrder(*c->GetSceneObject(), out);
}
}  // namespace

struct World::RoutineState {
    RoutineId id;
    Ref<Component> owner;
    Routine::Handle handle;
    RoutineWait wait;
    Ticks due = 0;
    int64_t frameSet = 0;
    bool running = false;
    bool finished = false;
};

struct World::DelayedCall {
    Ref<Component> owner;
    DelayedKey key;
    std::function<void()> call;
    Ticks due;
    uint64_t sequence;
    bool cancelled = false;
};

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
    MarkOrderDirty();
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
    m_DestroyQueue.push_back(object->GetHandle());
}

void World::DestroyImmediate(Object* object) {
    if (!object || object->IsDestroyed()) return;
    if (auto* o = dynamic_cast<SceneObject*>(object)) {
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
    CollectPostOrder(root, objects);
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
            if (c->m_Created && !dynamic_cast<Transform*>(c))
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
    if (ref && c.m_Created) Guard(c, "OnDestroyed", [&c] { c.OnDestroyed(); });
    if (!ref) return;
    StopRoutinesOf(c);
    CancelDelayedOf(c);
    auto& list = c.m_Object->m_Components;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);
    OrderLostComponents();
}

void World::KeepAcrossLoads(SceneObject* object) {
    if (!object || object->IsDestroyed()) return;
    if (object->m_Transform->Parent()) object->m_Transform->SetParent(nullptr);
    if (object->m_Scene == m_Kept.get()) return;
    std::vector<SceneObject*> subtree;
    CollectPreOrder(*object, subtree);
    Scene& from = *object->m_Scene;
    from.RemoveRoot(object->m_Transform);
    for (SceneObject* o : subtree)
        m_Kept->Adopt(from.Release(*o));
    m_Kept->InsertRoot(object->m_Transform, m_Kept->Roots().size());
    MarkOrderDirty();
}

// Lifecycle ----------------------------------------------------------------------------------

void World::ReportHookError(Component& c, const char* hook, const char* what) {
    m_Log.Error(std::string(c.TypeName()) + "." + hook + " on '" + c.Name() + "' threw" +
                (what ? std::string(": ") + what : std::string(" an unknown error")));
}

void World::RunCreation(Component& c) {
    if (c.m_Created || c.IsDestroyed()) return;
    ++m_Enablings;
    Ref<Component> ref(&c);
    c.m_Created = true;
    Guard(c, "OnCreated", [&c] { c.OnCreated(); });
    if (!ref) return;
    if (c.IsActiveAndEnabled() && !c.m_EnabledCalled && !c.m_Object->IsDestroyQueued()) {
        c.m_EnabledCalled = true;
        Guard(c, "OnEnabled", [&c] { c.OnEnabled(); });
    }
}

void World::Awaken(const std::vector<SceneObject*>& objects) {
    struct Pending {
        Ref<Component> ref;
        int order;
    };
    std::vector<Pending> pending;
    for (SceneObject* o : objects) {
        if (!o->ActiveInHierarchy()) continue;
        for (auto& c : o->m_Components)
            if (!c->m_Created) pending.push_back({Ref<Component>(c.get()), c->ExecutionOrder()});
    }
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Pending& a, const Pending& b) { return a.order < b.order; });
    for (auto& p : pending) {
        Component* c = p.ref.Get();
        if (!c || c->m_Created || !c->m_Object->ActiveInHierarchy() ||
            c->m_Object->IsDestroyQueued() || c->m_DestroyQueued)
            continue;
        RunCreation(*c);
    }
}

void World::SetSubtreeActive(SceneObject& root, bool active) {
    ++m_Enablings;
    std::vector<SceneObject*> subtree;
    CollectPreOrder(root, subtree);
    if (active) {
        struct Pending {
            Ref<Component> ref;
            int order;
        };
        std::vector<Pending> pending;
        for (SceneObject* o : subtree) {
            if (!o->ActiveInHierarchy()) continue;
            for (auto& c : o->m_Components)
                pending.push_back({Ref<Component>(c.get()), c->ExecutionOrder()});
        }
        std::stable_sort(pending.begin(), pending.end(),
                         [](const Pending& a, const Pending& b) { return a.order < b.order; });
        for (auto& p : pending) {
            Component* c = p.ref.Get();
            if (!c || !c->m_Object->ActiveInHierarchy() || c->m_Object->IsDestroyQueued()) continue;
            if (!c->m_Created) {
                RunCreation(*c);
            } else if (c->m_Enabled && !c->m_EnabledCalled) {
                c->m_EnabledCalled = true;
                Guard(*c, "OnEnabled", [c] { c->OnEnabled(); });
            }
        }
    } else {
        std::vector<Ref<Component>> comps;
        for (SceneObject* o : subtree)
            for (auto& c : o->m_Components)
                comps.emplace_back(c.get());
        for (auto& r : comps) {
            Component* c = r.Get();
            if (!c) continue;
            StopRoutinesOf(*c);
            if (c->m_EnabledCalled && !c->m_Object->ActiveInHierarchy()) {
                c->m_EnabledCalled = false;
                Guard(*c, "OnDisabled", [c] { c->OnDisabled(); });
            }
        }
    }
}

void World::ComponentEnabledChanged(Component& c) {
    ++m_Enablings;
    if (!c.m_Object->ActiveInHierarchy()) return;
    if (c.m_Enabled) {
        if (!c.m_Created) {
            RunCreation(c);
        } else if (!c.m_EnabledCalled) {
            c.m_EnabledCalled = true;
            Guard(c, "OnEnabled", [&c] { c.OnEnabled(); });
        }
    } else if (c.m_EnabledCalled) {
        c.m_EnabledCalled = false;
        Guard(c, "OnDisabled", [&c] { c.OnDisabled(); });
    }
}

// Finding ------------------------------------------------------------------------------------

void World::ForEachComponent(const std::function<bool(Component&)>& fn) {
    bool stop = false;
    auto visit = [&](SceneObject& o) {
        if (stop) return;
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
    return m_Assets.back().get();
}

Asset* World::FindAssetByPath(std::string_view path) {
    for (auto& a : m_Assets)
        if (a->Path() == path) return a.get();
    return nullptr;
}

// Scenes -------------------------------------------------------------------------------------

void World::UnloadActiveScene() {
    std::vector<Ref<SceneObject>> roots;
    for (Transform* r : m_Active->Roots())
        roots.emplace_back(r->GetSceneObject());
    for (auto& r : roots)
        if (SceneObject* o = r.Get()) {
            o->m_DestroyQueued = true;
            TearDown(*o);
        }
    FlushDestroyQueue();
}

bool World::LoadSceneNow(const std::string& name) {
    m_PendingScene.reset();
    UnloadActiveScene();
    m_Active = std::make_unique<Scene>(name);
    MarkOrderDirty();
    if (!m_Loader) {
        m_Log.Error("LoadScene: no content loader to load '" + name + "'");
        return false;
    }
    return m_Loader->LoadScene(*this, name);
}

void World::DoSceneSwitch(const std::string& name) {
    LoadSceneNow(name);
}

std::shared_ptr<SceneLoadOperation> World::LoadSceneAsync(const std::string& name) {
    auto load = std::make_shared<SceneLoadOperation>();
    load->m_Name = name;
    if (!m_Loader) {
        m_Log.Error("LoadScene: no content loader to load '" + name + "'");
        load->m_Done = load->m_Failed = true;
        m_FailedLoads.push_back(name);
        return load;
    }
    ContentLoader* loader = m_Loader;
    load->m_Work = std::async(std::launch::async, [loader, name] {
                       SceneLoadOperation::Parsed parsed;
                       parsed.scene = loader->PrepareScene(name, parsed.error);
                       return parsed;
                   }).share();
    m_Loads.push_back(load);
    // The read is local and always ends: a waiting frame waits for it whole.
    std::weak_ptr<SceneLoadOperation> weak = load;
    m_Deliveries.Expect({"scene", name,
                         [work = load->m_Work](Deliveries::Deadline until) {
                             return work.wait_until(until) == std::future_status::ready;
                         },
                         Deliveries::kNoLimit,
                         [this, weak](bool) {
                             auto op = weak.lock();
                             if (!op) return;
                             op->m_Ready = op->m_Work.get();
                             if (!op->m_Ready->scene) {
                                 m_Log.Error(op->m_Ready->error);
                                 op->m_Done = op->m_Failed = true;
                                 m_FailedLoads.push_back(op->m_Name);
                             } else {
                                 op->m_Progress = 0.9f;
                             }
                         }});
    return load;
}

void World::PollSceneLoads() {
    // One switch per frame, oldest load first; the others wait for a later frame.
    bool switched = false;
    for (size_t i = 0; i < m_Loads.size();) {
        SceneLoadOperation& load = *m_Loads[i];
        if (!load.m_Done && load.m_Ready && load.m_AllowActivation && !switched) {
            switched = true;
            m_PendingScene.reset();
            UnloadActiveScene();
            m_Active = std::make_unique<Scene>(load.m_Name);
            MarkOrderDirty();
            load.m_Failed = !m_Loader->BuildScene(*this, load.m_Name, *load.m_Ready->scene);
            if (load.m_Failed) m_FailedLoads.push_back(load.m_Name);
            load.m_Ready->scene.reset();
            load.m_Progress = 1.0f;
            load.m_Done = true;
        }
        if (load.m_Done)
            m_Loads.erase(m_Loads.begin() + static_cast<long>(i));
        else
            ++i;
    }
}

// Frame loop ---------------------------------------------------------------------------------

void World::AddSystem(WorldSystem* system) {
    if (std::find(m_Systems.begin(), m_Systems.end(), system) == m_Systems.end())
        m_Systems.push_back(system);
}

void World::RemoveSystem(WorldSystem* system) {
    std::erase(m_Systems, system);
}

void World::RebuildOrder() {
    // Each component is looked at once, in hierarchy order, for all it is listed by.
    std::vector<Gathered>& found = m_OrderScratch;
    found.clear();
    auto visit = [&](auto& self, const Transform& t) -> void {
        const SceneObject& o = *t.GetSceneObject();
        for (auto& c : o.m_Components)
            if (c.get() != o.m_Transform)  // the node has no hooks
                found.push_back(
                    {{Ref<Component>(c.get()), c->ExecutionOrder()}, c->Hooks(), c->m_Started});
        for (const Transform* child : t.Children())
            self(self, *child);
    };
    for (const Scene* scene : {m_Active.get(), m_Kept.get()})
        for (const Transform* root : scene->Roots())
            visit(visit, *root);
    m_Order.clear();
    m_Frame.clear();
    m_AfterFrame.clear();
    m_PhysicsStep.clear();
    m_Unstarted.clear();
    auto list = [this](const Gathered& g) {
        m_Order.push_back(g.entry);
        if (g.hooks & kHookFrame) m_Frame.push_back(g.entry);
        if (g.hooks & kHookAfterFrame) m_AfterFrame.push_back(g.entry);
        if (g.hooks & kHookPhysicsStep) m_PhysicsStep.push_back(g.entry);
        if (!g.started) m_Unstarted.push_back(g.entry);
    };
    // Stable by order, so that ties keep hierarchy order. Few orders are in use: the components
    // are dealt out order by order, without the buffer a stable sort would allocate each time.
    constexpr size_t kFewOrders = 16;
    std::vector<int>& orders = m_OrderValues;
    orders.clear();
    for (const Gathered& g : found)
        if (std::find(orders.begin(), orders.end(), g.entry.order) == orders.end()) {
            orders.push_back(g.entry.order);
            if (orders.size() > kFewOrders) break;
        }
    if (orders.size() > kFewOrders) {
        std::stable_sort(found.begin(), found.end(), [](const Gathered& a, const Gathered& b) {
            return a.entry.order < b.entry.order;
        });
        for (const Gathered& g : found)
            list(g);
    } else {
        std::sort(orders.begin(), orders.end());
        for (int order : orders)
            for (const Gathered& g : found)
                if (g.entry.order == order) list(g);
    }
    m_OrderDirty = false;
}

void World::OrderLostComponents() {
    ++m_StructureVersion;
    if (m_OrderDirty) return;
    auto dead = [](const Ordered& e) { return !e.ref.Get(); };
    for (auto* list : {&m_Order, &m_Frame, &m_AfterFrame, &m_PhysicsStep, &m_Unstarted})
        std::erase_if(*list, dead);
}

const std::vector<World::Ordered>& World::Order() {
    if (m_OrderDirty) RebuildOrder();
    return m_Order;
}

const std::vector<World::Ordered>& World::Calling(HookMask hook) {
    if (m_OrderDirty) RebuildOrder();
    return hook == kHookFrame ? m_Frame : hook == kHookAfterFrame ? m_AfterFrame : m_PhysicsStep;
}

const std::vector<World::Ordered>& World::Unstarted() {
    if (m_OrderDirty) RebuildOrder();
    return m_Unstarted;
}

void World::RunStart(Component& c) {
    c.m_Started = true;
    Guard(c, "OnStarted", [&c] { c.OnStarted(); });
}

template <class F>
void World::RunPhase(const std::vector<Ordered>& list, F&& hook) {
    // Iterate a private copy: hooks may add, remove or reorder components. The copies' buffers
    // are kept, one per nesting depth, so a frame allocates nothing here.
    if (m_PhaseBuffers.size() <= m_PhaseDepth) m_PhaseBuffers.resize(m_PhaseDepth + 1);
    std::vector<Ordered> snapshot = std::move(m_PhaseBuffers[m_PhaseDepth]);
    snapshot.assign(list.begin(), list.end());
    ++m_PhaseDepth;
    struct Restore {
        World& w;
        std::vector<Ordered>& buffer;
        ~Restore() {
            --w.m_PhaseDepth;
            buffer.clear();
            w.m_PhaseBuffers[w.m_PhaseDepth] = std::move(buffer);
        }
    } restore{*this, snapshot};
    for (const Ordered& e : snapshot) {
        Component* c = e.ref.Get();
        if (!c || !c->m_Created || !c->m_EnabledCalled || c->m_DestroyQueued ||
            !c->m_Object->ActiveInHierarchy())
            continue;
        hook(*c);
    }
}

namespace {

/// Calls `f` for each system of a copy of the list (a system may add or remove systems), the copy
/// on the stack while the list is short, so that a frame allocates nothing for it.
template <class F>
void ForEachSystem(const std::vector<WorldSystem*>& systems, F&& f) {
    constexpr size_t kInline = 8;
    if (systems.size() > kInline) {
        for (WorldSystem* s : std::vector<WorldSystem*>(systems))
            f(*s);
        return;
    }
    std::array<WorldSystem*, kInline> copy;
    const size_t n = systems.size();
    std::copy(systems.begin(), systems.end(), copy.begin());
    for (size_t i = 0; i < n; ++i)
        f(*copy[i]);
}

}  // namespace

void World::Step(Ticks unscaledDelta) {
    DW_ASSERT(m_PhaseDepth == 0, "World: Step from a hook; a frame cannot begin inside another");
    m_Clock.BeginFrame(unscaledDelta);

    // Only this phase starts components: one that comes alive later in the frame waits for the
    // next frame's starts, so its first hooks of any kind run in one frame, in order. Those still
    // listed could not start; unless a component was enabled or the scene changed since the
    // last walk began, none of them can now.
    if (m_Enablings != m_StartSeenEnablings || m_StructureVersion != m_StartSeenStructure) {
        m_StartSeenEnablings = m_Enablings;
        m_StartSeenStructure = m_StructureVersion;
        RunPhase(Unstarted(), [this](Component& c) {
            if (!c.m_Started) RunStart(c);
        });
        // Those that could not start (inactive, disabled) stay listed for a later frame.
        if (!m_OrderDirty)
            std::erase_if(m_Unstarted, [](const Ordered& e) {
                Component* c = e.ref.Get();
                return !c || c->m_Started;
            });
    }

    while (m_Clock.NextFixedStep()) {
        RunPhase(Calling(kHookPhysicsStep), [this](Component& c) {
            if (c.m_Started) Guard(c, "OnPhysicsStep", [&c] { c.OnPhysicsStep(); });
        });
        float dt = m_Clock.FixedDeltaTime();
        ForEachSystem(m_Systems, [dt](WorldSystem& s) { s.FixedStep(dt); });
    }

    ForEachSystem(m_Systems, [](WorldSystem& s) { s.PointerEvents(); });

    RunPhase(Calling(kHookFrame), [this](Component& c) {
        if (c.m_Started) Guard(c, "OnFrame", [&c] { c.OnFrame(); });
    });

    RunRoutines();
    RunDelayed();

    float dt = m_Clock.DeltaTime(), udt = m_Clock.UnscaledDeltaTime();
    ForEachSystem(m_Systems, [dt, udt](WorldSystem& s) { s.Tweens(dt, udt); });

    RunPhase(Calling(kHookAfterFrame), [this](Component& c) {
        if (c.m_Started) Guard(c, "OnAfterFrame", [&c] { c.OnAfterFrame(); });
    });

    FlushDestroyQueue();
    if (m_PendingScene) {
        std::string name = *m_PendingScene;
        DoSceneSwitch(name);
    }
    if (m_Deliveries.Pending() > 0) m_Deliveries.HandOver(m_Clock.FrameCount());
    if (!m_Loads.empty()) PollSceneLoads();
    ForEachSystem(m_Systems, [](WorldSystem& s) { s.Render(); });
}

void World::NotifyPause(bool paused) {
    if (!paused) ForEachSystem(m_Systems, [](WorldSystem& s) { s.ApplicationPause(false); });
    RunPhase(Order(), [&](Component& c) {
        Guard(c, "OnApplicationPause", [&c, paused] { c.OnApplicationPause(paused); });
    });
    if (paused) ForEachSystem(m_Systems, [](WorldSystem& s) { s.ApplicationPause(true); });
}

void World::NotifyQuit() {
    RunPhase(Order(),
             [&](Component& c) { Guard(c, "OnApplicationQuit", [&c] { c.OnApplicationQuit(); }); });
    ForEachSystem(m_Systems, [](WorldSystem& s) { s.ApplicationQuit(); });
}

// Routines -----------------------------------------------------------------------------------

RoutineId World::StartRoutine(Component& owner, Routine routine) {
    if (!routine) return 0;
    if (!owner.m_Object->ActiveInHierarchy() || owner.IsDestroyed()) {
        m_Log.Warning("Routine not started: '" + owner.Name() + "' is inactive");
        return 0;
    }
    auto state = std::make_unique<RoutineState>();
    state->id = m_NextRoutineId++;
    state->owner = Ref<Component>(&owner);
    state->handle = routine.Release();
    RoutineId id = state->id;
    m_Routines.push_back(std::move(state));
    ResumeRoutine(m_Routines.size() - 1);
    return id;
}

void World::ResumeRoutine(size_t index) {
    RoutineState* s = m_Routines[index].get();
    s->running = true;
    s->handle.resume();
    s->running = false;
    auto& promise = s->handle.promise();
    if (promise.error) {
        LogRoutineError(m_Log, s->owner, promise.error);
        s->finished = true;
        return;
    }
    if (s->handle.done()) {
        s->finished = true;
        return;
    }
    s->wait = std::move(promise.wait);
    promise.wait = {};
    switch (s->wait.kind) {
        case RoutineWait::Kind::Seconds:
            s->due = m_Clock.TimeTicks() + WaitTicks(s->wait.seconds);
            break;
        case RoutineWait::Kind::Realtime:
            s->due = m_Clock.UnscaledTimeTicks() + WaitTicks(s->wait.seconds);
            break;
        default:
            s->due = 0;
            break;
    }
    s->frameSet = m_Clock.FrameCount();
}

void World::RunRoutines() {
    size_t n = m_Routines.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState* s = m_Routines[i].get();
        if (s->finished) continue;
        if (!s->owner) {
            s->finished = true;
            continue;
        }
        bool due = false;
        switch (s->wait.kind) {
            case RoutineWait::Kind::Seconds:
                due = m_Clock.TimeTicks() >= s->due;
                break;
            case RoutineWait::Kind::Realtime:
                due = m_Clock.UnscaledTimeTicks() >= s->due;
                break;
            case RoutineWait::Kind::Until:
                try {
                    due = !s->wait.until || s->wait.until();
                } catch (...) {
                    // The condition is the routine's code: its failure ends the routine alone.
                    LogRoutineError(m_Log, s->owner, std::current_exception());
                    s->finished = true;
                }
                break;
            case RoutineWait::Kind::NextFrame:
            case RoutineWait::Kind::None:
                due = m_Clock.FrameCount() > s->frameSet;
                break;
        }
        if (due) ResumeRoutine(i);
    }
    std::erase_if(m_Routines, [](const std::unique_ptr<RoutineState>& s) {
        if (!s->finished || s->running) return false;
        s->handle.destroy();
        return true;
    });
}

void World::StopRoutine(RoutineId id) {
    for (auto& s : m_Routines)
        if (s->id == id) s->finished = true;
    // Suspended frames are freed at the end of the routine pass.
}

void World::StopRoutinesOf(const Component& owner) {
    Handle h = owner.GetHandle();
    for (auto& s : m_Routines)
        if (s->owner.GetHandle() == h) s->finished = true;
}

size_t World::RunningRoutineCount() const {
    size_t n = 0;
    for (auto& s : m_Routines)
        if (!s->finished) ++n;
    return n;
}

// Delayed calls ------------------------------------------------------------------------------

void World::ScheduleDelayed(Component& owner, DelayedKey key, std::function<void()> call,
                            float seconds) {
    static uint64_t sequence = 0;
    auto d = std::make_unique<DelayedCall>();
    d->owner = Ref<Component>(&owner);
    d->key = key;
    d->call = std::move(call);
    d->due = m_Clock.TimeTicks() + WaitTicks(seconds);
    d->sequence = sequence++;
    m_Delayed.push_back(std::move(d));
}

void World::CancelDelayed(const Component& owner, DelayedKey key) {
    for (auto& d : m_Delayed)
        if (d->owner.GetHandle() == owner.GetHandle() && d->key == key) d->cancelled = true;
}

void World::CancelDelayedOf(const Component& owner) {
    for (auto& d : m_Delayed)
        if (d->owner.GetHandle() == owner.GetHandle()) d->cancelled = true;
}

bool World::IsInvoking(const Component& owner, DelayedKey key) const {
    for (auto& d : m_Delayed)
        if (!d->cancelled && d->owner.GetHandle() == owner.GetHandle() && d->key == key)
            return true;
    return false;
}

size_t World::PendingDelayedCount() const {
    return static_cast<size_t>(std::count_if(m_Delayed.begin(), m_Delayed.end(), [](const auto& d) {
        return !d->cancelled && d->owner;
    }));
}

void World::RunDelayed() {
    std::vector<DelayedCall*> due;
    for (auto& d : m_Delayed) {
        if (!d->owner) d->cancelled = true;
        if (!d->cancelled && m_Clock.TimeTicks() >= d->due) due.push_back(d.get());
    }
    std::sort(due.begin(), due.end(), [](const DelayedCall* a, const DelayedCall* b) {
        return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
    });
    // The entries stay listed until every due call ran, so that a call can still cancel one due
    // after it in this pass.
    for (DelayedCall* d : due) {
        if (d->cancelled) continue;
        d->cancelled = true;
        Component* c = d->owner.Get();
        if (!c) continue;
        std::function<void()> call = std::move(d->call);
        Guard(*c, "delayed call", call);
    }
    std::erase_if(m_Delayed, [](const std::unique_ptr<DelayedCall>& d) { return d->cancelled; });
}

}  // namespace engine
