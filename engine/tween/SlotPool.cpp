// The slot pool and the registry of libraries; the rules are in SlotPool.h.

#include "engine/tween/SlotPool.h"

#include <algorithm>
#include <cmath>

#include "engine/tween/Library.h"
#include "engine/tween/Timeline.h"

namespace engine::tween::detail {

// flip, pastFirstLoop and fast are derived copies of fields that sit mostly on the second cache
// line, so the short paths can decide without reading it. They go stale unless this runs again
// after such a field changes.
void Refresh(Slot& s) {
    s.flip = s.loopType == LoopType::Yoyo && (s.loopIndex & 1) != 0;
    s.pastFirstLoop = s.loopIndex > 0;
    const bool value = s.kind == Kind::Value && s.sink == Sink::FloatRef && !s.snapping &&
                       s.loopType != LoopType::Incremental;
    const bool sequence = s.kind == Kind::Sequence && s.ease == Ease::Linear;
    // A tween that has not started stays off the short paths, since its invDuration is not set
    // yet. onComplete and onKill do not count here, as they do not run on every update.
    const bool plain = s.started && s.target.index == 0 && !(s.callbacks & (kHasUpdate | kHasStep));
    s.fast = !plain ? Fast::No : value ? Fast::Value : sequence ? Fast::Sequence : Fast::No;
}

// With duration 2 and 3 loops, p = 2 gives k = 0, u = 1, and p = 2.5 gives k = 1, u = 0.25. The
// call may also move the slot's cached loopIndex and loopStart to the loop of p, so it is not a
// pure query.
void LoopAt(Slot& s, double p, std::int64_t& k, double& u) {
    const double d = s.duration;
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
    // The cached loop serves while p lies inside it; only a change of loop costs the division.
    // Past the first loop, rest must be at least kEps, because a p right at loopStart still
    // belongs to the loop before.
    if (!(rest >= (s.loopIndex > 0 ? kEps : 0.0) && rest < d + kEps)) {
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

// Unlike in LoopAt, a loop end counts here as passed: with duration 2, position 2 gives 1 loop
// done while LoopAt still reports loop 0. kEps keeps a position just short of the end from missing
// it.
std::int64_t LoopsDone(const Slot& s) {
    if (s.atEnd) return std::max(1, s.loops);
    if (s.duration <= 0) return 0;
    return static_cast<std::int64_t>(std::floor((s.position + kEps) / s.duration));
}

SlotPool::SlotPool(Library* library) {
    Registry& r = Registry::Get();
    if (!r.freeList.empty()) {
        registryIndex = r.freeList.back();
        r.freeList.pop_back();
    } else {
        registryIndex = static_cast<std::uint32_t>(r.entries.size());
        r.entries.push_back({});
    }
    r.entries[registryIndex].library = library;
    registryGeneration = r.entries[registryIndex].generation;
    registered = true;
}

SlotPool::~SlotPool() {
    Unregister();
}

void SlotPool::Unregister() {
    // An explicit call followed by the destructor must put the index on the free list only once.
    if (!registered) return;
    registered = false;
    Registry& r = Registry::Get();
    Registry::Entry& e = r.entries[registryIndex];
    e.library = nullptr;
    if (++e.generation == 0) e.generation = 1;
    r.freeList.push_back(registryIndex);
}

std::uint32_t SlotPool::Alloc() {
    std::uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        if (slotCount % kChunkSize == 0) {
            chunks.push_back(std::make_unique<Slot[]>(kChunkSize));
            coldChunks.push_back(std::make_unique<SlotCold[]>(kChunkSize));
        }
        index = slotCount++;
    }
    Slot& s = At(index);
    DW_ASSERT(s.state == SlotState::Free, "Tween: a slot on the free list is still in use");
    // Kept over the reset: a generation back at 1 could match an old handle to this slot.
    const std::uint32_t generation = s.generation;
    s = Slot{};
    s.generation = generation;
    s.state = SlotState::Alive;
    return index;
}

std::uint32_t SlotPool::NewTop(Kind kind, float duration, Ease ease) {
    const std::uint32_t index = Alloc();
    Slot& s = At(index);
    s.kind = kind;
    s.duration = duration > 0 ? duration : 0;  // NaN too
    s.ease = ease;
    active.push_back({&s, index, s.generation});
    return index;
}

std::uint32_t SlotPool::AllocSeq() {
    std::uint32_t i;
    if (!freeSeqs.empty()) {
        i = freeSeqs.back();
        freeSeqs.pop_back();
    } else {
        i = static_cast<std::uint32_t>(seqs.size());
        // Each SeqData has its own allocation, so the raw seq pointers in slots stay valid when
        // this vector grows.
        seqs.push_back(std::make_unique<SeqData>());
    }
    SeqData& q = *seqs[i];
    DW_ASSERT(q.children.empty() && q.calls.empty(), "Tween: sequence storage reused unreleased");
    q.appendAt = 0;
    q.lastPlaced = 0;
    // Before the start, so that a first move to 0 counts as a move and crosses calls placed at 0.
    q.local = -1;
    q.serial = 0;
    q.segmentEnd = -1;
    q.inProgress.clear();
    q.fastCount = SeqData::kManyInProgress;
    return i;
}

std::uint32_t SlotPool::AllocShake() {
    if (!freeShakes.empty()) {
        const std::uint32_t i = freeShakes.back();
        freeShakes.pop_back();
        return i;
    }
    shakes.emplace_back();
    return static_cast<std::uint32_t>(shakes.size() - 1);
}

void SlotPool::MarkDead(std::uint32_t index) {
    Slot& s = At(index);
    DW_ASSERT(Live(s), "Tween: killing a tween that is not live (killed twice?)");
    s.state = SlotState::Dead;
    if (++s.generation == 0) s.generation = 1;
    if (s.kind == Kind::Sequence)
        for (const SeqChild& c : s.seq->children)
            MarkDead(c.slot);
}

void SlotPool::Release(std::uint32_t index) {
    Slot& s = At(index);
    DW_ASSERT(s.state == SlotState::Dead, "Tween: releasing a slot that was not killed first");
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
    c.count = 0;
    c.intId = 0;
    // Last, because resetting the callbacks can run destructors that call back in and make tweens;
    // until here Alloc cannot hand out this slot.
    s.state = SlotState::Free;
    freeSlots.push_back(index);
}

void SlotPool::ReleasePending() {
    if (releasing) return;
    releasing = true;
    ++depth;  // destructors of callbacks may call back in
    while (!pending.empty()) {
        // Taken off the list before the release, which can queue more tweens through those
        // destructors; the loop then picks them up.
        const std::uint32_t index = pending.back();
        pending.pop_back();
        Release(index);
    }
    --depth;
    releasing = false;
}

}  // namespace engine::tween::detail
