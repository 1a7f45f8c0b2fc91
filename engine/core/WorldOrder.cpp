// The execution order: which components each phase calls, and in what order.
//
// - The order lists every component of the loaded scenes but the nodes, by ascending execution
//   order, ties in hierarchy order (the active scene first). The hook lists (OnFrame,
//   OnAfterFrame, OnPhysicsStep) hold, in that order, only the components whose type overrides
//   the hook; the start list, those not started yet.
// - The lists are brought up to date when next asked for. Objects that only came as new roots of
//   the active scene (with their subtrees: a copy, a level) are merged into them; components
//   that only went away leave them. Any other change of structure (re-parenting, sibling order,
//   a component added to a listed object, a scene load) makes them again from a walk of the
//   scenes. Either way they read as a walk would make them.
#include <algorithm>
#include <array>
#include <utility>

#include "engine/core/World.h"

namespace engine {

void World::GatherOrder(SceneObject& o) {
    for (auto& c : o.m_Components)
        if (c.get() != o.m_Transform)  // the node has no hooks
            m_OrderScratch.push_back(
                {{Ref<Component>(c.get()), c->ExecutionOrder()}, c->Hooks(), c->m_Started});
    o.m_Listed = true;
    for (Transform* child : o.m_Transform->Children())
        GatherOrder(*child->GetSceneObject());
}

const std::vector<World::Gathered>& World::SortGathered() {
    // Stable by order, so that ties keep hierarchy order. Few orders are in use: the components
    // are dealt out order by order, without the buffer a stable sort would allocate each time.
    std::vector<Gathered>& found = m_OrderScratch;
    std::vector<Gathered>& sorted = m_OrderSorted;
    sorted.clear();
    constexpr size_t kFewOrders = 16;
    std::vector<int>& orders = m_OrderValues;
    orders.clear();
    for (const Gathered& g : found)
        if (std::find(orders.begin(), orders.end(), g.entry.order) == orders.end()) {
            orders.push_back(g.entry.order);
            if (orders.size() > kFewOrders) break;
        }
    if (orders.size() > kFewOrders) {
        sorted.assign(found.begin(), found.end());
        std::stable_sort(sorted.begin(), sorted.end(), [](const Gathered& a, const Gathered& b) {
            return a.entry.order < b.entry.order;
        });
    } else {
        std::sort(orders.begin(), orders.end());
        for (int order : orders)
            for (const Gathered& g : found)
                if (g.entry.order == order) sorted.push_back(g);
    }
    return sorted;
}

namespace {

/// Whether a listed component is in the hook list `list` stands for (kAllHooks: the order
/// itself; 0: the components still to start).
bool Lists(HookMask list, HookMask hooks, bool started) {
    return list == kAllHooks || (list == 0 ? !started : (hooks & list) != 0);
}

}  // namespace

void World::RebuildOrder() {
    // Each component is looked at once, in hierarchy order, for all it is listed by.
    m_OrderScratch.clear();
    for (Scene* scene : {m_Active.get(), m_Kept.get()})
        for (Transform* root : scene->Roots())
            GatherOrder(*root->GetSceneObject());
    m_NewRoots.clear();
    const std::vector<Gathered>& sorted = SortGathered();
    for (auto [list, mask] : OrderLists()) {
        list->clear();
        for (const Gathered& g : sorted)
            if (Lists(mask, g.hooks, g.started)) list->push_back(g.entry);
    }
    m_OrderDirty = false;
}

void World::ListNewObjects() {
    // The new objects are whole subtrees under roots appended to the active scene since the lists
    // were last made: in every list they come after the active scene's components of their order
    // and before the kept scene's, in hierarchy order among themselves.
    m_OrderScratch.clear();
    for (const Ref<SceneObject>& root : m_NewRoots)
        if (SceneObject* o = root.Get()) GatherOrder(*o);
    m_NewRoots.clear();
    if (m_OrderScratch.empty()) return;
    const std::vector<Gathered>& added = SortGathered();
    const Scene* kept = m_Kept.get();
    // Dead entries (not yet dropped) may stand anywhere: they are stepped over like kept ones.
    auto notActive = [kept](const Ordered& listed) {
        const Component* c = listed.ref.Get();
        return !c || c->m_Object->m_Scene == kept;
    };
    std::vector<Ordered>& block = m_OrderMerge;
    for (auto [list, mask] : OrderLists())
        for (size_t from = 0; from < added.size();) {
            // The new components of one order go in as one block.
            const int order = added[from].entry.order;
            block.clear();
            for (; from < added.size() && added[from].entry.order == order; ++from)
                if (Lists(mask, added[from].hooks, added[from].started))
                    block.push_back(added[from].entry);
            if (block.empty()) continue;
            auto at =
                std::upper_bound(list->begin(), list->end(), order,
                                 [](int o, const Ordered& listed) { return o < listed.order; });
            while (at != list->begin() && (at - 1)->order == order && notActive(*(at - 1)))
                --at;
            list->insert(at, block.begin(), block.end());
        }
}

std::array<std::pair<std::vector<World::Ordered>*, HookMask>, 5> World::OrderLists() {
    return {{{&m_Order, kAllHooks},
             {&m_Frame, kHookFrame},
             {&m_AfterFrame, kHookAfterFrame},
             {&m_PhysicsStep, kHookPhysicsStep},
             {&m_Unstarted, 0}}};
}

void World::BringOrderUpToDate() {
    if (m_OrderDirty)
        RebuildOrder();
    else if (!m_NewRoots.empty())
        ListNewObjects();
}

void World::OrderObjectCreated(SceneObject& o, Transform* parent) {
    ++m_StructureVersion;
    if (m_OrderDirty) return;
    // A child of an object not listed yet is part of a new subtree; one under a listed object
    // falls among listed components, which the lists cannot tell apart without a walk.
    if (!parent)
        m_NewRoots.emplace_back(&o);
    else if (parent->GetSceneObject()->m_Listed)
        m_OrderDirty = true;
}

void World::ComponentAttached(SceneObject& o) {
    ++m_StructureVersion;
    if (o.m_Listed) m_OrderDirty = true;
}

void World::OrderLostComponents() {
    ++m_StructureVersion;
    if (m_OrderDirty) return;
    auto dead = [](const Ordered& e) { return !e.ref.Get(); };
    for (auto [list, mask] : OrderLists())
        std::erase_if(*list, dead);
}

const std::vector<World::Ordered>& World::Order() {
    BringOrderUpToDate();
    return m_Order;
}

const std::vector<World::Ordered>& World::Calling(HookMask hook) {
    BringOrderUpToDate();
    return hook == kHookFrame ? m_Frame : hook == kHookAfterFrame ? m_AfterFrame : m_PhysicsStep;
}

const std::vector<World::Ordered>& World::Unstarted() {
    BringOrderUpToDate();
    return m_Unstarted;
}

}  // namespace engine
