#pragma once
// Bodies: which Bullet object stands for each enabled Rigidbody and collider, built from their
// fields, and where it is. Private to engine/physics.
//
// - Grouping: a collider belongs to the nearest Rigidbody on its object or an ancestor (that
//   body's entry); a collider with none is static and joins its own object's entry. Entries are
//   matched to the registrations again only when a registration came or went or the scene's
//   structure changed; an entry that keeps its owner keeps its Bullet objects, and one that also
//   keeps its colliders is left as it stands (a level switch regroups only the courses' bodies).
//   A collider's owner is looked for again only when its own was unregistered, an object was
//   re-parented, or a body came to an object older than the last regrouping.
// - Building: an entry's compound is described from its colliders (shape, centre, the local
//   poses up to the entry's object, its world scale) and built again only when the description
//   or the body's configuration differs from what was built. A compound of an entry that went
//   in a regrouping serves a new one of the very same children in the same sync: it is what
//   building them would give, shape for shape and child for child. Whether a description can have
//   changed is told by revision counters, so an unchanged body costs no description.
// - Posing: before every step and query, an entry whose node was written since moves its Bullet
//   objects there; a kinematic body given MovePosition sweeps there through the step. After the
//   step, dynamic bodies write their pose back to their nodes, parents before children.
// - Work follows change. A sync looks only at the entries queued since the last one: those
//   whose nodes, colliders or body were written, or whose body was given a velocity or a push
//   (Entry.h), and all of them after a regrouping. A step walks only the dynamic bodies that
//   move or may move: a body leaves the walk when the next step would leave it exactly as it is
//   (Sleep.h, Rests), and comes back when it is queued or when Bullet's step wakes it. Resting
//   bodies and static and kinematic entries that nothing moves cost a step nothing.
// - Entries keep the order they were made in; a sync goes in that order, so the same scene
//   gives Bullet the same calls in the same order.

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

    /// Brings `e` up to date at the next sync (or in the sync under way, when that has not come
    /// to it yet), and, for a dynamic body, walks it in the next step.
    void Queue(Entry& e);

    void SetGravity(Vec3 gravity);
    /// Every sync queues every entry first (PhysicsWorld::SetExhaustive).
    void SetExhaustive(bool exhaustive) { m_Exhaustive = exhaustive; }

    /// Brings the scene's changes since the last sync into Bullet (grouping, building, posing).
    void SyncAll();
    /// Brings the entry of one body up to date.
    void Prepare(Rigidbody& b);

    /// The start of a step of `dt`: each walked body's pending accelerations and drag go into its
    /// velocities, and it notes the pose the step starts from (other entries note it when posed).
    void BeginStep(float dt);
    /// After Bullet's step: the resting bodies it woke join the walk.
    void JoinWoken();
    /// After Bullet's step: a walked body's frozen position axes get their coordinates back.
    void PutBackFrozen();
    /// Walked bodies write their pose to their nodes, parents before children.
    void WriteBack();
    /// The end of a step: the bodies that rest leave the walk, and what was posed for the step
    /// has been stepped.
    void EndStep();

    /// The dynamic bodies a step walks, in no particular order.
    const std::vector<Entry*>& Walk() const { return m_Walk; }
    /// The number of the step under way, or of the next one between steps (from 1).
    uint64_t StepNumber() const { return m_Step; }
    /// The entry whose pose is being written to its nodes, if any.
    const Entry* WritingBack() const { return m_WritingBack; }

private:
    struct Registration {
        uint64_t serial;
        uint64_t id;
        Ref<Collider> collider;
        // The owner the last regrouping found: a body's instance id, or the collider's own
        // object's when static.
        bool grouped = false;
        bool ownerStatic = false;
        uint64_t owner = 0;
    };
    struct BodyRegistration {
        uint64_t id;
        Ref<Rigidbody> body;
        bool grouped = false;
    };
    // A dynamic body with frozen position axes: where the step started and which axes are free.
    struct Frozen {
        Entry* e;
        btVector3 origin;
        Vec3 mask;
    };

    // Grouping and posing (Bodies.cpp).
    void Regroup();
    void Link(Entry& e);
    void Unlink(Entry& e);
    void Release(Entry& e);
    void RemovePart(Part& p);
    void Update(Entry& e);
    void Pose(Entry& e);
    void Join(Entry& e);
    void NoteFrozen(Entry& e);
    void SortWalk();

    // Building (BodyBuild.cpp).
    void BuildPart(Part& p, const std::vector<ChildDesc>& children,
                   const std::vector<Member>& members, Vec3 center);
    /// Keeps the compound of a part whose entry goes, for a new part of the same colliders.
    void KeepSpare(const Entry& e, Part& p);
    /// Gives `p` a kept compound of exactly these children about `center`; false when none.
    bool TakeSpare(Part& p, const std::vector<ChildDesc>& children, Vec3 center);
    static void UnlinkChildren(Part& p);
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
    // At the last regrouping: the scene's parenting version, and the instance id of the first
    // object made after it. Owners found then hold while nothing was re-parented and no body came
    // to an object older than that.
    uint64_t m_SeenParenting = 0;
    uint64_t m_FirstNewObject = 0;
    bool m_Exhaustive = false;
    std::vector<std::unique_ptr<Entry>> m_Entries;  // in the order they were made
    // Compounds of entries that went in a regrouping, until the end of the sync: a course built
    // where one of the same capsules stood takes their shapes instead of making its own.
    struct Spare {
        bool trigger;
        Vec3 center;
        std::vector<ChildDesc> children;  // the part's, as built
        std::unique_ptr<btCompoundShape> compound;
        std::vector<std::unique_ptr<btCollisionShape>> shapes;
    };
    std::vector<Spare> m_Spares;
    std::vector<ChildDesc> m_Described;  // Update's scratch, reused from step to step
    std::vector<uint64_t> m_Stamp;       // the same

    std::vector<Entry*> m_Queue;    // for the next sync
    std::vector<Entry*> m_Syncing;  // the sync under way's, by index
    bool m_InSync = false;
    size_t m_SyncIndex = 0;  // of the entry the sync under way is at

    std::vector<Entry*> m_Walk;
    bool m_WalkSorted = false;  // by write rank
    bool m_RanksStale = true;
    std::vector<std::pair<int, Entry*>> m_Ranking;  // scratch: dynamic entries by depth
    std::vector<Frozen> m_Frozen;                   // the step's
    const Entry* m_WritingBack = nullptr;
    uint64_t m_Step = 1;
};

}  // namespace physics_detail
}  // namespace engine
