// The execution order: which components each phase calls, and in what order.
//
// - The order lists every component of the loaded scenes but the nodes, by ascending execution
//   order, ties in hierarchy order (the active scene first). The hook lists (OnFrame,
//   OnAfterFrame, OnPhysicsStep) hold, in that order, only the components whose type overrides
//   the hook; the start list, those not started yet.
// - Any change of structure marks the order dirty and it is built again when next asked for;
//   components that only went away leave the lists without a rebuild.
#include <algorithm>

#include "engine/core/World.h"

namespace engine {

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

}  // namespace engine
