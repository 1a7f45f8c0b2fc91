/*
 * Animates floats, transform properties and values behind setters, either alone or placed on the
 * timeline of a sequence. The factory functions take a slot from a pool and return a handle of
 * indices and generations, through which the setters find the slot again. Update walks the
 * top-level tweens once per call: it counts down the delay, reads the start value on the first
 * advance, then writes the eased value. A sequence drives its tweens from its own timeline, and
 * their handles can no longer change them. Flags cached by Refresh pick short paths for common
 * frames, so code that changes their inputs must call it again. Killing marks a slot dead at once,
 * but the slot returns to the pool when the outermost guarded call ends, so callbacks may kill or
 * make tweens during an update.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Transform.h"

namespace engine::tween {

namespace {

// Times this close count as reached: float frame deltas summed over many frames drift by less.
constexpr double kEps = 1e-6;
// Stands for an absent index: a tween without a parent sequence, or a slot that holds no sequence
// data or shake points.
constexpr std::uint32_t kNone = 0xffffffffu;
// Slots are allocated in arrays of this size, so that the pool grows without moving a slot that
// something points to. Index 300 is place 44 of chunk 1.
constexpr std::uint32_t kChunkSize = 256;
// A frame that passes more loop ends than this fires no more step callbacks for the rest.
constexpr std::int64_t kMaxStepCallbacksPerUpdate = 1000;

// Alive: a tween of its own; Nested: alive inside a sequence.
enum class SlotState : std::uint8_t { Free, Alive, Nested, Dead };
// The short path Update may try for a slot. Apart from the reset in Alloc, Refresh alone sets it,
// so it is as current as the last call of Refresh.
enum class Fast : std::uint8_t { No, Value, Sequence };
enum class Kind : std::uint8_t { Value, Rotation, Jump, Shake, Sequence };
// Where a computed value goes: through the raw pointer in the slot, through the setter in the cold
// data, or to a property of the transform named by sinkObject. Read takes the start value from the
// same place.
enum class Sink : std::uint8_t {
    FloatRef,
    Setter,
    Position,
    LocalPosition,
    Rotation,
    LocalRotation,
    LocalScale
};
// SetFrom compares this with the type of the given start value. Beyond that only Alpha changes
// behavior: the write then replaces the w of a color and leaves its other components alone.
enum class ValueType : std::uint8_t { Scalar, Vec2, Vec3, Color, Alpha };

using detail::Packed;

Packed PackQuat(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
// Quat's constructor takes w first while Packed keeps it last, so the order differs from
// PackQuat's on purpose.
Quat UnpackQuat(const Packed& p) {
    return Quat(p.w, p.x, p.y, p.z);
}
Vec3 Xyz(const Packed& p) {
    return {p.x, p.y, p.z};
}

// Callbacks a slot holds, so the update loop can skip them without touching the cold data.
enum CallbackBit : std::uint8_t {
    // One bit each, so that a single test such as `callbacks & (kHasUpdate | kHasStep)` covers
    // several callbacks.
    kHasComplete = 1,
    kHasKill = 2,
    kHasUpdate = 4,
    kHasStep = 8,
};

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
    // Handles compare this with their own copy. It starts at 1 and MarkDead skips 0 when it wraps,
    // so a handle with generation 0 matches no slot.
    std::uint32_t generation = 1;  // kept across reuse
    std::uint32_t parent = kNone;  // the sequence holding it
    double position = 0;           // loops included, delay excluded
    double loopStart = 0;          // where the current loop began, so playing on needs no division
    double invDuration = 0;        // set when the tween starts
    // Length of one loop. A sequence starts at 0 and grows as things are placed in it.
    float duration = 0;
    float startX = 0;  // value tweens: first component of start and end, for the short path
    // Which member is valid follows from the kind: sequences use seq, value tweens with the
    // FloatRef sink use floatRef. Reading the other one would reinterpret a pointer.
    union {
        float* floatRef = nullptr;
        SeqData* seq;  // sequences
    };
    float endX = 0;
    // -1 means endless. SetLoops turns 0 into 1, so a count of 0 does not get stored.
    std::int32_t loops = 1;
    // -- second line on
    Sink sink = Sink::FloatRef;
    ValueType valueType = ValueType::Scalar;
    LoopType loopType = LoopType::Restart;
    RotateMode rotateMode = RotateMode::Shortest;
    std::uint8_t callbacks = 0;  // CallbackBit
    bool started = false;        // start values read (a sequence: layout frozen)
    // Keeps completion from being reported again when a tween that already sits at its end is
    // played there once more, as can happen inside a sequence.
    bool atEnd = false;          // at the end of its last loop
    bool relative = false;
    bool snapping = false;
    bool hasFrom = false;
    bool endIsQuat = false;
    bool fadeOut = false;
    bool hasIntId = false;
    bool hasStrId = false;
    std::uint32_t pool = kNone;  // sequence data or shake points
    std::int32_t count = 0;      // jumps, or shake vibrato
    // Belongs together with loopStart: the two cache one loop and have to change as a pair,
    // followed by Refresh.
    std::int64_t loopIndex = 0;
    double delayLeft = 0;
    // Index 0 means no target. Otherwise the tween ends, or is skipped inside a sequence, once
    // this object no longer resolves.
    Handle target;
    Handle sinkObject;  // the transform written to
    std::int64_t intId = 0;
};
// A new field that pushes the slot past 128 bytes fails the build here. A field the short paths
// read belongs among the first 64 bytes.
static_assert(sizeof(Slot) == 128, "two cache lines per tween");

// What only callbacks, setters and id look-ups need, in a parallel array.
struct SlotCold {
    // Per kind. Value: start, end. Rotation: start quaternion; end quaternion (Shortest, aux =
    // axis and angle) or Euler angles (other modes; Euler mode: start holds angles too). Jump:
    // start, end, aux.x = height. Shake: start value (a quaternion for rotation), aux = strength
    // and randomness.
    Packed start{}, end{}, aux{};
    EaseShape shape;
    std::string strId;
    Callback onComplete, onKill, onUpdate, onStepComplete;
    detail::PackedSetter setter;
    detail::PackedGetter getter;
};

// One tween placed in a sequence. `played` rather than the tween's own state decides whether a
// move has anything to do for it, so it has to be brought up to date by SyncPlayed after
// short-path frames.
struct SeqChild {
    std::uint32_t slot;
    double start;   // on the sequence's timeline, its delay included
    double span;    // all its loops
    double played;  // how far it was played, -1 while not reached
};

struct SeqCall {
    double time;
    Callback fn;
};

struct alignas(64) SeqData {
    // The short path reads the first cache line only: where the timeline is, how far forward
    // only the tweens in `fast` change (the next start or end of a tween, or a callback), and the
    // first of those tweens.
    double local = -1;  // where the timeline was last played to; -1 before its start
    double segmentEnd = -1;
    static constexpr std::uint32_t kFastChildren = 4, kManyInProgress = 0xffffffffu;
    std::uint32_t fastCount = kManyInProgress;  // kManyInProgress: no short path
    std::uint32_t serial = 0;  // bumped by every move, so a callback's jump stops the outer one
    // A tween in progress. With `direct` it is a value tween of one loop that the short path
    // plays from these copies alone (its entry's played time and its position are filled in
    // before anything else looks at them, see SyncPlayed); else it takes its own short path or
    // the general one.
    struct FastChild {
        // Copied from the tween's slot by FindSegment. The copies cannot go stale through a
        // handle, because setters refuse a tween that sits in a sequence.
        double start, invDuration;
        float* value;
        float from, to;
        Ease ease;
        bool direct;
    };
    FastChild fast[kFastChildren]{};
    // The fields before the array take 8 + 8 + 4 + 4 = 24 bytes, and 24 + 40 fills the 64-byte
    // line exactly.
    static_assert(sizeof(FastChild) == 40, "the first one shares the first cache line");
    // Raw pointers into `children` and the slot pool. They hold because a started sequence accepts
    // no more children, so the vector does not reallocate, and because slots do not move.
    struct FastLink {
        SeqChild* entry;
        Slot* slot;
    };
    FastLink links[kFastChildren]{};
    std::vector<std::uint32_t> inProgress;  // the same as indices into children, however many
    std::vector<SeqChild> children;
    std::vector<SeqCall> calls;  // ordered by time, ties in order of insertion
    double appendAt = 0;         // end of the tweens and intervals placed; callbacks do not move it
    // Where the last tween was placed, before its own delay was added. Join puts the next tween at
    // this time.
    double lastPlaced = 0;
};

bool Live(const Slot& s) {
    return s.state == SlotState::Alive || s.state == SlotState::Nested;
}

bool Reached(double at, double time) {
    return at + kEps >= time;
}

// Length over the whole run, delay excluded. Infinity for an endless tween lets comparisons
// against the end simply fail without a separate case.
double Total(const Slot& s) {
    return s.loops < 0 ? std::numeric_limits<double>::infinity()
                       : static_cast<double>(s.duration) * s.loops;
}

// Which tweens may take the short path: values by reference and linear sequences, with no
// target to check and no callback to run on every update. Called whenever one of these changes.
void Refresh(Slot& s) {
    // Odd loops of a yoyo run backwards: loop 0 forward, loop 1 back, loop 2 forward again.
    s.flip = s.loopType == LoopType::Yoyo && (s.loopIndex & 1) != 0;
    s.pastFirstLoop = s.loopIndex > 0;
    // Snapping and incremental loops need steps that the short path leaves out, and other sinks
    // need an object or a setter call.
    const bool value = s.kind == Kind::Value && s.sink == Sink::FloatRef && !s.snapping &&
                       s.loopType != LoopType::Incremental;
    // With a linear ease the time inside the loop is the timeline time itself, which the short
    // path of a sequence relies on.
    const bool sequence = s.kind == Kind::Sequence && s.ease == Ease::Linear;
    const bool plain = s.started && s.target.index == 0 && !(s.callbacks & (kHasUpdate | kHasStep));
    s.fast = !plain ? Fast::No : value ? Fast::Value : sequence ? Fast::Sequence : Fast::No;
}

// Loop index and linear progress in it at position p. A loop end (within kEps) belongs to the
// loop it ends, so the value shown there is that loop's end value.
void LoopAt(Slot& s, double p, std::int64_t& k, double& u) {
    const double d = s.duration;
    // A tween without length shows its end value at once, as does one at or past its total. Both
    // report the last loop with progress 1, or loop 0 when endless.
    if (d <= 0 || (s.loops >= 0 && p >= Total(s) - kEps)) {
        k = s.loops > 0 ? s.loops - 1 : 0;
        u = 1;
        return;
    }
    if (p <= 0) {
        k = 0;
        u = 0;
        return;
    }
    if (s.loops == 1) {
        k = 0;
        u = p * s.invDuration;
        return;
    }
    double rest = p - s.loopStart;
    // The cached loop is tried first. Past loop 0 its exact start is refused, because that instant
    // still counts as the end of the loop before.
    if (!(rest >= (s.loopIndex > 0 ? kEps : 0.0) && rest < d + kEps)) {
        // With a duration of 2 and three loops, p = 4 gives q = 2 and no remainder, so q drops to
        // 1: loop 1 at progress 1, and thus its end value instead of the start value of loop 2.
        double q = std::floor(p / d);
        if (p - q * d < kEps && q > 0) q -= 1;
        s.loopIndex = static_cast<std::int64_t>(q);
        s.loopStart = q * d;
        Refresh(s);
        rest = p - s.loopStart;
    }
    k = s.loopIndex;
    u = std::clamp(rest * s.invDuration, 0.0, 1.0);
}

std::int64_t LoopsDone(const Slot& s) {
    // At the end the count comes from the loop setting, not from a division. An endless tween of
    // zero length, which ends immediately, counts as one loop.
    if (s.atEnd) return std::max(1, s.loops);
    if (s.duration <= 0) return 0;
    // The tolerance is added before dividing: at position 3.9999999 with a duration of 2 this
    // gives 2 loops, not 1.
    return static_cast<std::int64_t>(std::floor((s.position + kEps) / s.duration));
}

// The process-wide list of live managers, so that a handle can tell whether its manager exists.
struct ManagerEntry {
    TweenManager::Impl* impl = nullptr;
    std::uint32_t generation = 1;
};
struct ManagerTable {
    // The reserved first entry makes manager index 0 in a handle mean that it belongs to no
    // manager.
    std::vector<ManagerEntry> entries{1};  // entry 0 is the null manager
    std::vector<std::uint32_t> freeList;
};
ManagerTable& Managers() {
    // A local static is built on first use, so a manager made during static initialization
    // elsewhere finds it ready.
    static ManagerTable table;
    return table;
}

}  // namespace

// Holds the pools, the update loop and the playing logic. A slot goes from Free to Alive, perhaps
// to Nested when a sequence takes it, then to Dead, and back to Free in Release. Code here keeps
// Slot references across callbacks; that works because chunks do not move and the Guard delays the
// release.
struct TweenManager::Impl {
    TweenManager& owner;
    Log* log;
    Random random;
    std::uint32_t registryIndex = 0, registryGeneration = 0;

    std::vector<std::unique_ptr<Slot[]>> chunks;
    std::vector<std::unique_ptr<SlotCold[]>> coldChunks;
    std::uint32_t slotCount = 0;
    std::vector<std::uint32_t> freeSlots;
    struct Entry {
        Slot* slot;  // slots never move
        std::uint32_t index, generation;
    };
    // Update drops stale entries and those of tweens that moved into a sequence. Other loops have
    // to test generation and state themselves before using an entry.
    std::vector<Entry> active;  // top-level tweens in order of making; stale entries are skipped
    std::vector<std::uint32_t> pending;  // dead, released once no call is under way
    std::vector<std::unique_ptr<SeqData>> seqs;
    std::vector<std::uint32_t> freeSeqs;
    std::vector<std::vector<Vec3>> shakes;
    std::vector<std::uint32_t> freeShakes;
    // Number of guarded calls under way. Dead slots are kept while it is above zero.
    int depth = 0;
    bool updating = false;
    bool releasing = false;
    bool shuttingDown = false;

    // Every entry point holds one; slots are released only when the outermost one ends, so no
    // slot disappears under a caller that still looks at it.
    struct Guard {
        Impl& m;
        explicit Guard(Impl& impl) : m(impl) { ++m.depth; }
        ~Guard() {
            if (--m.depth == 0) m.ReleasePending();
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
    };

    Impl(TweenManager& o, Log* l, std::uint32_t seed) : owner(o), log(l), random(seed) {
        auto& table = Managers();
        // A registry place is reused with the generation its last owner raised on destruction, so
        // handles of that manager do not match the new one.
        if (!table.freeList.empty()) {
            registryIndex = table.freeList.back();
            table.freeList.pop_back();
        } else {
            registryIndex = static_cast<std::uint32_t>(table.entries.size());
            table.entries.push_back({});
        }
        table.entries[registryIndex].impl = this;
        registryGeneration = table.entries[registryIndex].generation;
    }

    ~Impl() {
        // Unregistering happens before the members are destroyed. A callback destructor that uses
        // a tween handle then finds no manager and does nothing, rather than reaching
        // half-destroyed pools.
        shuttingDown = true;
        auto& table = Managers();
        ManagerEntry& e = table.entries[registryIndex];
        e.impl = nullptr;
        if (++e.generation == 0) e.generation = 1;
        table.freeList.push_back(registryIndex);
    }

    // Finds the manager of a handle, or nullptr when it is gone, shutting down, or replaced by
    // another in the same place. Handle methods come through here before they touch a slot.
    static Impl* Of(const detail::TweenHandle& h) {
        auto& table = Managers();
        if (h.manager == 0 || h.manager >= table.entries.size()) return nullptr;
        const ManagerEntry& e = table.entries[h.manager];
        if (e.generation != h.managerGeneration || !e.impl || e.impl->shuttingDown) return nullptr;
        return e.impl;
    }

    Slot& At(std::uint32_t index) { return chunks[index / kChunkSize][index % kChunkSize]; }
    const Slot& At(std::uint32_t index) const {
        return chunks[index / kChunkSize][index % kChunkSize];
    }
    SlotCold& Cold(std::uint32_t index) {
        return coldChunks[index / kChunkSize][index % kChunkSize];
    }
    const SlotCold& Cold(std::uint32_t index) const {
        return coldChunks[index / kChunkSize][index % kChunkSize];
    }

    /// The live slot a handle names, or nullptr.
    Slot* Find(const detail::TweenHandle& h) {
        if (h.index >= slotCount) return nullptr;
        Slot& s = At(h.index);
        return s.generation == h.generation && Live(s) ? &s : nullptr;
    }

    void Warn(const std::string& text) {
        if (log) log->Warning("Tween: " + text);
    }

    // Slots ----------------------------------------------------------------------------------

    std::uint32_t Alloc() {
        std::uint32_t index;
        if (!freeSlots.empty()) {
            index = freeSlots.back();
            freeSlots.pop_back();
        } else {
            // Hot and cold chunks are added together, so that one index addresses both arrays.
            if (slotCount % kChunkSize == 0) {
                chunks.push_back(std::make_unique<Slot[]>(kChunkSize));
                coldChunks.push_back(std::make_unique<SlotCold[]>(kChunkSize));
            }
            index = slotCount++;
        }
        Slot& s = At(index);
        // The generation survives the reset. Restarting it would let a handle of an earlier tween
        // in this slot match the new one.
        const std::uint32_t generation = s.generation;
        s = Slot{};
        s.generation = generation;
        s.state = SlotState::Alive;
        return index;
    }

    std::uint32_t NewTop(Kind kind, float duration) {
        std::uint32_t index = Alloc();
        Slot& s = At(index);
        s.kind = kind;
        // A tween whose duration is not positive gets length 0 and jumps to its end value on its
        // first advance.
        s.duration = duration > 0 ? duration : 0;  // NaN too
        s.ease = owner.m_DefaultEase;
        active.push_back({&s, index, s.generation});
        return index;
    }

    detail::TweenHandle HandleOf(std::uint32_t index) {
        return {registryIndex, registryGeneration, index, At(index).generation};
    }

    // Takes back a used SeqData or makes one. Children and calls are not cleared here because
    // Release has already emptied them; the timeline goes back to -1, before its start.
    std::uint32_t AllocSeq() {
        std::uint32_t i;
        if (!freeSeqs.empty()) {
            i = freeSeqs.back();
            freeSeqs.pop_back();
        } else {
            i = static_cast<std::uint32_t>(seqs.size());
            seqs.push_back(std::make_unique<SeqData>());
        }
        SeqData& q = *seqs[i];
        q.appendAt = 0;
        q.lastPlaced = 0;
        q.local = -1;
        q.serial = 0;
        q.segmentEnd = -1;
        q.inProgress.clear();
        q.fastCount = SeqData::kManyInProgress;
        return i;
    }

    std::uint32_t AllocShake() {
        if (!freeShakes.empty()) {
            std::uint32_t i = freeShakes.back();
            freeShakes.pop_back();
            return i;
        }
        shakes.emplace_back();
        return static_cast<std::uint32_t>(shakes.size() - 1);
    }

    /// Marks the tween (and what a sequence holds) dead: handles read inactive from here on.
    void MarkDead(std::uint32_t index) {
        Slot& s = At(index);
        s.state = SlotState::Dead;
        if (++s.generation == 0) s.generation = 1;
        if (s.kind == Kind::Sequence)
            for (const SeqChild& c : s.seq->children)
                MarkDead(c.slot);
    }

    // Runs the callbacks of the contained tweens first, then the slot's own. Each bit is cleared
    // and the callback moved out before the call, so it runs once.
    void RunKillCallbacks(std::uint32_t index) {
        Slot& s = At(index);
        if (s.kind == Kind::Sequence) {
            SeqData& q = *s.seq;
            for (std::size_t i = 0; i < q.children.size(); ++i)
                RunKillCallbacks(q.children[i].slot);
        }
        if (s.callbacks & kHasKill) {
            s.callbacks &= static_cast<std::uint8_t>(~kHasKill);
            Callback fn = std::move(Cold(index).onKill);
            Invoke(fn);
        }
    }

    /// Ends a top-level tween; with `callbacks` its kill callbacks (and those inside) run.
    void Kill(std::uint32_t index, bool callbacks) {
        Slot& s = At(index);
        // Dead slots and tweens inside a sequence are left alone. A nested tween dies and is
        // released with its sequence, so it must not enter the pending list itself.
        if (s.state != SlotState::Alive) return;
        MarkDead(index);
        pending.push_back(index);
        if (callbacks) RunKillCallbacks(index);
    }

    // Empties a dead slot and returns it to the pool, contained tweens first. The slot joins the
    // free list as the last step: a callback's destructor may make a new tween, which must not
    // receive this slot half cleared.
    void Release(std::uint32_t index) {
        Slot& s = At(index);
        if (s.kind == Kind::Sequence && s.pool != kNone) {
            SeqData& q = *s.seq;
            for (std::size_t i = 0; i < q.children.size(); ++i)
                Release(q.children[i].slot);
            q.children.clear();
            q.calls.clear();
            q.inProgress.clear();
            freeSeqs.push_back(s.pool);
        } else if (s.kind == Kind::Shake && s.pool != kNone) {
            freeShakes.push_back(s.pool);
        }
        s.pool = kNone;
        s.callbacks = 0;
        SlotCold& c = Cold(index);
        c.onComplete.Reset();
        c.onKill.Reset();
        c.onUpdate.Reset();
        c.onStepComplete.Reset();
        c.setter.Reset();
        c.getter.Reset();
        c.strId.clear();
        c.start = c.end = c.aux = Packed{};
        c.shape = EaseShape{};
        s.state = SlotState::Free;
        freeSlots.push_back(index);
    }

    void ReleasePending() {
        // Guards against nesting: what a destructor kills during a release lands in `pending`, and
        // the loop already running picks it up.
        if (releasing) return;
        releasing = true;
        ++depth;  // destructors of callbacks may call back in
        while (!pending.empty()) {
            std::uint32_t index = pending.back();
            pending.pop_back();
            Release(index);
        }
        --depth;
        releasing = false;
    }

    // Callbacks ------------------------------------------------------------------------------

    void Invoke(Callback& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            if (log) log->Error(std::string("Tween callback threw: ") + e.what());
        } catch (...) {
            if (log) log->Error("Tween callback threw: unknown error");
        }
    }

    /// Runs one of the slot's callbacks; false when the tween died meanwhile. The callback is
    /// moved out while it runs, so it may replace or clear itself, or kill its tween, safely:
    /// its bit stays set meanwhile, and a callback set or cleared through the handle wins.
    bool Fire(std::uint32_t index, std::uint32_t generation, Callback SlotCold::*member,
              CallbackBit bit) {
        // The bit test keeps a tween without this callback from touching its cold data.
        Slot& s = At(index);
        if (!(s.callbacks & bit)) return true;
        Callback fn = std::move(Cold(index).*member);
        Invoke(fn);
        // The callback may have killed the tween or the sequence around it. The generation check
        // notices that, and the slot is still there to look at because release waits for the
        // outermost Guard.
        bool alive = s.generation == generation && Live(s);
        if (alive) {
            Callback& slot = Cold(index).*member;
            if ((s.callbacks & bit) && !slot) slot = std::move(fn);  // left as it was
            // Reached with an empty member when the callback cleared itself. Dropping the bit and
            // refreshing may put the tween back on a short path.
            if (!slot) s.callbacks &= static_cast<std::uint8_t>(~bit);
            Refresh(s);
        }
        return alive;
    }

    // Reading and writing values -------------------------------------------------------------

    /// False when the target or the written transform died; `object` is the transform.
    static bool Resolve(const Slot& s, Object*& object) {
        if (s.target.index != 0 && !handles::Resolve(s.target)) return false;
        if (s.sinkObject.index != 0) {
            object = handles::Resolve(s.sinkObject);
            if (!object) return false;
        }
        return true;
    }

    Packed Read(std::uint32_t index, Object* object) {
        Slot& s = At(index);
        // sinkObject is set from a Transform and nothing else, which is what makes this cast
        // valid. Without a sink object the pointer is null, and the first two sinks do not use it.
        auto* t = static_cast<Transform*>(object);
        switch (s.sink) {
            case Sink::FloatRef:
                return {*s.floatRef, 0, 0, 0};
            case Sink::Setter:
                // Without a getter the start value is all zeros.
                return Cold(index).getter ? Cold(index).getter() : Packed{};
            case Sink::Position:
                return detail::Pack(t->Position());
            case Sink::LocalPosition:
                return detail::Pack(t->LocalPosition());
            case Sink::Rotation:
                return PackQuat(t->Rotation());
            case Sink::LocalRotation:
                return PackQuat(t->LocalRotation());
            case Sink::LocalScale:
                return detail::Pack(t->LocalScale());
        }
        return {};
    }

    void Write(std::uint32_t index, Object* object, const Packed& v) {
        Slot& s = At(index);
        auto* t = static_cast<Transform*>(object);
        switch (s.sink) {
            case Sink::FloatRef:
                *s.floatRef = v.x;
                return;
            case Sink::Setter:
                WriteThroughSetter(s, Cold(index), v);
                return;
            case Sink::Position:
                t->SetPosition(Xyz(v));
                return;
            case Sink::LocalPosition:
                t->SetLocalPosition(Xyz(v));
                return;
            case Sink::Rotation:
                t->SetRotation(UnpackQuat(v));
                return;
            case Sink::LocalRotation:
                t->SetLocalRotation(UnpackQuat(v));
                return;
            case Sink::LocalScale:
                t->SetLocalScale(Xyz(v));
                return;
        }
    }

    static void WriteThroughSetter(const Slot& s, SlotCold& c, const Packed& v) {
        if (!c.setter) return;
        if (s.valueType == ValueType::Alpha) {
            // The color is read again on each write, so changes other code makes to its remaining
            // components are kept while w fades.
            Packed color = c.getter ? c.getter() : c.start;
            color.w = v.w;
            c.setter(color);
        } else {
            c.setter(v);
        }
    }

    // Returns a unit vector. Samples too close to the center are drawn again, as dividing by a
    // tiny length gives a poor direction, and after eight tries a fixed axis guarantees a result.
    Vec3 RandomDirection() {
        for (int i = 0; i < 8; ++i) {
            Vec3 p = random.InsideUnitSphere();
            float len = glm::length(p);
            if (len > 1e-3f) return p / len;
        }
        return math::kRight;
    }

    /// The opposite of `dir`, turned by up to `maxDegrees` about a random perpendicular axis.
    Vec3 Rebound(Vec3 dir, float maxDegrees) {
        Vec3 axis{0};
        // The cross product vanishes when the random direction is nearly parallel to `dir`, so it
        // is drawn again. If no usable axis turns up, the plain opposite is returned.
        for (int i = 0; i < 8 && glm::length(axis) < 1e-3f; ++i)
            axis = glm::cross(dir, RandomDirection());
        if (glm::length(axis) < 1e-3f) return -dir;
        float angle = random.Range(-maxDegrees, maxDegrees);
        return math::AngleAxis(angle, axis) * -dir;
    }

    // Runs once, when the tween first plays and not when it is made. A tween waiting for its delay
    // or its turn in a sequence therefore starts from what the value is by then. The first
    // components are copied after ReadStart, which may still change the end, and Refresh comes
    // last because the short paths require `started`.
    void StartValues(std::uint32_t index, Object* object) {
        Slot& s = At(index);
        s.started = true;
        s.invDuration = s.duration > 0 ? 1.0 / s.duration : 0.0;
        s.loopStart = 0;
        s.loopIndex = 0;
        ReadStart(index, object);
        s.startX = Cold(index).start.x;
        s.endX = Cold(index).end.x;
        Refresh(s);
    }

    void ReadStart(std::uint32_t index, Object* object) {
        Slot& s = At(index);
        SlotCold& cv = Cold(index);
        switch (s.kind) {
            case Kind::Value:
                // A value given through From stays in place of the current one. A relative end is
                // added to whichever start applies: start 3 and end 2 give 5.
                if (!s.hasFrom) cv.start = Read(index, object);
                if (s.relative) cv.end += cv.start;
                return;
            case Kind::Rotation: {
                Quat q0 = UnpackQuat(Read(index, object));
                Vec3 given = Xyz(cv.end);
                switch (s.rotateMode) {
                    case RotateMode::Shortest: {
                        Quat qe = s.endIsQuat ? UnpackQuat(cv.end) : math::Euler(given);
                        // Multiplying on the right applies the given turn about the object's own
                        // axes.
                        if (s.relative) qe = q0 * qe;
                        qe = glm::normalize(qe);
                        Quat delta = glm::inverse(q0) * qe;
                        // A quaternion and its negative are the same rotation. Taking the one with
                        // positive w keeps the angle, 2 * acos(w), at 180 degrees or less, which
                        // makes the turn the short way round.
                        if (delta.w < 0) delta = -delta;
                        float w = std::clamp(delta.w, -1.0f, 1.0f);
                        float angle = 2 * std::acos(w);
                        float sinHalf = std::sqrt(std::max(0.0f, 1 - w * w));
                        // Near a zero angle the axis is undefined and the division would blow up.
                        // Any axis will do there, since nothing turns about it.
                        Vec3 axis =
                            sinHalf > 1e-6f ? Vec3(delta.x, delta.y, delta.z) / sinHalf : math::kUp;
                        cv.start = PackQuat(q0);
                        cv.end = PackQuat(qe);
                        // The turn is stored as axis and degrees, so RotationAt can scale the
                        // angle alone, even beyond one whole turn for incremental loops.
                        cv.aux = {axis.x, axis.y, axis.z, angle * math::kRadToDeg};
                        return;
                    }
                    // Interpolates the angles themselves, so the way round is kept: from 0 to 270
                    // this turns by 270 degrees, where Shortest turns by 90 the other way.
                    case RotateMode::Euler: {
                        Vec3 e0 = math::EulerAngles(q0);
                        Vec3 e1 = s.endIsQuat ? math::EulerAngles(UnpackQuat(cv.end)) : given;
                        if (s.relative) e1 += e0;
                        cv.start = detail::Pack(e0);
                        cv.end = detail::Pack(e1);
                        return;
                    }
                    // The start stays a quaternion and the end stays angles. RotationAt multiplies
                    // the growing turn on the right for the local axes and on the left for the
                    // world axes.
                    case RotateMode::LocalAxisAdd:
                    case RotateMode::WorldAxisAdd:
                        cv.start = PackQuat(q0);
                        if (s.endIsQuat)
                            cv.end = detail::Pack(math::EulerAngles(UnpackQuat(cv.end)));
                        return;
                }
                return;
            }
            case Kind::Jump:
                cv.start = Read(index, object);
                if (s.relative) cv.end += cv.start;
                return;
            case Kind::Shake: {
                cv.start = Read(index, object);
                if (s.pool == kNone) s.pool = AllocShake();
                std::vector<Vec3>& points = shakes[s.pool];
                // The number of stretches between points: a count of 10 over 0.5 seconds gives 5
                // stretches and 6 points. At least 2 are needed to leave one point between the two
                // ends.
                int n = std::max(2, static_cast<int>(static_cast<float>(s.count) * s.duration));
                // The first and the last point keep this zero, so the shake begins and ends
                // exactly at the start value.
                points.assign(static_cast<std::size_t>(n) + 1, Vec3{0});
                Vec3 strength = Xyz(cv.aux);
                Vec3 dir = RandomDirection();
                for (int i = 1; i < n; ++i) {
                    if (i > 1) dir = Rebound(dir, cv.aux.w);
                    // With 5 stretches and fading, points 1 to 4 are scaled by 0.8, 0.6, 0.4 and
                    // 0.2.
                    float fade = s.fadeOut ? 1 - static_cast<float>(i) / static_cast<float>(n) : 1;
                    points[static_cast<std::size_t>(i)] = dir * strength * fade;
                }
                return;
            }
            case Kind::Sequence:
                return;
        }
    }

    Vec3 ShakeOffset(const Slot& s, float e) const {
        const std::vector<Vec3>& points = shakes[s.pool];
        int n = static_cast<int>(points.size()) - 1;
        // An easing curve may overshoot, so the progress is clamped before it selects a point. At
        // 1 the index stops at the last stretch with fraction 1, which yields the final point
        // without reading past it.
        float x = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(n);
        int i = std::min(static_cast<int>(x), n - 1);
        float f = x - static_cast<float>(i);
        return glm::mix(points[static_cast<std::size_t>(i)],
                        points[static_cast<std::size_t>(i) + 1], f);
    }

    static Quat RotationAt(const Slot& s, const SlotCold& cv, float amount) {
        switch (s.rotateMode) {
            case RotateMode::Shortest:
                // Returns the stored end itself, so the final rotation carries no rounding from
                // the angle and axis.
                if (amount == 1.0f) return UnpackQuat(cv.end);
                return UnpackQuat(cv.start) * math::AngleAxis(cv.aux.w * amount, Xyz(cv.aux));
            case RotateMode::Euler:
                return math::Euler(Xyz(cv.start) + (Xyz(cv.end) - Xyz(cv.start)) * amount);
            case RotateMode::LocalAxisAdd:
                return UnpackQuat(cv.start) * math::Euler(Xyz(cv.end) * amount);
            case RotateMode::WorldAxisAdd:
                return math::Euler(Xyz(cv.end) * amount) * UnpackQuat(cv.start);
        }
        return UnpackQuat(cv.start);
    }

    static Packed Snap(Packed v) {
        return {std::round(v.x), std::round(v.y), std::round(v.z), v.w};
    }

    /// Writes the value at the slot's position.
    void Apply(std::uint32_t index, Object* object) {
        Slot& s = At(index);
        const SlotCold& cv = Cold(index);
        std::int64_t k;
        double u;
        LoopAt(s, s.position, k, u);
        bool backwards = s.loopType == LoopType::Yoyo && (k & 1) != 0;
        float e = Evaluate(s.ease, static_cast<float>(backwards ? 1.0 - u : u), cv.shape);
        float amount = e;
        // Each finished loop shifts the value by one whole distance. From 0 to 10 with a linear
        // ease, the middle of loop 2 gives amount 2.5 and the value 25. A shake has no such
        // distance to add.
        if (s.loopType == LoopType::Incremental && s.kind != Kind::Shake)
            amount += static_cast<float>(k);
        switch (s.kind) {
            case Kind::Value: {
                // Start plus difference need not equal the end in float arithmetic, so the exact
                // end value is used at 1.
                Packed v = amount == 1.0f ? cv.end : cv.start + (cv.end - cv.start) * amount;
                if (s.snapping) v = Snap(v);
                Write(index, object, v);
                return;
            }
            case Kind::Rotation:
                Write(index, object, PackQuat(RotationAt(s, cv, amount)));
                return;
            case Kind::Jump: {
                Packed v = amount == 1.0f ? cv.end : cv.start + (cv.end - cv.start) * amount;
                // The eased progress is cut into `count` hops, each a parabola 4f(1 - f) that
                // peaks at 1 in its middle. With 2 hops at progress 0.25, f is 0.5 and the full
                // height is added. At the end f is 0, so the jump lands on the target, and a count
                // of 0 gives a straight move.
                float hops = e * static_cast<float>(s.count);
                float f = hops - std::floor(hops);
                v.y += cv.aux.x * 4 * f * (1 - f);
                if (s.snapping) v = Snap(v);
                Write(index, object, v);
                return;
            }
            case Kind::Shake: {
                Vec3 offset = ShakeOffset(s, e);
                // Rotations cannot be added by component, so the offset becomes a turn applied
                // after the start rotation.
                if (s.sink == Sink::LocalRotation)
                    Write(index, object, PackQuat(UnpackQuat(cv.start) * math::Euler(offset)));
                else
                    Write(index, object, cv.start + detail::Pack(offset));
                return;
            }
            case Kind::Sequence:
                return;
        }
    }

    // Playing --------------------------------------------------------------------------------

    /// Plays (or with `jump`, sets) a tween that is not a sequence to `pos`. False when it ended
    /// or died.
    bool PlayPlain(std::uint32_t index, double pos, bool jump, bool top, Object* object) {
        Slot& s = At(index);
        // Tries the cheaper path first. Jumps and tweens with update or step callbacks skip it,
        // because those need the bookkeeping below.
        if (!jump && s.kind == Kind::Value && !(s.callbacks & (kHasUpdate | kHasStep)) &&
            PlayWithinLoop(index, s, pos, object))
            return true;
        const bool finite = s.loops >= 0;
        const double total = Total(s);
        const bool done = (finite && pos >= total - kEps) || s.duration <= 0;
        // Settles on the exact end, so a long last frame does not overshoot. An endless tween gets
        // here only with zero length, where the total is no usable position.
        if (done) pos = finite ? total : 0;
        if (pos < 0) pos = 0;
        const bool wasAtEnd = s.atEnd;
        // Taken before the position changes, because Played compares it with the count afterwards
        // to learn how many loops ended.
        const std::int64_t loopsBefore = (s.callbacks & kHasStep) ? LoopsDone(s) : 0;
        s.position = pos;
        s.atEnd = done;
        Apply(index, object);
        // Within the run there is nothing to report unless a callback is set, and a jump reports
        // no updates or steps.
        if (!done && (jump || !(s.callbacks & (kHasUpdate | kHasStep)))) return true;
        return Played(index, jump, top, done && !wasAtEnd, loopsBefore);
    }

    /// How a short path went: not taken (nothing changed), taken without running any other
    /// code, or taken with general steps that may have run callbacks.
    enum class Short { No, Clean, Mixed };

    /// The short path of a value tween (Refresh): inside its current loop, away from its ends.
    static Short FastValueAt(Slot& s, double pos) {
        const double rest = pos - s.loopStart;
        if (!(rest >= (s.pastFirstLoop ? kEps : 0.0) && rest < s.duration - kEps)) return Short::No;
        float u = static_cast<float>(rest * s.invDuration);
        if (s.flip) u = 1 - u;
        // u is inside 0..1 here; the two commonest curves skip the general switch.
        float e = s.ease == Ease::OutQuad  ? u * (2 - u)
                  : s.ease == Ease::Linear ? u
                                           : Evaluate(s.ease, u);
        *s.floatRef = s.startX + (s.endX - s.startX) * e;
        s.position = pos;
        return Short::Clean;
    }

    /// The short path of a sequence (Refresh): forward inside its current loop. Inside its
    /// segment only the tweens in progress move; at the end of a segment the timeline moves on
    /// its own, without the rest of a general update (a short-path sequence has no callback of
    /// its own to run there).
    Short FastSequenceAt(std::uint32_t index, Slot& s, double pos) {
        const double rest = pos - s.loopStart;
        // A loop running backwards goes the general way, since segments describe forward play
        // alone.
        if (!(rest >= (s.pastFirstLoop ? kEps : 0.0) && rest < s.duration - kEps) || s.flip)
            return Short::No;
        SeqData& q = *s.seq;
        s.position = pos;
        // At the end of the segment a tween or callback is due. The other condition covers more
        // tweens in progress than the copies can hold, or a segment that is not known.
        if (!(rest < q.segmentEnd) || q.fastCount == SeqData::kManyInProgress)
            return MoveOn(index, q, rest, 0);
        for (std::uint32_t j = 0; j < q.fastCount; ++j) {
            const SeqData::FastChild& f = q.fast[j];
            const double lt = rest - f.start;  // inside the tween: the segment ends before it does
            if (f.direct) {
                float u = static_cast<float>(lt * f.invDuration);
                float e = f.ease == Ease::OutQuad  ? u * (2 - u)
                          : f.ease == Ease::Linear ? u
                                                   : Evaluate(f.ease, u);
                *f.value = f.from + (f.to - f.from) * e;
                continue;
            }
            Slot& ch = *q.links[j].slot;
            // Tweens that are not direct, such as looping ones, get a try at their own short path.
            // At the first refusal this tween and those after it take the general path; those
            // before it have been moved for this frame already.
            if (!(ch.fast == Fast::Value && FastValueAt(ch, lt) == Short::Clean))
                return MoveOn(index, q, rest, j + 1);
        }
        q.local = rest;
        return Short::Clean;
    }

    /// The short path of a sequence handing over: with `fromChild` 0 the whole timeline moves,
    /// else the in-progress tweens from fromChild - 1 on take the general path.
    [[gnu::noinline]] Short MoveOn(std::uint32_t index, SeqData& q, double rest,
                                   std::uint32_t fromChild) {
        if (fromChild == 0) {
            MoveTimeline(index, rest, false);
            return Short::Mixed;
        }
        Slot& s = At(index);
        // MoveChild compares against the played times in the entries, so these have to be right
        // before it runs.
        SyncPlayed(q, fromChild - 1, rest);  // those before it were played to `rest` already
        const std::uint32_t gen = s.generation;
        const std::uint32_t serial = ++q.serial;
        for (std::uint32_t j = fromChild - 1; j < q.fastCount; ++j) {
            // A callback of a tween may kill the sequence or send it elsewhere. The rest of this
            // move is then dropped, as writing `local` would undo the jump.
            if (!MoveChild(*q.links[j].entry, rest, false)) return Short::Mixed;
            if (s.generation != gen || q.serial != serial) return Short::Mixed;
        }
        q.local = rest;
        return Short::Mixed;
    }

    /// The short path moves tweens without noting it in their entries (nor, for direct ones,
    /// in their slots): fill that in. Tweens before `upTo` were played to `rest`, the others to
    /// the timeline's last place.
    static void SyncPlayed(SeqData& q, std::uint32_t upTo = 0, double rest = 0) {
        if (q.fastCount == SeqData::kManyInProgress) return;
        for (std::uint32_t j = 0; j < q.fastCount; ++j) {
            SeqChild& c = *q.links[j].entry;
            Slot& ch = *q.links[j].slot;
            // An entry at -1 has not been reached, and filling in a time would make it look as if
            // it had played.
            if (c.played < 0) continue;
            if (q.fast[j].direct) {
                // The same subtraction that MoveChild does, so its test for an unchanged time
                // compares equal exactly.
                ch.position = (j < upTo ? rest : q.local) - q.fast[j].start;
                c.played = ch.position;
            } else if (ch.kind == Kind::Value) {
                c.played = ch.position;
            }
        }
    }

    /// A value tween playing on inside its current loop: most tweens in most frames. False, with
    /// nothing changed, when the general path has to decide.
    bool PlayWithinLoop(std::uint32_t index, Slot& s, double pos, Object* object) {
        const double d = s.duration;
        if (!(pos > 0) || !(d > 0)) return false;
        double rest;
        if (s.loops == 1) {
            // A tween at its end is left to PlayPlain, which sets the exact end value and reports
            // completion.
            if (pos >= d - kEps) return false;
            rest = pos;
        } else {
            if (s.loops > 0 && pos >= Total(s) - kEps) return false;
            rest = pos - s.loopStart;
            // Outside the cached loop the general path has to find the new one through LoopAt.
            if (!(rest >= (s.loopIndex > 0 ? kEps : 0.0) && rest < d)) return false;
        }
        float u = static_cast<float>(rest * s.invDuration);
        if (s.loopType == LoopType::Yoyo && (s.loopIndex & 1) != 0) u = 1 - u;
        const SlotCold& cv = Cold(index);
        float amount = Evaluate(s.ease, u, cv.shape);
        if (s.loopType == LoopType::Incremental) amount += static_cast<float>(s.loopIndex);
        Packed v = cv.start + (cv.end - cv.start) * amount;
        if (s.snapping) v = Snap(v);
        s.position = pos;
        s.atEnd = false;
        if (s.sink == Sink::FloatRef)
            *s.floatRef = v.x;
        else
            Write(index, object, v);
        return true;
    }

    /// The callbacks after a tween moved (update, step, complete) and its end at the end.
    bool Played(std::uint32_t index, bool jump, bool top, bool reachedEnd,
                std::int64_t loopsBefore) {
        Slot& s = At(index);
        const std::uint32_t gen = s.generation;
        if (!jump) {
            if (!Fire(index, gen, &SlotCold::onUpdate, kHasUpdate)) return false;
            if (s.callbacks & kHasStep) {
                // Negative when the tween moved backwards, in which case the loop below does not
                // run.
                std::int64_t passed =
                    std::min(LoopsDone(s) - loopsBefore, kMaxStepCallbacksPerUpdate);
                for (std::int64_t i = 0; i < passed; ++i)
                    if (!Fire(index, gen, &SlotCold::onStepComplete, kHasStep)) return false;
            }
        }
        // A jump on a top-level tween still reports completion, as Complete needs. Inside a
        // sequence a jump stays silent.
        if (reachedEnd && (top || !jump) && !Fire(index, gen, &SlotCold::onComplete, kHasComplete))
            return false;
        // A nested tween is kept at its end, because its sequence may loop or rewind and play it
        // again.
        if (s.atEnd && top) {
            Kill(index, true);
            return false;
        }
        return true;
    }

    /// Local timeline time for linear progress u of loop k: yoyo and the sequence's ease.
    double MapLocal(std::uint32_t index, std::int64_t k, double u) const {
        const Slot& s = At(index);
        if (s.loopType == LoopType::Yoyo && (k & 1) != 0) u = 1 - u;
        if (s.ease != Ease::Linear) u = Evaluate(s.ease, static_cast<float>(u), Cold(index).shape);
        return u * s.duration;
    }

    // Turns a position with loops into moves of the timeline, then reports like Played does. When
    // loops end within one step, the old loop is played to its end before the next one begins, so
    // tweens reach their end values and callbacks near the loop's end still run.
    bool PlaySequence(std::uint32_t index, double pos, bool jump, bool top) {
        Slot& s = At(index);
        const std::uint32_t gen = s.generation;
        const bool finite = s.loops >= 0;
        const double total = Total(s);
        const bool done = (finite && pos >= total - kEps) || s.duration <= 0;
        if (done) pos = finite ? total : 0;
        if (pos < 0) pos = 0;
        const double prev = s.position;
        const bool wasAtEnd = s.atEnd;
        const std::int64_t loopsBefore = LoopsDone(s);
        s.position = pos;
        s.atEnd = done;

        if (s.duration <= 0) {
            // A sequence made of instant tweens or callbacks at time 0 still gets one move to 0,
            // which runs them before it completes.
            if (!MoveTimeline(index, 0, jump)) return false;
        } else {
            std::int64_t k0, k1;
            double u0, u1;
            // The previous position goes first so that the cached loop ends up matching the new
            // one, which the short path relies on in the next frame.
            LoopAt(s, prev, k0, u0);
            LoopAt(s, pos, k1, u1);
            if (jump || k1 <= k0) {
                if (!MoveTimeline(index, MapLocal(index, k1, u1), jump)) return false;
            } else {
                if (!MoveTimeline(index, MapLocal(index, k0, 1), false)) return false;
                // A step from loop 0 into loop 5 finishes loop 0, plays loop 4 whole and loop 5 in
                // part, and leaves out loops 1 to 3. This bounds the work after a long frame.
                std::int64_t from = std::max(k0 + 1, k1 - 1);  // at most one whole loop per update
                for (std::int64_t k = from; k <= k1; ++k) {
                    // A restarting loop goes back before its start as a jump: the tweens return to
                    // their start values silently, and callbacks at time 0 count as not yet
                    // passed. A yoyo needs no rewind because it runs back from where it stands.
                    if (s.loopType != LoopType::Yoyo && !MoveTimeline(index, -1, true))
                        return false;
                    if (!MoveTimeline(index, MapLocal(index, k, k == k1 ? u1 : 1), false))
                        return false;
                }
            }
        }
        if (!jump) {
            if (!Fire(index, gen, &SlotCold::onUpdate, kHasUpdate)) return false;
            std::int64_t steps = std::min(LoopsDone(s) - loopsBefore, kMaxStepCallbacksPerUpdate);
            for (std::int64_t i = 0; i < steps && (s.callbacks & kHasStep); ++i)
                if (!Fire(index, gen, &SlotCold::onStepComplete, kHasStep)) return false;
        }
        if (done && !wasAtEnd && (top || !jump) &&
            !Fire(index, gen, &SlotCold::onComplete, kHasComplete))
            return false;
        if (done && top) {
            Kill(index, true);
            return false;
        }
        return true;
    }

    /// Moves a sequence's timeline to local time `to`: its tweens, then the callbacks passed.
    /// False when the sequence died or a callback moved it elsewhere.
    bool MoveTimeline(std::uint32_t index, double to, bool jump) {
        Slot& s = At(index);
        const std::uint32_t gen = s.generation;
        SeqData& q = *s.seq;
        // Short-path frames leave the played times behind, and the comparisons below depend on
        // them.
        SyncPlayed(q);
        const double from = q.local;
        if (from == to) return true;
        // Marks this move as the current one. If a callback starts another move, the number
        // differs when control comes back, and this move stops without touching the newer state.
        const std::uint32_t serial = ++q.serial;
        const bool forward = to > from;
        // Before the end of the segment no tween starts or ends and no callback is due, so moving
        // those in progress is enough.
        if (!jump && forward && to < q.segmentEnd) {
            for (std::size_t j = 0; j < q.inProgress.size(); ++j) {
                if (!MoveChild(q.children[q.inProgress[j]], to, false)) return false;
                if (s.generation != gen || q.serial != serial) return false;
            }
            q.local = to;
            return true;
        }
        // Cleared before anything runs, so a move cut short by a callback leaves no stale segment,
        // and the next move checks the whole list again.
        q.segmentEnd = -1;
        q.fastCount = SeqData::kManyInProgress;
        const std::size_t n = q.children.size();
        for (std::size_t j = 0; j < n; ++j) {
            // Going back, the tweens are visited in reverse, so that of several tweens on one
            // value the one added first writes last.
            SeqChild& c = q.children[forward ? j : n - 1 - j];
            const bool reached = Reached(to, c.start);
            if (reached ? std::clamp(to - c.start, 0.0, c.span) == c.played : c.played < 0)
                continue;  // nothing to do for it
            if (!MoveChild(c, to, jump)) return false;
            if (s.generation != gen || q.serial != serial) return false;
        }
        // Set before the callbacks run: one that jumps the sequence has to start from where the
        // tweens already are.
        q.local = to;
        if (!jump) {
            const std::size_t m = q.calls.size();
            for (std::size_t j = 0; j < m; ++j) {
                SeqCall& call = q.calls[forward ? j : m - 1 - j];
                // A callback is due when the move passes its time. At time 1, a step from 0.9 to
                // 1.0 runs it and the next one from 1.0 to 1.1 does not.
                bool crossed = forward ? !Reached(from, call.time) && Reached(to, call.time)
                                       : Reached(from, call.time) && !Reached(to, call.time);
                if (!crossed || !call.fn) continue;
                Callback fn = std::move(call.fn);
                Invoke(fn);
                bool alive = s.generation == gen && Live(s);
                // Moved out for the call and put back afterwards, since the sequence may pass this
                // point again in a later loop or when moving backwards.
                if (alive) q.calls[forward ? j : m - 1 - j].fn = std::move(fn);
                if (!alive || q.serial != serial) return false;
            }
        }
        FindSegment(q);
        return true;
    }

    /// After a full move: which tweens are in progress, and how far forward that holds.
    void FindSegment(SeqData& q) {
        q.inProgress.clear();
        double end = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < q.children.size(); ++i) {
            const SeqChild& c = q.children[i];
            if (!Reached(q.local, c.start)) {
                // Ends the segment a little early, because Reached already accepts a time that
                // close. The start itself then takes the general path.
                end = std::min(end, c.start - kEps);
            } else if (c.played < c.span) {
                q.inProgress.push_back(static_cast<std::uint32_t>(i));
                end = std::min(end, c.start + c.span - kEps);  // its end takes the general path
            }
        }
        for (const SeqCall& call : q.calls)
            if (!Reached(q.local, call.time)) end = std::min(end, call.time - kEps);
        q.segmentEnd = end;
        q.fastCount = SeqData::kManyInProgress;
        // With more than four tweens in progress the copies are not used, but inProgress and
        // segmentEnd still spare MoveTimeline the walk over the whole list.
        if (q.inProgress.size() > SeqData::kFastChildren) return;
        q.fastCount = static_cast<std::uint32_t>(q.inProgress.size());
        for (std::uint32_t j = 0; j < q.fastCount; ++j) {
            SeqChild& c = q.children[q.inProgress[j]];
            Slot& ch = At(c.slot);
            // One loop and the right to the short path mean the copied numbers describe the tween
            // completely until the segment ends.
            const bool direct = ch.fast == Fast::Value && ch.loops == 1;
            q.fast[j] = {c.start, ch.invDuration, ch.floatRef, ch.startX, ch.endX, ch.ease, direct};
            q.links[j] = {&c, &ch};
        }
    }

    /// Moves one tween of a timeline; the timeline entry alone decides whether it needs to.
    bool MoveChild(SeqChild& c, double to, bool jump) {
        Object* object = nullptr;
        if (!Reached(to, c.start)) {
            // Not reached before and not reached now. A tween that was played is marked unreached
            // and put back to its start value.
            if (c.played < 0) return true;
            c.played = -1;
            if (!Resolve(At(c.slot), object)) return true;  // its target died: skipped
            return Rewind(c.slot, object);
        }
        // Clamping lets a step past the end still deliver the end value once. A tween of zero span
        // plays as well, since its time 0 differs from the -1 of an unreached one.
        double lt = std::clamp(to - c.start, 0.0, c.span);
        if (lt == c.played) return true;
        c.played = lt;
        Slot& ch = At(c.slot);
        if (ch.started && IsSimple(ch)) {
            PlaySimple(ch, lt);
            return true;
        }
        // A dead target affects its own tween; the sequence goes on with the others.
        if (!Resolve(ch, object)) return true;
        // Start values are read when the timeline first reaches the tween, so a second tween on
        // the same value continues from where the first one left it. They are kept on rewind, so
        // each loop repeats the same movement.
        if (!ch.started) StartValues(c.slot, object);
        return ch.kind == Kind::Sequence ? PlaySequence(c.slot, lt, jump, false)
                                         : PlayPlain(c.slot, lt, jump, false, object);
    }

    /// A value tween by reference with one loop and nothing to call or check: inside a sequence
    /// it plays the same with or without the general path, and a jump is the same as playing.
    static bool IsSimple(const Slot& s) {
        // A kill callback is allowed, as moving the tween does not run it. The other callbacks
        // need the general path.
        return s.kind == Kind::Value && s.sink == Sink::FloatRef && s.target.index == 0 &&
               !(s.callbacks & ~kHasKill) && s.loops == 1 && !s.snapping && s.duration > 0;
    }

    /// What PlayPlain does for a simple tween (IsSimple), without its generality.
    static void PlaySimple(Slot& s, double pos) {
        const bool done = pos >= s.duration - kEps;
        float v = s.endX;
        if (done) {
            pos = s.duration;
        } else {
            pos = std::max(pos, 0.0);
            v = s.startX +
                (s.endX - s.startX) * Evaluate(s.ease, static_cast<float>(pos * s.invDuration));
        }
        *s.floatRef = v;
        s.position = pos;
        s.atEnd = done;
    }

    /// Puts a tween inside a sequence back to its start values, as a jump.
    bool Rewind(std::uint32_t index, Object* object) {
        Slot& s = At(index);
        // A tween that has not started has no start value to go back to and has written nothing.
        if (!s.started) return true;
        if (IsSimple(s)) {
            PlaySimple(s, 0);
            return true;
        }
        if (s.kind == Kind::Sequence) {
            // The nested timeline goes to -1 as a whole, which in turn rewinds the tweens it has
            // reached.
            s.position = 0;
            s.atEnd = false;
            return MoveTimeline(index, -1, true);
        }
        return PlayPlain(index, 0, true, false, object);
    }

    void UpdateOne(std::uint32_t index, double step) {
        Slot& s = At(index);
        Object* object = nullptr;
        if (!Resolve(s, object)) {
            // The target is gone, so the tween ends without its kill callbacks.
            Kill(index, false);
            return;
        }
        if (s.delayLeft > 0) {
            s.delayLeft -= step;
            if (s.delayLeft > kEps) return;
            // Time beyond the delay is not lost: with 0.1 left and a step of 0.25, the tween
            // starts and advances by 0.15.
            step = std::max(0.0, -s.delayLeft);
            s.delayLeft = 0;
        }
        // A tween that has not started goes on even with a step of 0, so its start value is read
        // and written on its first update.
        if (!s.started)
            StartValues(index, object);
        else if (step <= 0)
            return;
        double pos = s.position + step;
        if (s.kind == Kind::Sequence)
            PlaySequence(index, pos, false, true);
        else
            PlayPlain(index, pos, false, true, object);
    }

    void Update(float dt, float unscaledDt) {
        // An update asked for from a callback of a running one is ignored; it would disturb the
        // list being compacted below.
        if (updating || shuttingDown) return;
        Guard guard(*this);
        updating = true;
        const double scaled = dt, unscaled = unscaledDt;
        // Tweens made by callbacks are appended behind this mark and get their first step in the
        // next update.
        const std::size_t n = active.size();
        std::size_t kept = 0;
        // Kept small, so that the short path of a value tween runs in registers; everything else
        // goes through Step.
        for (std::size_t i = 0; i < n; ++i) {
            // A copy, because a callback may add tweens and reallocate the list. The slot pointer
            // inside stays valid.
            const Entry e = active[i];
            Slot& s = *e.slot;
            if (s.generation != e.generation || s.state != SlotState::Alive) continue;
            if (!s.paused) {
                const double step = s.unscaled ? unscaled : scaled;
                // A zero step goes to the general path, which still starts a fresh tween.
                const Short done = !(step > 0)             ? Short::No
                                   : s.fast == Fast::Value ? FastValueAt(s, s.position + step)
                                   : s.fast == Fast::Sequence
                                       ? FastSequenceAt(e.index, s, s.position + step)
                                       : Short::No;
                if (done != Short::Clean && !Step(e, step, done)) continue;
            }
            // Survivors close the gaps in order, so the list stays in order of making and dead
            // entries vanish in the same pass.
            active[kept++] = e;
        }
        // Removes the gap between the survivors and the tweens that were added during the loop.
        active.erase(active.begin() + static_cast<std::ptrdiff_t>(kept),
                     active.begin() + static_cast<std::ptrdiff_t>(n));
        updating = false;
    }

    /// One update of a tween the loop could not finish; false when the tween is gone.
    [[gnu::noinline]] bool Step(const Entry& e, double step, Short done) {
        Slot& s = *e.slot;
        // After Mixed the move has already been made and a second one would advance the tween
        // twice, so just its survival is checked.
        if (done == Short::No) UpdateOne(e.index, step);
        return s.generation == e.generation && s.state == SlotState::Alive;
    }

    // Control --------------------------------------------------------------------------------

    void GoTo(std::uint32_t index, double seconds, bool andPlay) {
        Guard guard(*this);
        Slot& s = At(index);
        const std::uint32_t gen = s.generation;
        Object* object = nullptr;
        if (!Resolve(s, object)) {
            Kill(index, false);
            return;
        }
        // Going to a place skips what is left of the delay. Start values have to be read first if
        // the tween has not played yet.
        s.delayLeft = 0;
        if (!s.started) StartValues(index, object);
        double pos = std::max(0.0, seconds);
        bool alive = s.kind == Kind::Sequence ? PlaySequence(index, pos, true, true)
                                              : PlayPlain(index, pos, true, true, object);
        // Going to the end of a finite tween completes and kills it, so the pause flag is set only
        // if it survived.
        if (alive && s.generation == gen) s.paused = !andPlay;
    }

    void KillOne(std::uint32_t index, bool complete) {
        Guard guard(*this);
        Slot& s = At(index);
        const std::uint32_t gen = s.generation;
        // An endless tween has no end to go to and is just killed. For the others GoTo normally
        // ends the tween itself, hence the check of the generation afterwards.
        if (complete && s.loops >= 0) GoTo(index, Total(s), false);
        if (s.generation == gen && Live(s)) Kill(index, true);
    }

    template <class Match>
    int KillWhere(bool complete, Match&& match) {
        Guard guard(*this);
        int killed = 0;
        // Bounded to the tweens present at the start, so that those made by kill or complete
        // callbacks are spared and the loop ends.
        const std::size_t n = active.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Entry e = active[i];
            Slot& s = *e.slot;
            if (s.generation != e.generation || s.state != SlotState::Alive || !match(s, e.index))
                continue;
            KillOne(e.index, complete);
            ++killed;
        }
        return killed;
    }

    template <class Match>
    int CountWhere(Match&& match) const {
        int found = 0;
        for (const Entry& e : active) {
            const Slot& s = *e.slot;
            if (s.generation == e.generation && s.state == SlotState::Alive && match(s, e.index))
                ++found;
        }
        return found;
    }

    // Sequences ------------------------------------------------------------------------------

    enum class Place { Append, Join, Insert };

    /// The sequence a handle names if it may still be built, else nullptr (with a warning).
    Slot* BuildableSequence(const detail::TweenHandle& h) {
        Slot* s = Find(h);
        if (!s || s->kind != Kind::Sequence) return nullptr;
        // A started sequence has pointers into its children and a frozen duration. One inside
        // another sequence has its span recorded there. Refusing a sequence with a parent also
        // rules out cycles.
        if (s->started || s->parent != kNone) {
            Warn("a sequence cannot change once it has started or sits in another sequence");
            return nullptr;
        }
        return s;
    }

    void Add(const detail::TweenHandle& seqHandle, const detail::TweenHandle& childHandle,
             Place place, double at) {
        Guard guard(*this);
        Slot* seq = BuildableSequence(seqHandle);
        if (!seq) return;
        // Slot indices mean something within one manager alone, so a tween of another manager is
        // treated like a dead one.
        Slot* child = Of(childHandle) == this ? Find(childHandle) : nullptr;
        if (!child) {
            Warn("only an active tween of the same library can join a sequence");
            return;
        }
        if (child == seq || child->parent != kNone || child->started) {
            Warn("a tween joins a sequence once, before it has played");
            return;
        }
        if (child->loops < 0) {
            Warn("an endless tween plays once inside a sequence");
            // An infinite span would leave no place for anything after it and give the sequence no
            // end.
            child->loops = 1;
        }
        SeqData& q = *seq->seq;
        double start = place == Place::Append ? q.appendAt
                       : place == Place::Join ? q.lastPlaced
                                              : std::max(0.0, at);
        q.lastPlaced = start;
        double span = Total(*child);
        // The delay becomes part of the placement. Appended at 2 with a delay of 0.5 and a length
        // of 1, the tween starts at 2.5 and the next one goes to 3.5, while Join would use 2.
        SeqChild c{childHandle.index, start + child->delayLeft, span, -1};
        child->delayLeft = 0;
        child->parent = seqHandle.index;
        // No longer Alive, so the next update drops it from the top-level list and the sequence
        // alone moves it.
        child->state = SlotState::Nested;
        child->paused = false;
        q.children.push_back(c);
        q.appendAt = std::max(q.appendAt, c.start + c.span);
        seq->duration = static_cast<float>(std::max<double>(seq->duration, q.appendAt));
    }

    void AddInterval(const detail::TweenHandle& seqHandle, float seconds) {
        Guard guard(*this);
        Slot* seq = BuildableSequence(seqHandle);
        if (!seq || !(seconds > 0)) return;
        SeqData& q = *seq->seq;
        // lastPlaced stays, so a tween joined after an interval runs beside the last tween placed,
        // not after the gap.
        q.appendAt += seconds;
        seq->duration = static_cast<float>(std::max<double>(seq->duration, q.appendAt));
    }

    void AddCallback(const detail::TweenHandle& seqHandle, double at, Callback fn, bool append) {
        Guard guard(*this);
        Slot* seq = BuildableSequence(seqHandle);
        if (!seq) return;
        SeqData& q = *seq->seq;
        if (append) at = q.appendAt;
        at = std::max(0.0, at);
        // Finds the place behind equal times, so callbacks at the same moment run in the order
        // they were added. The callback may lengthen the sequence, but it does not shift where the
        // next tween is appended.
        auto it = std::upper_bound(q.calls.begin(), q.calls.end(), at,
                                   [](double t, const SeqCall& c) { return t < c.time; });
        q.calls.insert(it, SeqCall{at, std::move(fn)});
        seq->duration = static_cast<float>(std::max<double>(seq->duration, at));
    }
};

// TweenManager ---------------------------------------------------------------------------------

TweenManager::TweenManager(Log* log, std::uint32_t seed)
    : m_Impl(std::make_unique<Impl>(*this, log, seed)) {}

// Defined here because destroying the unique_ptr needs Impl to be complete.
TweenManager::~TweenManager() = default;

void TweenManager::Update(float dt, float unscaledDt) {
    m_Impl->Update(dt, unscaledDt);
}

void TweenManager::SetSeed(std::uint32_t seed) {
    m_Impl->random.SetSeed(seed);
}

namespace {
Slot& NewTransformTween(TweenManager::Impl& m, std::uint32_t& index, Kind kind, Sink sink,
                        Transform& t, float duration) {
    index = m.NewTop(kind, duration);
    Slot& s = m.At(index);
    s.sink = sink;
    // Two handles to the same transform: the first is what gets written, the second ties the
    // tween's life to an object and can be changed by SetTarget.
    s.sinkObject = t.GetHandle();
    s.target = t.GetHandle();
    return s;
}
}  // namespace

Tween TweenManager::MoveTo(Transform& t, Vec3 to, float duration) {
    std::uint32_t i;
    NewTransformTween(*m_Impl, i, Kind::Value, Sink::Position, t, duration);
    m_Impl->Cold(i).end = detail::Pack(to);
    return Tween(m_Impl->HandleOf(i));
}

Tween TweenManager::MoveLocalTo(Transform& t, Vec3 to, float duration) {
    std::uint32_t i;
    NewTransformTween(*m_Impl, i, Kind::Value, Sink::LocalPosition, t, duration);
    m_Impl->Cold(i).end = detail::Pack(to);
    return Tween(m_Impl->HandleOf(i));
}

Tween TweenManager::ScaleTo(Transform& t, Vec3 to, float duration) {
    std::uint32_t i;
    NewTransformTween(*m_Impl, i, Kind::Value, Sink::LocalScale, t, duration);
    m_Impl->Cold(i).end = detail::Pack(to);
    return Tween(m_Impl->HandleOf(i));
}

Tween TweenManager::ScaleTo(Transform& t, float to, float duration) {
    return ScaleTo(t, Vec3(to), duration);
}

namespace {
detail::TweenHandle MakeRotation(TweenManager::Impl& m, Transform& t, Sink sink, Packed end,
                                 bool isQuat, RotateMode mode, float duration) {
    std::uint32_t i;
    Slot& s = NewTransformTween(m, i, Kind::Rotation, sink, t, duration);
    m.Cold(i).end = end;
    s.endIsQuat = isQuat;
    // A quaternion does not record whole turns or the way round, so the modes that depend on given
    // angles do not apply to it.
    s.rotateMode = isQuat ? RotateMode::Shortest : mode;
    return m.HandleOf(i);
}
}  // namespace

Tween TweenManager::RotateTo(Transform& t, Vec3 euler, float duration, RotateMode mode) {
    return Tween(
        MakeRotation(*m_Impl, t, Sink::Rotation, detail::Pack(euler), false, mode, duration));
}

Tween TweenManager::RotateTo(Transform& t, Quat to, float duration) {
    return Tween(MakeRotation(*m_Impl, t, Sink::Rotation, PackQuat(to), true, RotateMode::Shortest,
                              duration));
}

Tween TweenManager::RotateLocalTo(Transform& t, Vec3 euler, float duration, RotateMode mode) {
    return Tween(
        MakeRotation(*m_Impl, t, Sink::LocalRotation, detail::Pack(euler), false, mode, duration));
}

Tween TweenManager::RotateLocalTo(Transform& t, Quat to, float duration) {
    return Tween(MakeRotation(*m_Impl, t, Sink::LocalRotation, PackQuat(to), true,
                              RotateMode::Shortest, duration));
}

Tween TweenManager::JumpTo(Transform& t, Vec3 to, float height, int jumps, float duration,
                           bool snapping) {
    std::uint32_t i;
    Slot& s = NewTransformTween(*m_Impl, i, Kind::Jump, Sink::Position, t, duration);
    m_Impl->Cold(i).end = detail::Pack(to);
    m_Impl->Cold(i).aux.x = height;
    s.count = std::max(0, jumps);
    s.snapping = snapping;
    return Tween(m_Impl->HandleOf(i));
}

Tween TweenManager::JumpLocalTo(Transform& t, Vec3 to, float height, int jumps, float duration,
                                bool snapping) {
    Tween tw = JumpTo(t, to, height, jumps, duration, snapping);
    // Changing the sink afterwards is enough, because the start value is not read until the tween
    // first plays.
    m_Impl->At(tw.m_Handle.index).sink = Sink::LocalPosition;
    return tw;
}

namespace {
detail::TweenHandle MakeShake(TweenManager::Impl& m, Transform& t, Sink sink, float duration,
                              Vec3 strength, int vibrato, float randomness, bool fadeOut) {
    std::uint32_t i;
    Slot& s = NewTransformTween(m, i, Kind::Shake, sink, t, duration);
    // The fourth component is the largest angle, in degrees, by which a swing may deviate from the
    // exact opposite of the one before: 0 shakes along one line.
    m.Cold(i).aux = {strength.x, strength.y, strength.z, std::clamp(randomness, 0.0f, 180.0f)};
    s.count = std::max(0, vibrato);
    s.fadeOut = fadeOut;
    // Replaces the manager's default ease, so the swings are spread evenly over the time.
    s.ease = Ease::Linear;
    return m.HandleOf(i);
}
}  // namespace

Tween TweenManager::ShakePosition(Transform& t, float duration, Vec3 strength, int vibrato,
                                  float randomness, bool fadeOut) {
    return Tween(MakeShake(*m_Impl, t, Sink::LocalPosition, duration, strength, vibrato, randomness,
                           fadeOut));
}
Tween TweenManager::ShakePosition(Transform& t, float duration, float strength, int vibrato,
                                  float randomness, bool fadeOut) {
    return ShakePosition(t, duration, Vec3(strength), vibrato, randomness, fadeOut);
}
Tween TweenManager::ShakeRotation(Transform& t, float duration, Vec3 strength, int vibrato,
                                  float randomness, bool fadeOut) {
    return Tween(MakeShake(*m_Impl, t, Sink::LocalRotation, duration, strength, vibrato, randomness,
                           fadeOut));
}
Tween TweenManager::ShakeRotation(Transform& t, float duration, float strength, int vibrato,
                                  float randomness, bool fadeOut) {
    return ShakeRotation(t, duration, Vec3(strength), vibrato, randomness, fadeOut);
}
Tween TweenManager::ShakeScale(Transform& t, float duration, Vec3 strength, int vibrato,
                               float randomness, bool fadeOut) {
    return Tween(
        MakeShake(*m_Impl, t, Sink::LocalScale, duration, strength, vibrato, randomness, fadeOut));
}
Tween TweenManager::ShakeScale(Transform& t, float duration, float strength, int vibrato,
                               float randomness, bool fadeOut) {
    return ShakeScale(t, duration, Vec3(strength), vibrato, randomness, fadeOut);
}

// The tween keeps the address of `value` and writes to it until it ends. The variable has to live
// that long, unless it belongs to `target`, whose end stops the writes. Giving a target also keeps
// the tween off the short path, since it has to be checked each time.
Tween TweenManager::FloatTo(float& value, float to, float duration, ObjectRef target) {
    std::uint32_t i = m_Impl->NewTop(Kind::Value, duration);
    Slot& s = m_Impl->At(i);
    s.sink = Sink::FloatRef;
    s.floatRef = &value;
    m_Impl->Cold(i).end = detail::Pack(to);
    s.target = target.GetHandle();
    return Tween(m_Impl->HandleOf(i));
}

Tween TweenManager::MakeValue(ValueKind kind, detail::PackedGetter get, detail::PackedSetter set,
                              const detail::Packed& to, float duration, ObjectRef target) {
    std::uint32_t i = m_Impl->NewTop(Kind::Value, duration);
    Slot& s = m_Impl->At(i);
    s.sink = Sink::Setter;
    switch (kind) {
        case ValueKind::Float:
            s.valueType = ValueType::Scalar;
            break;
        case ValueKind::Vec2:
            s.valueType = ValueType::Vec2;
            break;
        case ValueKind::Vec3:
            s.valueType = ValueType::Vec3;
            break;
        case ValueKind::Color:
            s.valueType = ValueType::Color;
            break;
        case ValueKind::Alpha:
            s.valueType = ValueType::Alpha;
            break;
    }
    m_Impl->Cold(i).getter = std::move(get);
    m_Impl->Cold(i).setter = std::move(set);
    m_Impl->Cold(i).end = to;
    s.target = target.GetHandle();
    return Tween(m_Impl->HandleOf(i));
}

Sequence TweenManager::NewSequence() {
    std::uint32_t i = m_Impl->NewTop(Kind::Sequence, 0);
    Slot& s = m_Impl->At(i);
    // Linear instead of the manager's default, so that times given when building are real seconds,
    // and the short path stays open.
    s.ease = Ease::Linear;
    s.pool = m_Impl->AllocSeq();
    s.seq = m_Impl->seqs[s.pool].get();
    return Sequence(m_Impl->HandleOf(i));
}

int TweenManager::KillAll(bool complete) {
    return m_Impl->KillWhere(complete, [](const Slot&, std::uint32_t) { return true; });
}

int TweenManager::KillTarget(ObjectRef target, bool complete) {
    Handle h = target.GetHandle();
    // Tweens without a target hold an empty handle. Stopping when the object does not resolve
    // keeps such a handle from being used as a match.
    if (!handles::Resolve(h)) return 0;
    return m_Impl->KillWhere(complete, [h](const Slot& s, std::uint32_t) { return s.target == h; });
}

int TweenManager::KillId(std::int64_t id, bool complete) {
    return m_Impl->KillWhere(
        complete, [id](const Slot& s, std::uint32_t) { return s.hasIntId && s.intId == id; });
}

int TweenManager::KillId(std::string_view id, bool complete) {
    return m_Impl->KillWhere(complete, [this, id](const Slot& s, std::uint32_t i) {
        // The flag is tested first, so the string in the cold data is read just for tweens that
        // have one.
        return s.hasStrId && m_Impl->Cold(i).strId == id;
    });
}

bool TweenManager::IsTweeningId(std::int64_t id) const {
    return m_Impl->CountWhere(
               [id](const Slot& s, std::uint32_t) { return s.hasIntId && s.intId == id; }) > 0;
}

bool TweenManager::IsTweeningId(std::string_view id) const {
    return m_Impl->CountWhere([this, id](const Slot& s, std::uint32_t i) {
        return s.hasStrId && m_Impl->Cold(i).strId == id;
    }) > 0;
}

bool TweenManager::IsTweeningTarget(ObjectRef target) const {
    Handle h = target.GetHandle();
    if (!handles::Resolve(h)) return false;
    return m_Impl->CountWhere([h](const Slot& s, std::uint32_t) { return s.target == h; }) > 0;
}

int TweenManager::PlayingCount() const {
    return m_Impl->CountWhere([](const Slot& s, std::uint32_t) { return !s.paused; });
}

int TweenManager::ActiveCount() const {
    return m_Impl->CountWhere([](const Slot&, std::uint32_t) { return true; });
}

// Handles --------------------------------------------------------------------------------------

namespace {

using Impl = TweenManager::Impl;

/// The live tween behind a handle, whether or not it sits in a sequence.
Slot* Live(const detail::TweenHandle& h, Impl** impl = nullptr) {
    Impl* m = Impl::Of(h);
    if (!m) return nullptr;
    if (impl) *impl = m;
    return m->Find(h);
}

/// The live tween if its handle may change it: not inside a sequence.
Slot* Own(const detail::TweenHandle& h, Impl** impl = nullptr) {
    Slot* s = Live(h, impl);
    return s && s->parent == kNone ? s : nullptr;
}

}  // namespace

// The bit and the callback change together: an empty function clears both. Fire reads them after a
// callback returns, so a change made from inside the running callback is kept.
void SetCallback(const detail::TweenHandle& h, Callback SlotCold::*member, CallbackBit bit,
                 Callback fn) {
    Impl* m = nullptr;
    Slot* s = Own(h, &m);
    if (!s) return;
    if (fn)
        s->callbacks |= bit;
    else
        s->callbacks &= static_cast<std::uint8_t>(~bit);
    Refresh(*s);
    m->Cold(h.index).*member = std::move(fn);
}

bool Tween::IsActive() const {
    return Live(m_Handle) != nullptr;
}

bool Tween::IsPlaying() const {
    Slot* s = Own(m_Handle);
    return s && !s->paused;
}

float Tween::Elapsed() const {
    Slot* s = Live(m_Handle);
    return s ? static_cast<float>(s->position) : 0.0f;
}

float Tween::Duration(bool includeLoops) const {
    Slot* s = Live(m_Handle);
    if (!s) return 0;
    // Infinity for an endless tween when loops are included.
    return includeLoops ? static_cast<float>(Total(*s)) : s->duration;
}

int Tween::CompletedLoops() const {
    Slot* s = Live(m_Handle);
    return s ? static_cast<int>(LoopsDone(*s)) : 0;
}

Tween& Tween::SetEase(Ease ease) {
    // Resets the shape too, so parameters from an earlier call do not carry over to the new curve.
    return SetEase(ease, EaseShape{});
}

Tween& Tween::SetEase(Ease ease, EaseShape shape) {
    Impl* m = nullptr;
    if (Slot* s = Own(m_Handle, &m)) {
        s->ease = ease;
        m->Cold(m_Handle.index).shape = shape;
        Refresh(*s);
    }
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    if (Slot* s = Own(m_Handle)) {
        // 0 becomes 1 and anything below -1 becomes -1, which stands for endless.
        s->loops = count == 0 ? 1 : std::max(count, -1);
        s->loopType = type;
        // The cached loop may lie past a new, shorter end: find it again.
        s->loopStart = 0;
        s->loopIndex = 0;
        Refresh(*s);
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // Without effect once started, since the delay has run out by then. Zero, negative and NaN
    // input all give no delay.
    if (Slot* s = Own(m_Handle); s && !s->started) s->delayLeft = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    // The end is made absolute when the tween starts, so a later change would have nothing to act
    // on.
    if (Slot* s = Own(m_Handle); s && !s->started) s->relative = relative;
    return *this;
}

Tween& Tween::SetSnapping(bool snapping) {
    if (Slot* s = Own(m_Handle)) {
        s->snapping = snapping;
        Refresh(*s);
    }
    return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
    if (Slot* s = Own(m_Handle)) s->unscaled = unscaled;
    return *this;
}

Tween& Tween::SetId(std::int64_t id) {
    if (Slot* s = Own(m_Handle)) {
        s->intId = id;
        s->hasIntId = true;
    }
    return *this;
}

Tween& Tween::SetId(std::string_view id) {
    Impl* m = nullptr;
    // A tween can carry a number and a string id at once; each is matched by its own KillId and
    // IsTweeningId.
    if (Slot* s = Own(m_Handle, &m)) {
        m->Cold(m_Handle.index).strId.assign(id);
        s->hasStrId = true;
    }
    return *this;
}

Tween& Tween::SetTarget(ObjectRef target) {
    if (Slot* s = Own(m_Handle)) {
        s->target = target.GetHandle();
        Refresh(*s);
    }
    return *this;
}

namespace {
void SetFrom(const detail::TweenHandle& h, const Packed& v, bool scalar, ValueType type) {
    Impl* m = nullptr;
    Slot* s = Own(h, &m);
    // The start value is fixed once the tween has started, so a later From is dropped without a
    // warning.
    if (!s || s->started) return;
    bool fits = s->kind == Kind::Value &&
                (s->valueType == type || (scalar && s->valueType == ValueType::Alpha));
    if (!fits) {
        m->Warn("From value does not match the tween's value");
        return;
    }
    // The number arrives in x but alpha is animated in w, so From(0.5) is stored as 0, 0, 0, 0.5.
    m->Cold(h.index).start = s->valueType == ValueType::Alpha ? Packed{0, 0, 0, v.x} : v;
    s->hasFrom = true;
}
}  // namespace

Tween& Tween::From(float value) {
    SetFrom(m_Handle, detail::Pack(value), true, ValueType::Scalar);
    return *this;
}
Tween& Tween::From(Vec2 value) {
    SetFrom(m_Handle, detail::Pack(value), false, ValueType::Vec2);
    return *this;
}
Tween& Tween::From(Vec3 value) {
    SetFrom(m_Handle, detail::Pack(value), false, ValueType::Vec3);
    return *this;
}
Tween& Tween::From(Color value) {
    SetFrom(m_Handle, detail::Pack(value), false, ValueType::Color);
    return *this;
}

Tween& Tween::OnComplete(Callback fn) {
    SetCallback(m_Handle, &SlotCold::onComplete, kHasComplete, std::move(fn));
    return *this;
}
Tween& Tween::OnKill(Callback fn) {
    SetCallback(m_Handle, &SlotCold::onKill, kHasKill, std::move(fn));
    return *this;
}
Tween& Tween::OnUpdate(Callback fn) {
    SetCallback(m_Handle, &SlotCold::onUpdate, kHasUpdate, std::move(fn));
    return *this;
}
Tween& Tween::OnStepComplete(Callback fn) {
    SetCallback(m_Handle, &SlotCold::onStepComplete, kHasStep, std::move(fn));
    return *this;
}

void Tween::Pause() {
    if (Slot* s = Own(m_Handle)) s->paused = true;
}

void Tween::Play() {
    if (Slot* s = Own(m_Handle)) s->paused = false;
}

void Tween::GoTo(float seconds, bool andPlay) {
    Impl* m = nullptr;
    if (Own(m_Handle, &m)) m->GoTo(m_Handle.index, seconds, andPlay);
}

void Tween::Complete() {
    Impl* m = nullptr;
    Slot* s = Own(m_Handle, &m);
    // Endless tweens have no end, so the call leaves them running. The others jump there, which
    // reports completion and kills them.
    if (s && s->loops >= 0) m->GoTo(m_Handle.index, Total(*s), false);
}

void Tween::Kill(bool complete) {
    Impl* m = nullptr;
    if (Own(m_Handle, &m)) m->KillOne(m_Handle.index, complete);
}

Sequence& Sequence::Append(Tween tween) {
    if (Impl* m = Impl::Of(m_Handle)) m->Add(m_Handle, tween.m_Handle, Impl::Place::Append, 0);
    return *this;
}

Sequence& Sequence::Join(Tween tween) {
    if (Impl* m = Impl::Of(m_Handle)) m->Add(m_Handle, tween.m_Handle, Impl::Place::Join, 0);
    return *this;
}

Sequence& Sequence::Insert(float seconds, Tween tween) {
    if (Impl* m = Impl::Of(m_Handle))
        m->Add(m_Handle, tween.m_Handle, Impl::Place::Insert, seconds);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (Impl* m = Impl::Of(m_Handle)) m->AddInterval(m_Handle, seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(Callback fn) {
    if (Impl* m = Impl::Of(m_Handle)) m->AddCallback(m_Handle, 0, std::move(fn), true);
    return *this;
}

Sequence& Sequence::InsertCallback(float seconds, Callback fn) {
    if (Impl* m = Impl::Of(m_Handle)) m->AddCallback(m_Handle, seconds, std::move(fn), false);
    return *this;
}

// The world's library --------------------------------------------------------------------------

namespace {

// A world's library, owned by the world's services: torn down with the world, after its scenes.
class WorldLibrary {
public:
    explicit WorldLibrary(World& world)
        : m_World(world), m_Manager(&world.GetLog(), world.GetRandom().Seed() ^ 0x9e3779b9u) {
        // Registered once the manager is fully built, and removed in the destructor before the
        // manager member is destroyed, so the world does not update a manager that is gone.
        m_World.AddSystem(&m_Manager);
    }
    ~WorldLibrary() { m_World.RemoveSystem(&m_Manager); }
    TweenManager& Manager() { return m_Manager; }

private:
    World& m_World;
    TweenManager m_Manager;
};

}  // namespace

// Makes the world's library on first use. The owning WorldLibrary is emplaced among the services,
// and the manager is also set under its own type, so that later calls return at the first line.
TweenManager& Tweens(World& world) {
    if (auto* m = world.Services().Get<TweenManager>()) return *m;
    TweenManager& m = world.Services().Emplace<WorldLibrary>(world).Manager();
    world.Services().Set<TweenManager>(&m);
    return m;
}

}  // namespace engine::tween
