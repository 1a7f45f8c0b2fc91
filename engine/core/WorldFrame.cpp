// The frame loop: one Step runs the phases in the order World.h lists.
//
// - Each phase walks a snapshot of its list: components added, removed or reordered by a hook do
//   not disturb the walk; one destroyed, disabled or deactivated before its turn is skipped.
// - Only the start phase starts components; a component that comes alive later in a frame starts
//   at the next frame's start phase, before any other hook of it.
// - Systems are called over a copy of their list, so a system may add or remove systems; they
//   hear the application's pause after the components on the way out, before them on the way
//   back, and its quit after the components.
#include <algorithm>
#include <array>

#include "engine/core/Assert.h"
#include "engine/core/World.h"

namespace engine {

void World::AddSystem(WorldSystem* system) {
    if (std::find(m_Systems.begin(), m_Systems.end(), system) == m_Systems.end())
        m_Systems.push_back(system);
}

void World::RemoveSystem(WorldSystem* system) {
    std::erase(m_Systems, system);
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
        std::string name = *m_PendingScene;  // the load clears the pending name
        LoadSceneNow(name);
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

}  // namespace engine
