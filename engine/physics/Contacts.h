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

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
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
    /// contact point in the step (Entry::touched).
    void Report(const std::vector<std::unique_ptr<Entry>>& entries);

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
    // A pair with narrow-phase points in the step.
    struct Candidate {
        Part* a = nullptr;
        Part* b = nullptr;
        size_t childA = 0, childB = 0;
        float nearest = 0;
        std::vector<ContactPoint> points;  // normals towards side a
        float impulse = 0;
    };
    struct Located {
        Part* part = nullptr;
        size_t child = 0;
    };

    std::map<PairKey, Candidate> Gather(const std::vector<std::unique_ptr<Entry>>& entries);
    static std::unordered_map<uint64_t, Located> Locate(
        const std::vector<std::unique_ptr<Entry>>& entries);
    static bool Measure(const SideKey& ka, const SideKey& kb,
                        const std::unordered_map<uint64_t, Located>& where, ContactPoint& out);
    static Side SideOf(const Part& p, size_t child);
    void Deliver(const Event& r, const Side& self, const Side& other, bool flip);
    void CallHooks(const Ref<SceneObject>& target, Phase phase, const Contact& contact);

    World& m_World;
    btCollisionDispatcher& m_Dispatcher;
    std::map<PairKey, PairState> m_Pairs;
    std::vector<std::pair<int, Ref<Component>>> m_HookOrder;  // CallHooks' scratch
};

}  // namespace physics_detail
}  // namespace engine
