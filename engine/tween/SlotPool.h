#pragma once
// Inside the tween library: the slots tweens live in, the handles that name them, and the
// process-wide registry of libraries. Not for use outside engine/tween.
//
// Rules:
// - A tween is a slot, named by its index and its generation. Killing a tween advances the
//   generation at once (MarkDead), so every handle to it reads inactive from then on; the slot goes
//   back to the pool only when the outermost call into the library ends (Guard), so no slot is
//   reused under a caller that still looks at it.
// - Slots never move: they sit in chunks of kChunkSize, so a Slot& stays valid while the slot is
//   in use, however many tweens are made meanwhile.
// - What the update loop reads is in Slot, two cache lines, the short paths reading only the
//   first; what only callbacks, setters and id look-ups need is in SlotCold, a parallel array.
// - A handle names its library too, by an entry of the process-wide registry with its own
//   generation, so a handle that outlives its library reads inactive instead of reaching freed
//   memory.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Object.h"
#include "engine/tween/Callback.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

namespace engine::tween::detail {

// Times this close count as reached: float frame deltas summed over many frames drift by less.
inline constexpr double kEps = 1e-6;
inline constexpr std::uint32_t kNone = 0xffffffffu;
inline constexpr std::uint32_t kChunkSize = 256;

// Alive: a tween of its own; Nested: alive inside a sequence; Dead: killed, waiting for release.
enum class SlotState : std::uint8_t { Free, Alive, Nested, Dead };
// Which short path of the update loop a tween may take; see Refresh.
enum class Fast : std::uint8_t { No, Value, Sequence };
enum class Kind : std::uint8_t { Value, Rotation, Jump, Shake, Sequence };
// Where a tween's value goes.
enum class Sink : std::uint8_t {
    FloatRef,
    Setter,
    Position,
    LocalPosition,
    Rotation,
    LocalRotation,
    LocalScale
};
enum class ValueType : std::uint8_t { Scalar, Vec2, Vec3, Color, Alpha };

// Callbacks a slot holds, so the update loop can skip them without touching the cold data.
enum CallbackBit : std::uint8_t {
    kHasComplete = 1,
    kHasKill = 2,
    kHasUpdate = 4,
    kHasStep = 8,
};

inline Packed PackQuat(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat UnpackQuat(const Packed& p) {
    return Quat(p.w, p.x, p.y, p.z);
}
inline Vec3 Xyz(const Packed& p) {
    return {p.x, p.y, p.z};
}

struct SeqData;

// What the update loop reads, reset whole when a slot is reused (plain data: one assignment).
// The first cache line holds all that the short paths read (Refresh), so a frame of many simple
// tweens streams one line per tween.
struct alignas(64) Slot {
    SlotState state = SlotState::Free;
    Kind kind = Kind::Value;
    Ease ease = kDefaultEase;
    bool paused = false;
    bool unscaled = false;
    Fast fast = Fast::No;          // which short path it may take; see Refresh
    bool flip = false;             // the current loop plays backwards
    bool pastFirstLoop = false;    // the current loop is not the first
    std::uint32_t generation = 1;  // kept across reuse
    std::uint32_t parent = kNone;  // the sequence holding it
    double position = 0;           // loops included, delay excluded
    double loopStart = 0;          // where the current loop began, so playing on needs no division
    double invDuration = 0;        // set when the tween starts
    float duration = 0;
    float startX = 0;  // value tweens: first component of start and end, for the short paths
    union {
        float* floatRef = nullptr;
        SeqData* seq;  // sequences
    };
    float endX = 0;
    std::int32_t loops = 1;
    // -- second line on
    Sink sink = Sink::FloatRef;
    ValueType valueType = ValueType::Scalar;
    LoopType loopType = LoopType::Restart;
    RotateMode rotateMode = RotateMode::Shortest;
    std::uint8_t callbacks = 0;  // CallbackBit
    bool started = false;        // start values read (a sequence: layout frozen)
    bool atEnd = false;          // at the end of its last loop
    bool relative = false;
    bool snapping = false;
    bool hasFrom = false;
    bool fadeOut = false;
    bool hasIntId = false;
    bool hasStrId = false;
    std::uint32_t pool = kNone;  // sequence data or shake points
    // Read by Sample only for the curves that have a shape, so the short paths of the other
    // curves stay on the first line.
    EaseShape shape;
    std::int64_t loopIndex = 0;
    double delayLeft = 0;
    Handle target;
    Handle sinkObject;  // the transform written to
};
static_assert(sizeof(Slot) == 128, "two cache lines per tween");

// What only callbacks, setters, id look-ups and the general path need, in a parallel array.
struct SlotCold {
    // Per kind. Value: start, end. Rotation: start quaternion; end quaternion (Shortest, aux =
    // axis and angle) or Euler angles (other modes; Euler mode: start holds angles too). Jump:
    // start, end, aux.x = height. Shake: start value (a quaternion for rotation), aux = strength
    // and randomness.
    Packed start{}, end{}, aux{};
    std::int32_t count = 0;  // jumps, or shake vibrato
    std::int64_t intId = 0;
    std::string strId;
    Callback onComplete, onKill, onUpdate, onStepComplete;
    PackedSetter setter;
    PackedGetter getter;
};

inline bool Live(const Slot& s) {
    return s.state == SlotState::Alive || s.state == SlotState::Nested;
}

inline bool Reached(double at, double time) {
    return at + kEps >= time;
}

/// Length of all loops; infinite when they are endless.
inline double Total(const Slot& s) {
    return s.loops < 0 ? std::numeric_limits<double>::infinity()
                       : static_cast<double>(s.duration) * s.loops;
}

/// Clamps a position to the tween's timeline, 0 to the end of its last loop (0 for a tween of no
/// length); true when it is at that end.
inline bool ClampToEnd(const Slot& s, double& pos) {
    const bool finite = s.loops >= 0;
    const bool done = (finite && pos >= Total(s) - kEps) || s.duration <= 0;
    if (done) pos = finite ? Total(s) : 0;
    if (pos < 0) pos = 0;
    return done;
}

/// Which tweens may take a short path: values by reference and linear sequences, with no target
/// to check and no callback to run on every update. Called whenever one of these changes.
void Refresh(Slot& s);

/// Loop index and linear progress in it at position p. A loop end (within kEps) belongs to the
/// loop it ends, so the value shown there is that loop's end value.
void LoopAt(Slot& s, double p, std::int64_t& k, double& u);

/// Loops played to their end so far.
std::int64_t LoopsDone(const Slot& s);

// The process-wide list of live libraries, so that a handle can tell whether its library exists.
struct Registry {
    struct Entry {
        TweenManager::Impl* library = nullptr;
        std::uint32_t generation = 1;
    };
    std::vector<Entry> entries{1};  // entry 0 is the null library
    std::vector<std::uint32_t> freeList;

    static Registry& Get() {
        static Registry registry;
        return registry;
    }
};

/// Every slot of one library, and the storage that sequences and shakes borrow.
struct SlotPool {
    using Library = TweenManager::Impl;

    /// Registers `library` so that handles can find it.
    explicit SlotPool(Library* library);
    ~SlotPool();
    /// From here on no handle finds the library (it is ending).
    void Unregister();
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;

    /// The library a handle names, or nullptr once it is gone or ending (every call on a
    /// handle asks, so it is inline).
    static Library* LibraryOf(const TweenHandle& h) {
        const Registry& r = Registry::Get();
        if (h.manager == 0 || h.manager >= r.entries.size()) return nullptr;
        const Registry::Entry& e = r.entries[h.manager];
        return e.generation == h.managerGeneration ? e.library : nullptr;
    }

    Slot& At(std::uint32_t index) {
        DW_ASSERT(index < slotCount,
                  "Tween: a slot index past the pool (a handle of another library?)");
        return chunks[index / kChunkSize][index % kChunkSize];
    }
    const Slot& At(std::uint32_t index) const {
        DW_ASSERT(index < slotCount,
                  "Tween: a slot index past the pool (a handle of another library?)");
        return chunks[index / kChunkSize][index % kChunkSize];
    }
    SlotCold& Cold(std::uint32_t index) {
        return coldChunks[index / kChunkSize][index % kChunkSize];
    }
    const SlotCold& Cold(std::uint32_t index) const {
        return coldChunks[index / kChunkSize][index % kChunkSize];
    }

    /// The live slot a handle of this library names, or nullptr.
    Slot* Find(const TweenHandle& h) {
        if (h.index >= slotCount) return nullptr;
        Slot& s = At(h.index);
        if (s.generation != h.generation) return nullptr;
        DW_ASSERT(Live(s),
                  "Tween: a handle's generation names a slot that is not live (a kill "
                  "must advance the generation)");
        return &s;
    }

    /// A fresh top-level tween, last in the order of making.
    std::uint32_t NewTop(Kind kind, float duration, Ease ease);
    TweenHandle HandleOf(std::uint32_t index) const {
        return {registryIndex, registryGeneration, index, At(index).generation};
    }

    /// Storage for a sequence's timeline, reset.
    std::uint32_t AllocSeq();
    /// Storage for a shake's points (their contents are the shake's to set).
    std::uint32_t AllocShake();

    /// Marks the tween (and what a sequence holds) dead: handles read inactive from here on.
    void MarkDead(std::uint32_t index);
    /// Hands a dead top-level tween to the release at the end of the outermost call.
    void QueueRelease(std::uint32_t index) { pending.push_back(index); }

    /// Every entry point holds one; slots are released only when the outermost one ends.
    struct Guard {
        SlotPool& pool;
        explicit Guard(SlotPool& p) : pool(p) { ++pool.depth; }
        ~Guard() {
            if (--pool.depth == 0) pool.ReleasePending();
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
    };

    // A top-level tween in the order of making; stale entries are skipped and dropped by the
    // update loop.
    struct Entry {
        Slot* slot;  // slots never move
        std::uint32_t index, generation;
    };
    std::vector<Entry> active;

    std::vector<std::unique_ptr<SeqData>> seqs;
    std::vector<std::vector<Vec3>> shakes;

private:
    std::uint32_t Alloc();
    void Release(std::uint32_t index);
    void ReleasePending();

    std::vector<std::unique_ptr<Slot[]>> chunks;
    std::vector<std::unique_ptr<SlotCold[]>> coldChunks;
    std::uint32_t slotCount = 0;
    std::vector<std::uint32_t> freeSlots;
    std::vector<std::uint32_t> pending;  // dead, released once no call is under way
    std::vector<std::uint32_t> freeSeqs;
    std::vector<std::uint32_t> freeShakes;
    int depth = 0;
    bool releasing = false;
    std::uint32_t registryIndex = 0, registryGeneration = 0;
    bool registered = false;
};

}  // namespace engine::tween::detail
