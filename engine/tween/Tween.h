#pragma once
// Handles to tweens and sequences. The rules of the library are in TweenManager.h.
//
// A handle is a generation-checked name of a pooled tween: once the tween is killed (by hand,
// at its completion, or because its target died) every handle to it reads inactive and every
// call on it does nothing, even after its slot was reused by a new tween and even after its
// manager is gone. Handles are cheap to copy and compare.

#include <cstdint>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/tween/Callback.h"
#include "engine/tween/Ease.h"

namespace engine::tween {

using ObjectRef = Ref<Object>;

enum class LoopType : std::uint8_t {
    /// Every loop starts again from the start value.
    Restart,
    /// Odd loops play backwards: start -> end -> start -> ...
    Yoyo,
    /// Every loop goes on from where the last one ended: loop k ends at start + (k + 1) x change.
    /// Sequences and shakes treat it as Restart.
    Incremental,
};

enum class RotateMode : std::uint8_t {
    /// To the end rotation along the shortest arc (end angles over 360 add nothing).
    Shortest,
    /// Each Euler angle moves from the current one to the given one as a plain number, so
    /// (0, 0, 360) from zero is one full turn about z.
    Euler,
    /// The given angles are added about the object's own axes, scaled by the progress: a turn
    /// "by" an amount (360 spins once). Relative or not, the amount is always added.
    LocalAxisAdd,
    /// As LocalAxisAdd, about the axes of the parent space (world axes for world rotation).
    WorldAxisAdd,
};

class TweenManager;
class Sequence;

namespace detail {
struct TweenHandle {
    std::uint32_t manager = 0, managerGeneration = 0;
    std::uint32_t index = 0, generation = 0;
    friend bool operator==(const TweenHandle&, const TweenHandle&) = default;
};
}  // namespace detail

class Tween {
public:
    Tween() = default;

    /// True until the tween is killed (which completion does too).
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }
    /// Active, not paused and not inside a sequence.
    bool IsPlaying() const;
    /// Length of one loop, or of all loops (infinite when they are endless).
    float Duration(bool includeLoops = false) const;
    /// Loops played to their end so far.
    int CompletedLoops() const;

    // Settings. All of them apply before the tween starts playing (its first update after its
    // delay, or a GoTo); ease, loops, ids, target, time mode and callbacks may change later too.
    // A tween placed in a sequence belongs to it and ignores every call on its handle.

    Tween& SetEase(Ease ease);
    Tween& SetEase(Ease ease, EaseShape shape);
    /// count -1 loops for ever; 0 counts as 1.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    /// Seconds before the first loop; loops do not repeat it.
    Tween& SetDelay(float seconds);
    /// The end value is an offset from the value at the start (rotations: added about own axes).
    Tween& SetRelative(bool relative = true);
    /// Values are rounded to whole numbers.
    Tween& SetSnapping(bool snapping = true);
    /// Plays on unscaled time: the world's time scale (0 included) does not touch it.
    Tween& SetUnscaledTime(bool unscaled = true);
    Tween& SetId(std::int64_t id);
    Tween& SetId(std::string_view id);
    /// The object the tween belongs to: kill and query by target, and killed silently once the
    /// object is destroyed. Tweens of a transform have it as their target already.
    Tween& SetTarget(ObjectRef target);
    /// Starts from this value instead of the current one (value tweens only).
    Tween& From(float value);
    Tween& From(Vec3 value);

    Tween& OnComplete(Callback fn);
    Tween& OnKill(Callback fn);
    Tween& OnUpdate(Callback fn);
    Tween& OnStepComplete(Callback fn);

    // Control.

    void Pause();
    void Play();
    /// Moves to `seconds` on the tween's timeline (loops included, delay skipped); see the jump
    /// rule in TweenManager.h. Without `andPlay` the tween is left paused there.
    void GoTo(float seconds, bool andPlay = false);
    /// Jumps to the end (no effect on endless loops) and so ends the tween.
    void Complete();
    /// Ends the tween, after completing it when asked (endless loops are not completed).
    void Kill(bool complete = false);

    friend bool operator==(const Tween&, const Tween&) = default;

protected:
    friend class TweenManager;
    friend class Sequence;
    explicit Tween(detail::TweenHandle h) : m_Handle(h) {}
    detail::TweenHandle m_Handle;
};

/// A timeline of tweens and callbacks, played as one tween. It owns the tweens put into it.
class Sequence : public Tween {
public:
    Sequence() = default;

    /// Places `tween` behind the tweens and intervals placed so far.
    Sequence& Append(Tween tween);
    /// Places `tween` at the start of the tween appended, joined or inserted last.
    Sequence& Join(Tween tween);
    /// Places `tween` at `seconds` from the start of the timeline.
    Sequence& Insert(float seconds, Tween tween);
    /// Adds an empty stretch at the end.
    Sequence& AppendInterval(float seconds);
    /// A callback where the next Append would go.
    Sequence& AppendCallback(Callback fn);
    /// A callback at `seconds` from the start.
    Sequence& InsertCallback(float seconds, Callback fn);

private:
    friend class TweenManager;
    explicit Sequence(detail::TweenHandle h) : Tween(h) {}
};

}  // namespace engine::tween
