#pragma once
// Bodies: which Bullet object stands for each enabled Rigidbody and collider, built from their
// fields, and where it is. Private to engine/physics.
//
// - Grouping: a collider belongs to the nearest Rigidbody on its object or an ancestor (that
//   body's entry); a collider with none is static and joins its own object's entry. Entries are
//   matched to the registrations again only when a registration came or went or the scene's
//   structure changed; an entry that keeps its owner keeps its Bullet objects.
// - Building: an entry's compound is described from its colliders (shape, centre, the local
//   poses up to the entry's object, its world scale) and built again only when the description
//   or the body's configuration differs from what was built. Whether a description can have
//   changed is told by revision counters, so an unchanged body costs no description.
// - Posing: before every step and query, an entry whose node was written since moves its Bullet
//   objects there; a kinematic body given MovePosition sweeps there through the step. After the
//   step, dynamic bodies write their pose back to their nodes, parents before children.
// - Entries keep the order they were made in; every walk over them goes in that order, so the
//   same scene gives Bullet the same calls in the same order.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/physics/DynamicsWorld.h"
#include "engine/physics/Entry.h"

namespace engine {

class Collider;
class Rigidbody;
class World;

namespace physics_detail {

class Bodies {
public:
    Bodies(World& world, DynamicsWorld& dynamics);
    ~Bodies();
    Bodies(const Bodies&) = delete;
    Bodies& operator=(const Bodies&) = delete;

    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(Rigidbody& b);
    void Remove(Rigidbody& b);

    void SetGravity(Vec3 gravity);

    /// Brings every entry up to date with the scene (grouping, building, posing).
    void SyncAll();
    /// Brings the entry of one body up to date.
    void Prepare(Rigidbody& b);

    /// The start of a step of `dt`: each dynamic body's pending accelerations and drag go into
    /// its velocities, and every entry notes the pose the step starts from.
    void BeginStep(float dt);
    /// After Bullet's step: a dynamic body's frozen position axes get their coordinates back.
    void PutBackFrozen();
    /// Dynamic bodies write their pose to their nodes, parents before children.
    void WriteBack();
    /// The end of a step: what was posed for it has been stepped.
    void EndStep();

    const std::vector<std::unique_ptr<Entry>>& Entries() const { return m_Entries; }

private:
    struct Registration {
        uint64_t serial;
        uint64_t id;
        Ref<Collider> collider;
    };
    struct BodyRegistration {
        uint64_t id;
        Ref<Rigidbody> body;
    };
    // A dynamic body with frozen position axes: where the step started and which axes are free.
    struct Frozen {
        Entry* e;
        btVector3 origin;
        Vec3 mask;
    };

    // Grouping (Bodies.cpp).
    void Regroup();
    void Release(Entry& e);
    void RemovePart(Part& p);
    void Update(Entry& e);
    void Pose(Entry& e);

    // Building (BodyBuild.cpp).
    void Describe(const Entry& e, std::vector<ChildDesc>& out) const;
    void Rebuild(Entry& e, std::vector<ChildDesc> children, const Config& cfg);
    void AddPart(Part& p, int group, int mask, int flags);
    static Config ConfigOf(const Rigidbody& b);
    static void Stamp(const Entry& e, std::vector<uint64_t>& out);
    static bool StampUnchanged(const Entry& e);

    World& m_World;
    DynamicsWorld& m_Dynamics;
    Vec3 m_Gravity{0, -9.81f, 0};

    std::vector<Registration> m_Colliders;  // in the order they were enabled
    std::vector<BodyRegistration> m_Bodies;
    uint64_t m_NextSerial = 1;
    bool m_Dirty = true;
    uint64_t m_SeenStructure = 0;
    std::vector<std::unique_ptr<Entry>> m_Entries;     // in the order they were made
    std::vector<ChildDesc> m_Described;                // Update's scratch, reused from step to step
    std::vector<uint64_t> m_Stamp;                     // the same
    std::vector<std::pair<int, Entry*>> m_WriteOrder;  // dynamic entries by depth
    bool m_WriteOrderStale = true;
    std::vector<Frozen> m_Frozen;  // the step's
};

}  // namespace physics_detail
}  // namespace engine
