// Sequences: building the timeline, and playing it (the rules are in Timeline.h).

#include "engine/tween/Timeline.h"

#include <algorithm>
#include <limits>

#include "engine/tween/Library.h"
#include "engine/tween/Sample.h"

namespace engine::tween {

using namespace detail;

namespace {

/// A value tween by reference with one loop and nothing to call or check: inside a sequence it
/// plays the same with or without the general path, and a jump is the same as playing.
inline bool IsSimple(const Slot& s) {
    // PlaySimple fires no callbacks, so a bit other than kHasKill rules a tween out; onKill may
    // stay because playing does not run it.
    return s.kind == Kind::Value && s.sink == Sink::FloatRef && s.target.index == 0 &&
           !(s.callbacks & ~kHasKill) && s.loops == 1 && !s.snapping && s.duration > 0;
}

/// What PlayPlain does for a simple tween (IsSimple), without its generality.
inline void PlaySimple(Slot& s, double pos) {
    // Needs a started tween, since invDuration is set only then. Within kEps of the end it snaps:
    // with duration 0.5, a pos of 0.4999995 stores 0.5 and writes endX itself, free of rounding.
    const bool done = pos >= s.duration - kEps;
    pos = done ? s.duration : std::max(pos, 0.0);
    *s.floatRef = done ? s.endX : SampleX(s, static_cast<float>(pos * s.invDuration));
    s.position = pos;
    s.atEnd = done;
}

/// The short path moves tweens without noting it in their entries (nor, for direct ones, in
/// their slots): fill that in. Tweens before `upTo` were played to `rest`, the others to the
/// timeline's last place.
inline void SyncPlayed(SeqData& q, std::uint32_t upTo = 0, double rest = 0) {
    // This value marks the fast entries as not filled in, so there is nothing to read back from
    // them.
    if (q.fastCount == SeqData::kManyInProgress) return;
    for (std::uint32_t j = 0; j < q.fastCount; ++j) {
        SeqChild& c = *q.entries[j];
        Slot& ch = *q.fast[j].slot;
        if (c.played < 0) continue;
        if (q.fast[j].direct) {
            // A direct tween's time follows from the timeline's: with upTo = 2, rest = 1.5 and a
            // start of 1, entries 0 and 1 get position 0.5, and the later ones get q.local -
            // start.
            ch.position = (j < upTo ? rest : q.local) - q.fast[j].start;
            c.played = ch.position;
        } else if (ch.kind == Kind::Value) {
            c.played = ch.position;
        }
    }
}

/// After a full move: which tweens are in progress, and how far forward that holds.
inline void FindSegment(TweenManager::Impl& m, SeqData& q) {
    q.inProgress.clear();
    // The segment ends at the nearest coming event. At local time 1, with a tween running from 0
    // to 2, another starting at 1.5 and a call at 1.2, it ends at 1.2 - kEps, the moment from
    // which Reached counts the call as due.
    double end = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < q.children.size(); ++i) {
        const SeqChild& c = q.children[i];
        if (!Reached(q.local, c.start)) {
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
    if (q.inProgress.size() > SeqData::kFastChildren) return;
    q.fastCount = static_cast<std::uint32_t>(q.inProgress.size());
    for (std::uint32_t j = 0; j < q.fastCount; ++j) {
        SeqChild& c = q.children[q.inProgress[j]];
        Slot& ch = m.At(c.slot);
        // Only a single-loop tween on the value path can be played from the copied fields alone;
        // the others still need their slot.
        const bool direct = ch.fast == Fast::Value && ch.loops == 1;
        q.fast[j] = {ch.ease, direct,         ch.startX,   ch.endX,
                     c.start, ch.invDuration, ch.floatRef, &ch};
        // A pointer into q.children holds because a started sequence takes no more tweens.
        q.entries[j] = &c;
    }
}

/// Puts a tween inside a sequence back to its start values, as a jump.
inline bool Rewind(TweenManager::Impl& m, std::uint32_t index, Object* object) {
    Slot& s = m.At(index);
    // It has written nothing yet, so there is nothing to put back.
    if (!s.started) return true;
    if (IsSimple(s)) {
        PlaySimple(s, 0);
        return true;
    }
    if (s.kind == Kind::Sequence) {
        s.position = 0;
        s.atEnd = false;
        // -1 lies before every child's start, so each child that has played is rewound in turn; as
        // a jump, this runs none of the timeline's calls.
        return m.MoveTimeline(index, -1, true);
    }
    return m.PlayPlain(index, 0, true, false, object);
}

/// Moves one tween of a timeline; the timeline entry alone decides whether it needs to.
inline bool MoveChild(TweenManager::Impl& m, SeqChild& c, double to, bool jump) {
    Object* object = nullptr;
    if (!Reached(to, c.start)) {
        if (c.played < 0) return true;
        c.played = -1;
        if (!m.Resolve(m.At(c.slot), object)) return true;  // its target died: skipped
        return Rewind(m, c.slot, object);
    }
    // The clamp lets a step that leaps over the whole child still play it to its end: start 1,
    // span 2 and to = 5 give lt = 2. Later moves past the end give the same 2 and stop at the next
    // line.
    const double lt = std::clamp(to - c.start, 0.0, c.span);
    if (lt == c.played) return true;
    c.played = lt;
    Slot& ch = m.At(c.slot);
    if (ch.started && IsSimple(ch)) {
        PlaySimple(ch, lt);
        return true;
    }
    if (!m.Resolve(ch, object)) return true;
    // Start values are read only when the timeline first reaches the tween, so one that follows
    // another on the same value picks up where that one left it.
    if (!ch.started) m.StartValues(c.slot, object);
    return ch.kind == Kind::Sequence ? m.PlaySequence(c.slot, lt, jump, false)
                                     : m.PlayPlain(c.slot, lt, jump, false, object);
}

}  // namespace

// Building ---------------------------------------------------------------------------------------

std::uint32_t TweenManager::Impl::NewSequence() {
    const std::uint32_t i = pool.NewTop(Kind::Sequence, 0, Ease::Linear);
    Slot& s = At(i);
    s.pool = pool.AllocSeq();
    s.seq = pool.seqs[s.pool].get();
    return i;
}

/// The sequence a handle names if it may still be built, else nullptr (with a warning).
Slot* TweenManager::Impl::BuildableSequence(const TweenHandle& h) {
    Slot* s = pool.Find(h);
    if (!s || s->kind != Kind::Sequence) return nullptr;
    if (s->started || s->parent != kNone) {
        Warn("a sequence cannot change once it has started or sits in another sequence");
        return nullptr;
    }
    return s;
}

void TweenManager::Impl::Add(const TweenHandle& seqHandle, const TweenHandle& childHandle,
                             Place place, double at) {
    Guard guard(pool);
    Slot* seq = BuildableSequence(seqHandle);
    if (!seq) return;
    // Find compares only index and generation, so a handle of another library could match an
    // unrelated slot here; the library is checked first.
    Slot* child = SlotPool::LibraryOf(childHandle) == this ? pool.Find(childHandle) : nullptr;
    if (!child) {
        Warn("only an active tween of the same library can join a sequence");
        return;
    }
    // Together with the parent check in BuildableSequence, this keeps sequences from containing
    // themselves, directly or through others.
    if (child == seq || child->parent != kNone || child->started) {
        Warn("a tween joins a sequence once, before it has played");
        return;
    }
    // The timeline needs a finite span, and Total is infinite for an endless tween, so this must
    // come before the entry is made.
    if (child->loops < 0) {
        Warn("an endless tween plays once inside a sequence");
        child->loops = 1;
    }
    SeqData& q = *seq->seq;
    const double start = place == Place::Append ? q.appendAt
                         : place == Place::Join ? q.lastPlaced
                                                : std::max(0.0, at);
    // Recorded without the child's delay. Appending a tween of delay 0.5 and length 2 to an empty
    // sequence places it at 0.5 and moves appendAt to 2.5, but a tween joined next starts from 0.
    q.lastPlaced = start;
    const SeqChild c{childHandle.index, start + child->delayLeft, Total(*child), -1};
    child->delayLeft = 0;
    child->parent = seqHandle.index;
    child->state = SlotState::Nested;
    child->paused = false;
    q.children.push_back(c);
    q.appendAt = std::max(q.appendAt, c.start + c.span);
    seq->duration = static_cast<float>(std::max<double>(seq->duration, q.appendAt));
}

void TweenManager::Impl::AddInterval(const TweenHandle& seqHandle, float seconds) {
    Guard guard(pool);
    Slot* seq = BuildableSequence(seqHandle);
    // Written as a negation so that NaN is turned away along with zero and negative lengths.
    if (!seq || !(seconds > 0)) return;
    SeqData& q = *seq->seq;
    // lastPlaced stays as it is, so a Join after an interval still lines up with the last tween
    // placed.
    q.appendAt += seconds;
    seq->duration = static_cast<float>(std::max<double>(seq->duration, q.appendAt));
}

void TweenManager::Impl::AddCallback(const TweenHandle& seqHandle, double at, Callback fn,
                                     bool append) {
    Guard guard(pool);
    Slot* seq = BuildableSequence(seqHandle);
    if (!seq) return;
    SeqData& q = *seq->seq;
    if (append) at = q.appendAt;
    at = std::max(0.0, at);
    // upper_bound keeps the calls sorted by time and puts a new one after those of equal time, so
    // these run in the order they were added when playing forward.
    auto it = std::upper_bound(q.calls.begin(), q.calls.end(), at,
                               [](double t, const SeqCall& c) { return t < c.time; });
    q.calls.insert(it, SeqCall{at, std::move(fn)});
    // A call past the end lengthens the sequence but leaves appendAt alone, so the next appended
    // tween does not wait for it.
    seq->duration = static_cast<float>(std::max<double>(seq->duration, at));
}

// Playing ----------------------------------------------------------------------------------------

/// Local timeline time for linear progress u of loop k: yoyo and the sequence's own ease.
double TweenManager::Impl::MapLocal(std::uint32_t index, std::int64_t k, double u) {
    const Slot& s = At(index);
    // Turned before easing, so a backward loop retraces the same curve. With duration 4 and a
    // linear ease, loop 1 at u = 0.25 becomes 0.75 and gives local time 3.
    if (s.loopType == LoopType::Yoyo && (k & 1) != 0) u = 1 - u;
    if (s.ease != Ease::Linear) u = Sample(s, static_cast<float>(u));
    return u * s.duration;
}

bool TweenManager::Impl::PlaySequence(std::uint32_t index, double pos, bool jump, bool top) {
    Slot& s = At(index);
    const std::uint32_t gen = s.generation;
    const bool done = ClampToEnd(s, pos);
    // The old position, end flag and loop count must be read before the slot is overwritten; loop
    // crossings and callbacks below are worked out from the difference.
    const double prev = s.position;
    const bool wasAtEnd = s.atEnd;
    const std::int64_t loopsBefore = LoopsDone(s);
    s.position = pos;
    s.atEnd = done;

    if (s.duration <= 0) {
        if (!MoveTimeline(index, 0, jump)) return false;
    } else {
        std::int64_t k0, k1;
        double u0, u1;
        LoopAt(s, prev, k0, u0);
        LoopAt(s, pos, k1, u1);
        if (jump || k1 <= k0) {
            if (!MoveTimeline(index, MapLocal(index, k1, u1), jump)) return false;
        } else {
            if (!MoveTimeline(index, MapLocal(index, k0, 1), false)) return false;
            // Going from loop 0 into loop 5 finishes loop 0, plays loop 4 whole, then loop 5 up to
            // u1; loops 1 to 3 are skipped, which bounds the work after a long frame.
            const std::int64_t from =
                std::max(k0 + 1, k1 - 1);  // at most one whole loop per update
            for (std::int64_t k = from; k <= k1; ++k) {
                // Other loop types go back to before the start, without running calls, so that
                // calls at time 0 are crossed again. A yoyo loop simply plays on from where the
                // last one ended.
                if (s.loopType != LoopType::Yoyo && !MoveTimeline(index, -1, true)) return false;
                if (!MoveTimeline(index, MapLocal(index, k, k == k1 ? u1 : 1), false)) return false;
            }
        }
    }
    if (!jump) {
        if (!Fire(index, gen, &SlotCold::onUpdate, kHasUpdate)) return false;
        const std::int64_t steps = std::min(LoopsDone(s) - loopsBefore, kMaxStepCallbacksPerUpdate);
        // The bit is tested on each round because a callback may change the slot. When playing
        // backwards, steps is not positive and nothing fires.
        for (std::int64_t i = 0; i < steps && (s.callbacks & kHasStep); ++i)
            if (!Fire(index, gen, &SlotCold::onStepComplete, kHasStep)) return false;
    }
    // Fires only on arriving at the end, not while resting there; a nested sequence that is jumped
    // stays silent.
    if (done && !wasAtEnd && (top || !jump) &&
        !Fire(index, gen, &SlotCold::onComplete, kHasComplete))
        return false;
    // Only a top-level sequence is killed on completion. A nested one must stay alive, as its
    // parent may rewind and replay it.
    if (done && top) {
        Kill(index, true);
        return false;
    }
    return true;
}

bool TweenManager::Impl::MoveTimeline(std::uint32_t index, double to, bool jump) {
    Slot& s = At(index);
    const std::uint32_t gen = s.generation;
    SeqData& q = *s.seq;
    SyncPlayed(q);
    const double from = q.local;
    if (from == to) return true;
    // A callback run below may move this same timeline; the inner move raises serial, and the
    // outer one sees the change and gives up instead of overwriting the newer state.
    const std::uint32_t serial = ++q.serial;
    const bool forward = to > from;
    // Before segmentEnd no tween starts or ends and no call falls due, so moving those in progress
    // is enough.
    if (!jump && forward && to < q.segmentEnd) {
        for (std::size_t j = 0; j < q.inProgress.size(); ++j) {
            if (!MoveChild(*this, q.children[q.inProgress[j]], to, false)) return false;
            if (s.generation != gen || q.serial != serial) return false;
        }
        q.local = to;
        return true;
    }
    // Dropped before anything moves, so neither an early return nor a move made from a callback
    // can rely on the old segment.
    q.segmentEnd = -1;
    q.fastCount = SeqData::kManyInProgress;
    const std::size_t n = q.children.size();
    for (std::size_t j = 0; j < n; ++j) {
        // Going back, the last child is undone first, so where several write the same value, the
        // earliest one's start value is what remains.
        SeqChild& c = q.children[forward ? j : n - 1 - j];
        const bool reached = Reached(to, c.start);
        if (reached ? std::clamp(to - c.start, 0.0, c.span) == c.played : c.played < 0)
            continue;  // nothing to do for it
        if (!MoveChild(*this, c, to, jump)) return false;
        if (s.generation != gen || q.serial != serial) return false;
    }
    q.local = to;
    if (!jump) {
        const std::size_t m = q.calls.size();
        for (std::size_t j = 0; j < m; ++j) {
            SeqCall& call = q.calls[forward ? j : m - 1 - j];
            // With a call at 2, moving from 1 to 2 runs it and going on from 2 does not repeat it;
            // moving back from 2 to 1.5 runs it again.
            const bool crossed = forward ? !Reached(from, call.time) && Reached(to, call.time)
                                         : Reached(from, call.time) && !Reached(to, call.time);
            if (!crossed || !call.fn) continue;
            // Held locally while it runs, so clearing the sequence's calls cannot destroy it
            // midway, and a nested move finds the entry empty and skips it.
            Callback fn = std::move(call.fn);
            Invoke(fn);
            const bool alive = s.generation == gen && Live(s);
            // Put back before the serial check, so the call survives even when it moved the
            // timeline itself.
            if (alive) q.calls[forward ? j : m - 1 - j].fn = std::move(fn);
            if (!alive || q.serial != serial) return false;
        }
    }
    FindSegment(*this, q);
    return true;
}

// Handing over from the short path -------------------------------------------------------------

[[gnu::noinline]] TweenManager::Impl::Short TweenManager::Impl::MoveOn(std::uint32_t index,
                                                                       SeqData& q, double rest,
                                                                       std::uint32_t fromChild) {
    // fromChild counts from 1, with 0 meaning that no child has moved yet and the whole timeline
    // goes to `rest`.
    if (fromChild == 0) {
        MoveTimeline(index, rest, false);
        return Short::Mixed;
    }
    Slot& s = At(index);
    // With fromChild = 3, entries 0 and 1 are noted as already at `rest` and the loop below takes
    // over at entry 2. The sync comes first because MoveChild compares against c.played.
    SyncPlayed(q, fromChild - 1, rest);  // those before it were played to `rest` already
    const std::uint32_t gen = s.generation;
    const std::uint32_t serial = ++q.serial;
    for (std::uint32_t j = fromChild - 1; j < q.fastCount; ++j) {
        if (!MoveChild(*this, *q.entries[j], rest, false)) return Short::Mixed;
        if (s.generation != gen || q.serial != serial) return Short::Mixed;
    }
    q.local = rest;
    return Short::Mixed;
}

}  // namespace engine::tween
