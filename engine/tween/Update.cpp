// The frame's update: every playing top-level tween, in the order the tweens were made, by the
// frame's delta.
//
// Rule: most tweens in most frames are plain values or linear sequences playing on inside a
// loop, with nothing to call or check (Refresh sets `fast`). Their short paths here write exactly
// what the general step would (both sample through Sample.h) and touch only the slot's first
// cache line; anything else (a loop end, a callback, a target to check, a tween starting or
// ending inside a sequence) is handed to the general step unchanged (Short::No) or, in a
// sequence, from where the short path stopped (MoveOn). ShortPathTest plays every case both ways.

#include "engine/tween/Library.h"
#include "engine/tween/Sample.h"

namespace engine::tween {

using namespace detail;
using Short = TweenManager::Impl::Short;

namespace {

/// A value tween inside its current loop, away from its ends.
// Inlined into both loops below: it is what most tweens run every frame.
[[gnu::always_inline]] inline Short FastValueAt(Slot& s, double pos) {
    const double rest = pos - s.loopStart;
    if (!(rest >= (s.pastFirstLoop ? kEps : 0.0) && rest < s.duration - kEps)) return Short::No;
    float u = static_cast<float>(rest * s.invDuration);
    if (s.flip) u = 1 - u;
    const float v = SampleX(s, u);  // before reading where it goes: keeps the pointer in a register
    *s.floatRef = v;
    s.position = pos;
    return Short::Clean;
}

/// A sequence playing forward inside its current loop. Inside its segment only the tweens in
/// progress move; at the end of a segment the timeline moves on its own, without the rest of a
/// general update (a short-path sequence has no callback of its own to run there).
Short FastSequenceAt(TweenManager::Impl& m, std::uint32_t index, Slot& s, double pos) {
    const double rest = pos - s.loopStart;
    if (!(rest >= (s.pastFirstLoop ? kEps : 0.0) && rest < s.duration - kEps) || s.flip)
        return Short::No;
    SeqData& q = *s.seq;
    s.position = pos;
    if (!(rest < q.segmentEnd) || q.fastCount == SeqData::kManyInProgress)
        return m.MoveOn(index, q, rest, 0);
    for (std::uint32_t j = 0; j < q.fastCount; ++j) {
        const SeqData::FastChild& f = q.fast[j];
        const double lt = rest - f.start;  // inside the tween: the segment ends before it does
        if (f.direct) {
            const float e = Sample(f.ease, static_cast<float>(lt * f.invDuration),
                                   [&f]() -> const EaseShape& { return f.slot->shape; });
            *f.value = Mix(f.from, f.to, e);
            continue;
        }
        Slot& ch = *f.slot;
        if (!(ch.fast == Fast::Value && FastValueAt(ch, lt) == Short::Clean))
            return m.MoveOn(index, q, rest, j + 1);
    }
    q.local = rest;
    return Short::Clean;
}

}  // namespace

void TweenManager::Impl::Update(float dt, float unscaledDt) {
    if (updating || shuttingDown) return;
    Guard guard(pool);
    updating = true;
    const double scaled = dt, unscaled = unscaledDt;
    std::vector<Entry>& active = pool.active;
    const std::size_t n = active.size();
    std::size_t kept = 0;
    // Kept small, so that the short path of a value tween runs in registers; everything else
    // goes through Step.
    for (std::size_t i = 0; i < n; ++i) {
        const Entry e = active[i];
        Slot& s = *e.slot;
        if (s.generation != e.generation || s.state != SlotState::Alive) continue;
        if (!s.paused) {
            const double step = s.unscaled ? unscaled : scaled;
            const Short done = !(step > 0)             ? Short::No
                               : s.fast == Fast::Value ? FastValueAt(s, s.position + step)
                               : s.fast == Fast::Sequence
                                   ? FastSequenceAt(*this, e.index, s, s.position + step)
                                   : Short::No;
            if (done != Short::Clean && !Step(e, step, done)) continue;
        }
        active[kept++] = e;
    }
    active.erase(active.begin() + static_cast<std::ptrdiff_t>(kept),
                 active.begin() + static_cast<std::ptrdiff_t>(n));
    updating = false;
}

/// One update of a tween the loop could not finish; false when the tween is gone.
[[gnu::noinline]] bool TweenManager::Impl::Step(const Entry& e, double step, Short done) {
    Slot& s = *e.slot;
    if (done == Short::No) UpdateOne(e.index, step);
    return s.generation == e.generation && s.state == SlotState::Alive;
}

}  // namespace engine::tween
