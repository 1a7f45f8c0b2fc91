#pragma once
// World: one running game. Owns the scenes, the clock, the log, the random generator, the asset
// store and the application services, and runs the frame loop.
//
// One frame (Step):
//   1. start hooks of components that have not started
//   2. fixed steps (0..n of FixedDeltaTime each, to catch up with the frame's time): physics-step
//      hooks, then every system's simulation and its contact and trigger reports
//   3. systems' pointer events (the UI)
//   4. per-frame hooks
//   5. routines and delayed calls that are due
//   6. systems' tweens
//   7. after-frame hooks
//   8. the destroy queue: OnDisabled, then OnDestroyed, children first; Refs read null from here
//   9. a pending scene load, then the deliveries of work done outside the frame (Deliveries.h:
//      background scene reads, remote answers, downloads), then a background load that is ready
//      and allowed to activate
//  10. systems' rendering
// Hooks of one phase run over a snapshot, in ascending execution order, ties in hierarchy order.
// Each phase walks only the components whose type overrides its hook (Component::Hooks), and the
// start phase only those not started yet.
// A hook that throws is logged as an error and the frame goes on.
//
// `World::Current()` is the world code without an object at hand (static accessors such as a
// singleton's Instance) reaches; it is the most recently constructed world still alive.

#include <array>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Asset.h"
#include "engine/core/Deliveries.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

/// A subsystem driven by the frame loop (physics, UI, tweens, rendering). Systems are owned by
/// whoever adds them and must outlive their registration.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void FixedStep(float /*dt*/) {}
    virtual void PointerEvents() {}
    virtual void Tweens(float /*dt*/, float /*unscaledDt*/) {}
    virtual void Render() {}
    /// Called for every object right before it is torn down.
    virtual void ObjectDestroyed(SceneObject&) {}
    /// The application going to the background (true) or coming back: after the components'
    /// pause hooks on the way out, before them on the way back, so that what the components say
    /// on either side falls inside the system's view of the pause.
    virtual void ApplicationPause(bool /*paused*/) {}
    /// The application quitting, after the components' quit hooks.
    virtual void ApplicationQuit() {}
};

/// A scene read and parsed ahead of its build (ContentLoader::PrepareScene); what it holds is the
/// loader's business.
class PreparedScene {
public:
    virtual ~PreparedScene() = default;
};

/// Reads scenes and resources from content; implemented by the scene module.
class ContentLoader {
public:
    virtual ~ContentLoader() = default;
    /// Builds the scene `name` into the world's active scene (already emptied); returns false
    /// after logging when the scene cannot be loaded, with nothing of it left behind.
    virtual bool LoadScene(World& world, const std::string& name) = 0;
    /// Reads and parses the scene `name` for a later BuildScene. Runs on a worker thread: it must
    /// not touch any world. Null with `error` set when the scene cannot be read.
    virtual std::shared_ptr<PreparedScene> PrepareScene(const std::string& /*name*/,
                                                        std::string& /*error*/) {
        return std::make_shared<PreparedScene>();
    }
    /// Builds a prepared scene as LoadScene does, on the main thread.
    virtual bool BuildScene(World& world, const std::string& name, const PreparedScene& /*ready*/) {
        return LoadScene(world, name);
    }
    /// Loads every resource asset of the type into the world's asset store.
    virtual std::vector<Asset*> LoadResourcesOfType(World& world, std::string_view typeName) = 0;
};

/// A scene loading in the background (World::LoadSceneAsync). The file is read and parsed on a
/// worker thread and handed over through the world's Deliveries; the objects are built on the
/// main thread, at the scene-switch point of the first frame that ends with the scene handed
/// over and its activation allowed. Progress reads 0 while
/// the file is read, 0.9 once the scene is ready and waits for activation, 1 once it replaced the
/// active scene (IsDone). A load that fails logs an error and is done with Failed() set; the
/// active scene stays.
class SceneLoadOperation {
public:
    const std::string& SceneName() const { return m_Name; }
    float Progress() const { return m_Progress; }
    bool IsDone() const { return m_Done; }
    bool Failed() const { return m_Failed; }
    bool AllowSceneActivation() const { return m_AllowActivation; }
    void SetAllowSceneActivation(bool allow) { m_AllowActivation = allow; }

private:
    friend class World;
    struct Parsed {
        std::shared_ptr<PreparedScene> scene;
        std::string error;
    };
    std::string m_Name;
    std::shared_future<Parsed> m_Work;
    std::optional<Parsed> m_Ready;
    float m_Progress = 0.0f;
    bool m_Done = false;
    bool m_Failed = false;
    bool m_AllowActivation = true;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current();

    Log& GetLog() { return m_Log; }
    Clock& GetTime() { return m_Clock; }
    const Clock& GetTime() const { return m_Clock; }
    Random& GetRandom() { return m_Random; }
    Application& App() { return m_App; }
    TypeRegistry& Types() { return m_Types; }
    ServiceRegistry& Services() { return m_Services; }
    /// Where work done outside the frame is handed to the game (Deliveries.h).
    engine::Deliveries& Deliveries() { return m_Deliveries; }

    // Objects --------------------------------------------------------------------------------

    /// A new, active, empty object in the active scene (under `parent` when given). Its creation
    /// hooks run as components are added.
    SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
    /// Queues the object (with its children) or the component for destruction at the end of the
    /// frame. Destroying twice is harmless.
    void Destroy(Object* object);
    void Destroy(SceneObject* object) { Destroy(static_cast<Object*>(object)); }
    void Destroy(Component* component) { Destroy(static_cast<Object*>(component)); }
    /// Destroys at once, running the same hooks as the queue.
    void DestroyImmediate(Object* object);
    /// Runs the destroy queue now (the frame loop does this at the end of every frame).
    void FlushDestroyQueue();
    /// Moves a root object into the kept scene, so it survives scene loads.
    void KeepAcrossLoads(SceneObject* object);

    Scene& ActiveScene() { return *m_Active; }
    Scene& KeptScene() { return *m_Kept; }

    /// Runs creation and activation hooks for objects built in bulk (a scene load, Instantiate):
    /// for every component on an object active in the hierarchy that was not created yet, sorted
    /// by (execution order, hierarchy order): OnCreated, then OnEnabled when enabled.
    void Awaken(const std::vector<SceneObject*>& objects);

    // Finding --------------------------------------------------------------------------------

    /// Components of type T in the loaded scenes, in hierarchy order (active scene first). Active
    /// means: object active in the hierarchy, component enabled.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
        std::vector<T*> out;
        ForEachComponent([&](Component& c) {
            if (auto* t = dynamic_cast<T*>(&c))
                if (includeInactive || c.IsActiveAndEnabled()) out.push_back(t);
            return false;
        });
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) {
        T* found = nullptr;
        ForEachComponent([&](Component& c) {
            if (auto* t = dynamic_cast<T*>(&c))
                if (includeInactive || c.IsActiveAndEnabled()) found = t;
            return found != nullptr;
        });
        return found;
    }
    /// Active root or descendant object by name ("A/B/C" walks children).
    SceneObject* FindObject(std::string_view path);

    // Assets ---------------------------------------------------------------------------------

    Asset* AddAsset(std::unique_ptr<Asset> asset);
    template <class T>
    std::vector<T*> FindAssetsOfType() {
        std::vector<T*> out;
        for (auto& a : m_Assets)
            if (auto* t = dynamic_cast<T*>(a.get())) out.push_back(t);
        return out;
    }
    /// The loaded asset from `path` (content-relative), or nullptr.
    Asset* FindAssetByPath(std::string_view path);
    void SetContentLoader(ContentLoader* loader) { m_Loader = loader; }
    ContentLoader* GetContentLoader() { return m_Loader; }
    /// Loads every resource of the type (ContentLoader) and returns them.
    template <class T>
    std::vector<T*> LoadResources() {
        std::vector<T*> out;
        if (!m_Loader) return out;
        for (Asset* a : m_Loader->LoadResourcesOfType(*this, T::kTypeName))
            if (auto* t = dynamic_cast<T*>(a)) out.push_back(t);
        return out;
    }

    // Scenes ---------------------------------------------------------------------------------

    /// Loads a scene at once (outside a frame: start-up, tests); false when it failed.
    bool LoadSceneNow(const std::string& name);
    /// Loads a scene at the end of the current frame, replacing the active scene's objects.
    void LoadScene(const std::string& name) { m_PendingScene = name; }
    bool HasPendingSceneLoad() const { return m_PendingScene.has_value(); }
    /// Starts loading a scene in the background (SceneLoadOperation); it replaces the active
    /// scene once ready and allowed to activate (allowed from the start unless switched off).
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);
    /// Makes each frame's hand-over point wait for the work expected by then (background reads,
    /// fetches, downloads, each bounded by its own limit), so that it reaches the game at the end
    /// of the frame it was started in (or the next, when started after that point). For runs on
    /// a fixed clock, whose frames must not depend on thread or network timing.
    void SetWaitForDeliveries(bool wait) { m_Deliveries.SetWaitForDue(wait); }
    /// The names of the background loads that failed (unreadable, or not built) since the last
    /// call, oldest first. Whoever runs the world ends the run on one as on a first scene that
    /// cannot be loaded; a failed build may have left the active scene empty or half built.
    std::vector<std::string> TakeFailedSceneLoads() { return std::exchange(m_FailedLoads, {}); }

    // Frame loop -----------------------------------------------------------------------------

    void AddSystem(WorldSystem* system);
    void RemoveSystem(WorldSystem* system);
    /// Runs one frame that lasted `unscaledDelta` ticks of real time.
    void Step(Ticks unscaledDelta);
    void StepSeconds(double seconds) { Step(TicksFromSeconds(seconds)); }
    /// Application pause and quit hooks on every component and system.
    void NotifyPause(bool paused);
    void NotifyQuit();

    // Routines and delayed calls (normally reached through Component) --------------------------

    RoutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutinesOf(const Component& owner);
    size_t RunningRoutineCount() const;
    void ScheduleDelayed(Component& owner, DelayedKey key, std::function<void()> call,
                         float seconds);
    void CancelDelayed(const Component& owner, DelayedKey key);
    void CancelDelayedOf(const Component& owner);
    bool IsInvoking(const Component& owner, DelayedKey key) const;
    /// Delayed calls still to run (for leak checks).
    size_t PendingDelayedCount() const;

    // Used by SceneObject and Component ------------------------------------------------------

    void MarkOrderDirty() {
        m_OrderDirty = true;
        ++m_StructureVersion;
    }
    /// A component joined `o`.
    void ComponentAttached(SceneObject& o);
    /// Changes whenever objects or components are added, removed or re-parented, so systems that
    /// cache the scene's structure know when to look again.
    uint64_t StructureVersion() const { return m_StructureVersion; }
    /// Changes whenever an object that existed is given another parent (Transform::SetParent):
    /// what hangs above each node stays as it was until then.
    uint64_t ParentingVersion() const { return m_ParentingVersion; }
    void NoteReparented() {
        ++m_ParentingVersion;
        MarkOrderDirty();
    }
    void RunCreation(Component& c);
    void SetSubtreeActive(SceneObject& root, bool active);
    void ComponentEnabledChanged(Component& c);

private:
    // Defined here, not in WorldRoutines.cpp, because the world's destructor frees them.
    struct RoutineState {
        RoutineId id;
        Ref<Component> owner;
        Routine::Handle handle;
        RoutineWait wait;
        Ticks due = 0;
        int64_t frameSet = 0;
        bool running = false;
        bool finished = false;
    };
    struct DelayedCall {
        Ref<Component> owner;
        DelayedKey key;
        std::function<void()> call;
        Ticks due;
        uint64_t sequence;
        bool cancelled = false;
    };
    struct Ordered {
        Ref<Component> ref;
        int order;
    };

    /// The components of those of `objects` active in the hierarchy (only the ones not created
    /// yet, with `uncreatedOnly`), by execution order, ties in the order of `objects`.
    static std::vector<Ordered> ByOrder(const std::vector<SceneObject*>& objects,
                                        bool uncreatedOnly);
    /// Calls `fn` on every component of the loaded scenes in hierarchy order until it returns true.
    void ForEachComponent(const std::function<bool(Component&)>& fn);
    struct Gathered {
        Ordered entry;
        HookMask hooks;
        bool started;
    };
    /// Appends the components of `o`'s subtree to m_OrderScratch in hierarchy order.
    void GatherOrder(SceneObject& o);
    /// m_OrderScratch sorted by execution order, ties in hierarchy order.
    const std::vector<Gathered>& SortGathered();
    void RebuildOrder();
    /// Merges the components of the new roots' subtrees into the lists.
    void ListNewObjects();
    void BringOrderUpToDate();
    /// The order and each hook list, with the hooks it lists by (kAllHooks: every component; 0:
    /// those not started).
    std::array<std::pair<std::vector<Ordered>*, HookMask>, 5> OrderLists();
    void OrderObjectCreated(SceneObject& o, Transform* parent);
    /// After components were only taken away: the lists lose their dead entries, which keeps
    /// them as a rebuild would make them, without walking the scene again.
    void OrderLostComponents();
    const std::vector<Ordered>& Order();
    /// The components whose type overrides the hook, in execution order (from Order()).
    const std::vector<Ordered>& Calling(HookMask hook);
    /// The components not started yet, in execution order.
    const std::vector<Ordered>& Unstarted();
    template <class F>
    void RunPhase(const std::vector<Ordered>& list, F&& hook);
    void RunStart(Component& c);
    void RunRoutines();
    void RunDelayed();
    void ResumeRoutine(size_t index);
    void TearDown(SceneObject& object);
    void TearDownComponent(Component& c);
    /// Activates a background load that was handed over and is allowed to, at the scene-switch
    /// point of a frame.
    void PollSceneLoads();
    void UnloadActiveScene();
    /// Runs one hook; an exception leaving it is logged as an error and the frame goes on.
    template <class F>
    void Guard(Component& c, const char* hook, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            ReportHookError(c, hook, e.what());
        } catch (...) {
            ReportHookError(c, hook, nullptr);
        }
    }
    void ReportHookError(Component& c, const char* hook, const char* what);
    /// Snapshot buffers of the phases being walked, reused from frame to frame.
    std::vector<std::vector<Ordered>> m_PhaseBuffers;
    size_t m_PhaseDepth = 0;

    Log m_Log;
    Clock m_Clock;
    Random m_Random;
    Application m_App;
    TypeRegistry m_Types;
    ServiceRegistry m_Services;
    engine::Deliveries m_Deliveries;
    std::unique_ptr<Scene> m_Active;
    std::unique_ptr<Scene> m_Kept;
    std::vector<std::unique_ptr<Asset>> m_Assets;
    ContentLoader* m_Loader = nullptr;
    std::vector<WorldSystem*> m_Systems;
    std::vector<Handle> m_DestroyQueue;
    std::optional<std::string> m_PendingScene;
    std::vector<std::shared_ptr<SceneLoadOperation>> m_Loads;
    std::vector<std::string> m_FailedLoads;
    std::vector<Ordered> m_Order;
    // The order's scratch, kept from one rebuild to the next.
    std::vector<Gathered> m_OrderScratch, m_OrderSorted;
    std::vector<int> m_OrderValues;
    std::vector<Ordered> m_OrderMerge;
    // Roots added to the active scene since the lists were made, whose subtrees are not listed.
    std::vector<Ref<SceneObject>> m_NewRoots;
    // Per-hook lists filtered from m_Order when it is rebuilt: OnFrame, OnAfterFrame,
    // OnPhysicsStep, and the components still to start (pruned after each start phase).
    std::vector<Ordered> m_Frame, m_AfterFrame, m_PhysicsStep, m_Unstarted;
    bool m_OrderDirty = true;
    uint64_t m_StructureVersion = 0;
    uint64_t m_ParentingVersion = 0;
    // Rises whenever a component may have come to be enabled (creation, activation, enabling);
    // with the structure version, what the last start phase saw (see Step).
    uint64_t m_Enablings = 0;
    uint64_t m_StartSeenEnablings = ~uint64_t{0};
    uint64_t m_StartSeenStructure = ~uint64_t{0};
    std::vector<std::unique_ptr<RoutineState>> m_Routines;
    RoutineId m_NextRoutineId = 1;
    std::vector<std::unique_ptr<DelayedCall>> m_Delayed;
};

}  // namespace engine
