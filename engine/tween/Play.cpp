// The general step of a tween that is not a sequence, the callbacks, GoTo and kills.
//
// Rule: one update of a playing tween writes its value, then runs OnUpdate, OnStepComplete once
// for every loop end it passed, OnComplete when it reached its end and OnKill as it is removed
// (the order TweenManager.h promises); a jump writes the value at the destination and runs only
// OnComplete and OnKill. A callback may kill or move its own tween: every step checks the
// generation after a callback and stops when it changed.

#include <algorithm>
#include <exception>
#include <string>

#include "engine/tween/Library.h"
#include "engine/tween/Sample.h"
#include "engine/tween/Timeline.h"

namespace engine::tween {

using namespace detail;

namespace {

/// A value tween playing on inside its current loop: most general steps. False, with nothing
/// changed, at or past a loop's end, which Apply handles.
inline bool PlayWithinLoop(Slot& s, SlotCold& cv, double pos, Object* object) {
    const double d = s.duration;
    if (!(pos > 0) || !(d > 0)) return false;
    double rest;
    if (s.loops == 1) {
        if (pos >= d - kEps) return false;
        rest = pos;
    } else {
        if (s.loops > 0 && pos >= Total(s) - kEps) return false;
        rest = pos - s.loopStart;
        if (!(rest >= (s.loopIndex > 0 ? kEps : 0.0) && rest < d)) return false;
    }
    float u = static_cast<float>(rest * s.invDuration);
    if (s.loopType == LoopType::Yoyo && (s.loopIndex & 1) != 0) u = 1 - u;
    float amount = Sample(s, u);
    if (s.loopType == LoopType::Incremental) amount += static_cast<float>(s.loopIndex);
    s.position = pos;
    s.atEnd = false;
    WriteValue(s, cv, object, amount);
    return true;
}

}  // namespace

void TweenManager::Impl::Invoke(Callback& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        if (log) log->Error(std::string("Tween callback threw: ") + e.what());
    } catch (...) {
        if (log) log->Error("Tween callback threw: unknown error");
    }
}

/// The callback is moved out while it runs, so it may replace or clear itself, or kill its
/// tween, safely: its bit stays set meanwhile, and a callback set or cleared through the handle
/// wins.
bool TweenManager::Impl::Fire(std::uint32_t index, std::uint32_t generation,
                              Callback SlotCold::*member, CallbackBit bit) {
    Slot& s = At(index);
    if (!(s.callbacks & bit)) return true;
    Callback fn = std::move(Cold(index).*member);
    Invoke(fn);
    const bool alive = s.generation == generation && Live(s);
    if (alive) {
        Callback& slot = Cold(index).*member;
        if ((s.callbacks & bit) && !slot) slot = std::move(fn);  // left as it was
        if (!slot) s.callbacks &= static_cast<std::uint8_t>(~bit);
        Refresh(s);
    }
    return alive;
}

void TweenManager::Impl::RunKillCallbacks(std::uint32_t index) {
    Slot& s = At(index);
    if (s.kind == Kind::Sequence) {
        const SeqData& q = *s.seq;
        for (std::size_t i = 0; i < q.children.size(); ++i)
            RunKillCallbacks(q.children[i].slot);
    }
    if (s.callbacks & kHasKill) {
        s.callbacks &= static_cast<std::uint8_t>(~kHasKill);
        Callback fn = std::move(Cold(index).onKill);
        Invoke(fn);
    }
}

void TweenManager::Impl::Kill(std::uint32_t index, bool callbacks) {
    if (At(index).state != SlotState::Alive) return;
    pool.MarkDead(index);
    pool.QueueRelease(index);
    if (callbacks) RunKillCallbacks(index);
}

bool TweenManager::Impl::PlayPlain(std::uint32_t index, double pos, bool jump, bool top,
                                   Object* object) {
    Slot& s = At(index);
    if (!jump && s.kind == Kind::Value && !(s.callbacks & (kHasUpdate | kHasStep)) &&
        PlayWithinLoop(s, Cold(index), pos, object))
        return true;
    const bool done = ClampToEnd(s, pos);
    const bool wasAtEnd = s.atEnd;
    const std::int64_t loopsBefore = (s.callbacks & kHasStep) ? LoopsDone(s) : 0;
    s.position = pos;
    s.atEnd = done;
    Apply(index, object);
    if (!done && (jump || !(s.callbacks & (kHasUpdate | kHasStep)))) return true;
    return Played(index, jump, top, done && !wasAtEnd, loopsBefore);
}

/// The callbacks after a tween moved (update, step, complete) and its end at the end.
bool TweenManager::Impl::Played(std::uint32_t index, bool jump, bool top, bool reachedEnd,
                                std::int64_t loopsBefore) {
    Slot& s = At(index);
    const std::uint32_t gen = s.generation;
    if (!jump) {
        if (!Fire(index, gen, &SlotCold::onUpdate, kHasUpdate)) return false;
        if (s.callbacks & kHasStep) {
            const std::int64_t passed =
                std::min(LoopsDone(s) - loopsBefore, kMaxStepCallbacksPerUpdate);
            for (std::int64_t i = 0; i < passed; ++i)
                if (!Fire(index, gen, &SlotCold::onStepComplete, kHasStep)) return false;
        }
    }
    if (reachedEnd && (top || !jump) && !Fire(index, gen, &SlotCold::onComplete, kHasComplete))
        return false;
    if (s.atEnd && top) {
        Kill(index, true);
        return false;
    }
    return true;
}

void TweenManager::Impl::UpdateOne(std::uint32_t index, double step) {
    Slot& s = At(index);
    Object* object = nullptr;
    if (!Resolve(s, object)) {
        Kill(index, false);
        return;
    }
    if (s.delayLeft > 0) {
        s.delayLeft -= step;
        if (s.delayLeft > kEps) return;
        step = std::max(0.0, -s.delayLeft);
        s.delayLeft = 0;
    }
    if (!s.started)
        StartValues(index, object);
    else if (step <= 0)
        return;
    const double pos = s.position + step;
    if (s.kind == Kind::Sequence)
        PlaySequence(index, pos, false, true);
    else
        PlayPlain(index, pos, false, true, object);
}

void TweenManager::Impl::GoTo(std::uint32_t index, double seconds, bool andPlay) {
    Guard guard(pool);
    Slot& s = At(index);
    const std::uint32_t gen = s.generation;
    Object* object = nullptr;
    if (!Resolve(s, object)) {
        Kill(index, false);
        return;
    }
    s.delayLeft = 0;
    if (!s.started) StartValues(index, object);
    const double pos = std::max(0.0, seconds);
    const bool alive = s.kind == Kind::Sequence ? PlaySequence(index, pos, true, true)
                                                : PlayPlain(index, pos, true, true, object);
    if (alive && s.generation == gen) s.paused = !andPlay;
}

void TweenManager::Impl::KillOne(std::uint32_t index, bool complete) {
    Guard guard(pool);
    Slot& s = At(index);
    const std::uint32_t gen = s.generation;
    if (complete && s.loops >= 0) GoTo(index, Total(s), false);
    if (s.generation == gen && Live(s)) Kill(index, true);
}

}  // namespace engine::tween
