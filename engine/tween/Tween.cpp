// The handles' public API: Tween and Sequence (their rules are in Tween.h).
//
// Rule: a call on a handle first finds its library and its live slot (Resolved below); a handle
// whose tween was killed, whose slot was reused, or whose library is gone finds nothing and the
// call does nothing. A handle of a tween inside a sequence reads it but changes nothing.

#include "engine/tween/Tween.h"

#include <algorithm>

#include "engine/tween/Library.h"

namespace engine::tween {

using namespace detail;
using Impl = TweenManager::Impl;

namespace {

/// The live tween behind a handle, whether or not it sits in a sequence.
Slot* Resolved(const TweenHandle& h, Impl** impl = nullptr) {
    Impl* m = SlotPool::LibraryOf(h);
    if (!m) return nullptr;
    // Filled as soon as the library is found, even when the slot is not, so callers test the
    // returned slot.
    if (impl) *impl = m;
    return m->pool.Find(h);
}

/// The live tween if its handle may change it: not inside a sequence.
Slot* Own(const TweenHandle& h, Impl** impl = nullptr) {
    Slot* s = Resolved(h, impl);
    return s && s->parent == kNone ? s : nullptr;
}

// Keeps two places in step: the callback in the cold data, picked by `member`, and its bit in the
// slot. An empty `fn` clears the bit, so passing one takes a callback off again: with bits 0101,
// removing 0001 leaves 0100.
void SetCallback(const TweenHandle& h, Callback SlotCold::*member, CallbackBit bit, Callback fn) {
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

// Stores a start value ahead of play and marks it with `hasFrom`. After the start it does nothing,
// without a warning; a value of the wrong type is refused with one. `scalar` lets a plain float
// through for an alpha tween as well.
void SetFrom(const TweenHandle& h, const Packed& v, bool scalar, ValueType type) {
    Impl* m = nullptr;
    Slot* s = Own(h, &m);
    if (!s || s->started) return;
    const bool fits = s->kind == Kind::Value &&
                      (s->valueType == type || (scalar && s->valueType == ValueType::Alpha));
    if (!fits) {
        m->Warn("From value does not match the tween's value");
        return;
    }
    // A plain float arrives in x, but an alpha tween keeps its value in the fourth component, as
    // AlphaTo packs its end: From(0.25f) becomes {0, 0, 0, 0.25}.
    m->Cold(h.index).start = s->valueType == ValueType::Alpha ? Packed{0, 0, 0, v.x} : v;
    s->hasFrom = true;
}

}  // namespace

bool Tween::IsActive() const {
    return Resolved(m_Handle) != nullptr;
}

bool Tween::IsPlaying() const {
    // Goes through Own, so a tween in a sequence reads as not playing even while the sequence
    // runs.
    const Slot* s = Own(m_Handle);
    return s && !s->paused;
}

float Tween::Duration(bool includeLoops) const {
    const Slot* s = Resolved(m_Handle);
    if (!s) return 0;
    return includeLoops ? static_cast<float>(Total(*s)) : s->duration;
}

int Tween::CompletedLoops() const {
    const Slot* s = Resolved(m_Handle);
    return s ? static_cast<int>(LoopsDone(*s)) : 0;
}

Tween& Tween::SetEase(Ease ease) {
    // Passes a default shape, so this overload also drops a shape given earlier.
    return SetEase(ease, EaseShape{});
}

Tween& Tween::SetEase(Ease ease, EaseShape shape) {
    if (Slot* s = Own(m_Handle)) {
        s->ease = ease;
        s->shape = shape;
        Refresh(*s);
    }
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    if (Slot* s = Own(m_Handle)) {
        // 0 becomes 1 and anything below -1 becomes -1, so -1 is the one negative count stored: -5
        // turns into -1, 3 stays 3.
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
    // A negative or NaN delay ends up as 0, since neither compares greater than 0.
    if (Slot* s = Own(m_Handle); s && !s->started) s->delayLeft = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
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
    Impl* m = nullptr;
    if (Slot* s = Own(m_Handle, &m)) {
        // The flag set below tells a tween with id 0 from one without an id; KillId tests it
        // before the number.
        m->Cold(m_Handle.index).intId = id;
        s->hasIntId = true;
    }
    return *this;
}

Tween& Tween::SetId(std::string_view id) {
    Impl* m = nullptr;
    if (Slot* s = Own(m_Handle, &m)) {
        // Copies the text, so the caller's buffer may go after the call. A number id set earlier
        // stays beside it.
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

Tween& Tween::From(float value) {
    SetFrom(m_Handle, Pack(value), true, ValueType::Scalar);
    return *this;
}
Tween& Tween::From(Vec3 value) {
    SetFrom(m_Handle, Pack(value), false, ValueType::Vec3);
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
    // A jump that reaches the end removes the tween, so the slot must not be used after this call.
    if (Own(m_Handle, &m)) m->GoTo(m_Handle.index, seconds, andPlay);
}

void Tween::Complete() {
    Impl* m = nullptr;
    const Slot* s = Own(m_Handle, &m);
    // Completing is a jump to the end of the last loop: 4 loops of 0.5 s go to 2 s. A negative
    // count has no such end and is left alone.
    if (s && s->loops >= 0) m->GoTo(m_Handle.index, Total(*s), false);
}

void Tween::Kill(bool complete) {
    Impl* m = nullptr;
    if (Own(m_Handle, &m)) m->KillOne(m_Handle.index, complete);
}

// Sequences --------------------------------------------------------------------------------------

Sequence& Sequence::Append(Tween tween) {
    // Only the library is looked up here; both handles go to Add whole. The 0 is no position: the
    // place comes from the mode.
    if (Impl* m = SlotPool::LibraryOf(m_Handle))
        m->Add(m_Handle, tween.m_Handle, Impl::Place::Append, 0);
    return *this;
}

Sequence& Sequence::Join(Tween tween) {
    if (Impl* m = SlotPool::LibraryOf(m_Handle))
        m->Add(m_Handle, tween.m_Handle, Impl::Place::Join, 0);
    return *this;
}

Sequence& Sequence::Insert(float seconds, Tween tween) {
    if (Impl* m = SlotPool::LibraryOf(m_Handle))
        m->Add(m_Handle, tween.m_Handle, Impl::Place::Insert, seconds);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (Impl* m = SlotPool::LibraryOf(m_Handle)) m->AddInterval(m_Handle, seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(Callback fn) {
    // The final `true` asks for the place of the next Append, so the time passed is 0;
    // InsertCallback passes `false` and a real time.
    if (Impl* m = SlotPool::LibraryOf(m_Handle)) m->AddCallback(m_Handle, 0, std::move(fn), true);
    return *this;
}

Sequence& Sequence::InsertCallback(float seconds, Callback fn) {
    if (Impl* m = SlotPool::LibraryOf(m_Handle))
        m->AddCallback(m_Handle, seconds, std::move(fn), false);
    return *this;
}

}  // namespace engine::tween
