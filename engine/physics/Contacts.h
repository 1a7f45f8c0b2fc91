#pragma once
// Contacts: which pairs of colliders touch after a step, and the begin / stay / end reports to the
// components of both sides. Private to engine/physics; PhysicsWorld.h states the rules (which
// pairs report, the touching rule, the order of reports).
//
// - A side is one collider in one entry; a pair is named by its two sides' (collider
//   registration, entry) serials, the lower side first, and pairs are reported in that order.
// - Touching is decided from Bullet's narrow-phase points of the step; a pair that was touching
//   and has no overlapping point any more is measured exactly (GJK) on the poses the step started
//   from, and keeps touching within PhysicsWorld::kKeepTouchingDistance.
// - What a report carries of a side (its object, body, tag) is what the side was at the pair's
//   last touching step, so an end after a side is gone still names it.
// - The work of a step follows the manifolds Bullet holds and the pairs that touched: the lists
//   are kept sorted and their buffers reused, nothing is looked up by map.

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Contact.h"
#include "engine/core/Ref.h"
#include "engine/physics/Entry.h"

class btCollisionDispatcher;

namespace engine {

class Component;
class World;

namespace physics_detail {

class Contacts {
public:
    Contacts(World& world, btCollisionDispatcher& dispatcher);

    /// Finds what touches after the step and reports it; marks the entries whose objects had a
    /// contact point in the step as touched before step `next` (Entry::Touched).
    void Report(uint64_t next);

    /// Pairs touching after the last step (contacts and triggers).
    size_t TouchingPairCount() const { return m_Pairs.size(); }

private:
    struct SideKey {
        uint64_t collider = 0;
        uint64_t entry = 0;
        auto operator<=>(const SideKey&) const = default;
    };
    struct PairKey {
        SideKey a, b;
        auto operator<=>(const PairKey&) const = default;
    };
    struct Side {
        Ref<Collider> collider;
        Ref<SceneObject> object;
        Ref<SceneObject> bodyObject;
        Ref<Rigidbody> body;
        std::string tag;
    };
    struct PairState {
        Side a, b;
        bool trigger = false;
    };
    struct Pair {
        PairKey key;
        PairState state;
    };
    enum class Phase { Begin, Stay, End };
    struct Event {
        Phase phase;
        PairKey key;
        PairState pair;
        std::array<ContactPoint, Contact::kMaxPoints> points{};  // normals towards side a
        int pointCount = 0;
        Vec3 velocityA{0, 0, 0}, velocityB{0, 0, 0};
        float impulse = 0;
    };
    // A narrow-phase point of the step between two sides, oriented to the pair's key.
    struct Found {
        PairKey key;
        Part* a = nullptr;
        Part* b = nullptr;
        size_t childA = 0, childB = 0;
        ContactPoint point;  // normal towards side a
        float impulse = 0;
    };
    // Where a side's collider is now.
    struct Located {
        Part* part = nullptr;
        size_t child = 0;
    };

    void Gather(uint64_t next);
    void Touching(const PairKey& key, const Located& a, const Located& b,
                  std::vector<ContactPoint>& points, float impulse, std::vector<Event>& events);
    static bool Locate(const SideKey& key, const Ref<Collider>& collider, Located& out);
    static bool Measure(const Located& a, const Located& b, ContactPoint& out);
    static Side SideOf(const Part& p, size_t child);
    bool WasTouching(const PairKey& key) const;
    void Deliver(const Event& r, const Side& self, const Side& other, bool flip);
    void CallHooks(const Ref<SceneObject>& target, Phase phase, const Contact& contact);

    World& m_World;
    btCollisionDispatcher& m_Dispatcher;
    std::vector<Pair> m_Pairs;  // touching after the last step, by key
    // Scratch, reused from step to step (a report that steps the world again takes its own).
    std::vector<Found> m_Found;
    std::vector<Pair> m_Next;
    std::vector<ContactPoint> m_Points;
    std::vector<Event> m_Events;
    std::vector<std::pair<int, Ref<Component>>> m_HookOrder;
};

}  // namespace physics_detail
}  // namespace engine
