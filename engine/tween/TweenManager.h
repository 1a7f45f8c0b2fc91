#pragma once
// The tween library: values animated over time by the frame loop.
//
//   auto& tweens = engine::tween::Tweens(world);
//   tweens.MoveTo(*node, {0, 1, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([this] { Done(); });
//   Sequence s = tweens.NewSequence();
//   s.Append(tweens.ScaleTo(*panel, 80, 0.75f)).InsertCallback(0.1f, [this] { Shown(); });
//
// One library per world. `Tweens(world)` makes it on first use and registers it as a system of
// the world; the world owns it (it sits in the world's asset store and is found through
// `world.Services()`), and it is torn down with the world without running any callback. A
// TweenManager can also stand alone (tests, benchmarks), driven by `Update`.
//
// Time
// - A tween plays on the world's scaled frame time, or on unscaled time with SetUnscaledTime, in
//   seconds, summed in double precision. At time scale 0 scaled tweens hold where they are.
// - In every frame's tween phase (after the per-frame hooks, routines and delayed calls, before the
//   after-frame hooks) every playing tween advances by the frame's delta, in the order the tweens
//   were made. A tween made earlier in the same frame, or between frames, advances by that whole
//   delta; one made inside the phase (by a tween callback) starts in the next frame. So a tween of
//   D seconds made in frame F has ended by the time a routine's wait of D seconds begun in frame F
//   resumes.
// - A time within 1 microsecond counts as reached: 60 frames of 1/60 s end a 1 s tween.
// - The delay passes first; the rest of that frame's delta goes into the tween. Loops do not
//   repeat the delay.
// - A tween reads its start value when it starts playing: at its first update after the delay, or
//   at a GoTo. A tween inside a sequence reads it when the sequence first reaches it, so moves
//   appended one after another chain.
// - A tween of zero length takes its end value at its first update and completes there.
// - A loop's end, once reached, shows that loop's end value; the next loop begins after it.
//
// Callbacks
// - They run on the main thread: in the tween phase while tweens play, or inside the call that
//   caused them (Kill, Complete, GoTo, KillTarget, KillId, KillAll).
// - One update of a playing tween: its value is written, then OnUpdate, then OnStepComplete once
//   for every loop end it passed, then OnComplete when it reached its end, then OnKill as it is
//   removed. A sequence first writes its tweens (in timeline order, in reverse order while
//   playing backwards), then runs the callbacks it passed in time order, then its OnUpdate.
// - The jump rule (GoTo, Complete, Kill with complete): the value is set to the one at the
//   destination and nothing between the old place and the new one runs: no OnUpdate, no
//   OnStepComplete, no sequence callback, no callback of a tween inside a sequence. A jump that
//   reaches the end of a tween with a finite loop count completes it: OnComplete, then OnKill.
//   Endless loops have no end: Complete leaves them alone and Kill(true) kills them where they
//   are (OnKill only).
// - OnKill runs once for every tween that ends, however it ends (completion, Kill, KillTarget,
//   KillId, KillAll), after OnComplete when it completed; the only exception is a dead target
//   (below). A sequence runs the OnKill of the tweens inside it, in order, before its own.
// - In OnComplete the tween's handle is still active; in OnKill it already reads inactive.
// - A callback that throws is logged as an error ("Tween callback threw: <what>") and play goes on.
//
// Targets
// - A tween's target (its transform, or what SetTarget named) is checked at every update and
//   before every jump. Once it is destroyed the tween is killed silently: nothing more is
//   written and none of its callbacks run, not even OnKill, since their owner is usually gone
//   too. Give a tween whose callbacks reach into a component that component as its target.
// - A getter or setter is never called after its tween's target died.
// - Inside a sequence, a tween whose target died is skipped; the sequence plays on with its
//   timing and its callbacks unchanged.
// - KillTarget and IsTweeningTarget match a tween's own target exactly (a transform tween's target
//   is the Transform component, not its scene object); they and the id functions see only tweens
//   that are not inside a sequence.
//
// Sequences
// - Append places behind the tweens and intervals placed so far; a callback inserted at a time
//   does not push later appends back (it lengthens the timeline only if it lies beyond its end).
// - A sequence is built before it starts playing; adding to it later is refused with a warning.
//   Tweens put into it must be fresh (not played yet, not in another sequence) and have a finite
//   loop count; their delay and loops become part of their place on the timeline.
// - A sequence eases its whole timeline with Linear unless told otherwise; the tweens inside keep
//   their own eases. Restart loops rewind the tweens to their start values (without callbacks);
//   yoyo loops play the timeline backwards, running the callbacks they pass again.
//
// Jumps and shakes
// - A jump moves to the end position along the tween's eased progress and adds `jumps` equal
//   parabolic hops of height `height` on top; it lands exactly on the end position.
// - A shake visits vibrato x duration points (at least 2) at equal times; each points in a
//   direction at most `randomness` degrees away from the opposite of the last one, with the
//   strength given per axis, shrinking to nothing at the end with fade out. It starts and ends at
//   the value the shake started from. Position and scale shakes offset the local values; rotation
//   shakes turn about the object's own axes by the offset in degrees. Shakes start with the
//   Linear ease. The points come from the library's own generator, seeded from the world's seed
//   when the library is made, so shakes replay for a seed and leave the game's draws alone.
//
// Pooling: tweens, sequence storage and shake points are pooled and reused. After warm-up,
// making and playing a tween allocates nothing, provided its callbacks fit the inline buffer of
// Callback.h and its string id is no longer than earlier ones.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

namespace engine::tween {

/// A getter returning T and a setter taking it.
template <class Get, class Set, class T>
concept ValueFunctions = std::is_invocable_r_v < T,
        std::decay_t<Get>
& > &&std::is_invocable_v<std::decay_t<Set>&, T>;

class TweenManager final : public WorldSystem {
public:
    /// `log` takes warnings and callback errors (may be null); `seed` seeds the shake generator.
    explicit TweenManager(Log* log = nullptr, std::uint32_t seed = 0);
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    /// Advances every playing tween; the world calls it once per frame.
    void Update(float dt, float unscaledDt);
    void Tweens(float dt, float unscaledDt) override { Update(dt, unscaledDt); }

    // Transforms. The transform is the tween's target.

    /// World position.
    Tween MoveTo(Transform& transform, Vec3 to, float duration);
    Tween MoveLocalTo(Transform& transform, Vec3 to, float duration);
    /// World rotation to Euler angles (degrees); see RotateMode.
    Tween RotateTo(Transform& transform, Vec3 eulerDegrees, float duration,
                   RotateMode mode = RotateMode::Shortest);
    Tween RotateLocalTo(Transform& transform, Vec3 eulerDegrees, float duration,
                        RotateMode mode = RotateMode::Shortest);
    /// Local scale.
    Tween ScaleTo(Transform& transform, Vec3 to, float duration);
    Tween ScaleTo(Transform& transform, float to, float duration);
    /// Jumps to a world position.
    Tween JumpTo(Transform& transform, Vec3 to, float height, int jumps, float duration,
                 bool snapping = false);
    Tween ShakePosition(Transform& transform, float duration, Vec3 strength, int vibrato = 10,
                        float randomness = 90, bool fadeOut = true);
    Tween ShakePosition(Transform& transform, float duration, float strength = 1, int vibrato = 10,
                        float randomness = 90, bool fadeOut = true);
    Tween ShakeRotation(Transform& transform, float duration, Vec3 strength, int vibrato = 10,
                        float randomness = 90, bool fadeOut = true);
    Tween ShakeRotation(Transform& transform, float duration, float strength = 90, int vibrato = 10,
                        float randomness = 90, bool fadeOut = true);
    Tween ShakeScale(Transform& transform, float duration, Vec3 strength, int vibrato = 10,
                     float randomness = 90, bool fadeOut = true);
    Tween ShakeScale(Transform& transform, float duration, float strength = 1, int vibrato = 10,
                     float randomness = 90, bool fadeOut = true);

    // Plain values. `value` must outlive the tween, or give a target that dies with it.

    Tween FloatTo(float& value, float to, float duration, ObjectRef target = {});

    // Any value through a getter (read once, at the start) and a setter (every update). Other
    // modules build their shortcuts on these (an image's alpha, a camera's field of view):
    //   tweens.AlphaTo([img] { return img->GetColor(); }, [img](Color c) { img->SetColor(c); },
    //                  0.0f, 0.5f, img);

    template <class Get, class Set>
    requires ValueFunctions<Get, Set, float> Tween FloatTo(Get&& get, Set&& set, float to,
                                                           float duration, ObjectRef target = {}) {
        return MakeValue(ValueKind::Float, detail::PackedGetter::Of<float>(std::forward<Get>(get)),
                         detail::PackedSetter::Of<float>(std::forward<Set>(set)), detail::Pack(to),
                         duration, target);
    }
    template <class Get, class Set>
    requires ValueFunctions<Get, Set, Vec2> Tween Vector2To(Get&& get, Set&& set, Vec2 to,
                                                            float duration, ObjectRef target = {}) {
        return MakeValue(ValueKind::Vec2, detail::PackedGetter::Of<Vec2>(std::forward<Get>(get)),
                         detail::PackedSetter::Of<Vec2>(std::forward<Set>(set)), detail::Pack(to),
                         duration, target);
    }
    template <class Get, class Set>
    requires ValueFunctions<Get, Set, Vec3> Tween Vector3To(Get&& get, Set&& set, Vec3 to,
                                                            float duration, ObjectRef target = {}) {
        return MakeValue(ValueKind::Vec3, detail::PackedGetter::Of<Vec3>(std::forward<Get>(get)),
                         detail::PackedSetter::Of<Vec3>(std::forward<Set>(set)), detail::Pack(to),
                         duration, target);
    }
    template <class Get, class Set>
    requires ValueFunctions<Get, Set, Color> Tween ColorTo(Get&& get, Set&& set, Color to,
                                                           float duration, ObjectRef target = {}) {
        return MakeValue(ValueKind::Color, detail::PackedGetter::Of<Color>(std::forward<Get>(get)),
                         detail::PackedSetter::Of<Color>(std::forward<Set>(set)), detail::Pack(to),
                         duration, target);
    }
    /// The alpha of a colour alone: the getter is read at every update, so red, green and blue
    /// stay whatever others set them to.
    template <class Get, class Set>
    requires ValueFunctions<Get, Set, Color> Tween AlphaTo(Get&& get, Set&& set, float to,
                                                           float duration, ObjectRef target = {}) {
        return MakeValue(ValueKind::Alpha, detail::PackedGetter::Of<Color>(std::forward<Get>(get)),
                         detail::PackedSetter::Of<Color>(std::forward<Set>(set)),
                         detail::Pack(Color{0, 0, 0, to}), duration, target);
    }

    Sequence NewSequence();

    // Control of many. Each returns how many tweens it killed.

    int KillAll(bool complete = false);
    int KillTarget(ObjectRef target, bool complete = false);
    int KillId(std::int64_t id, bool complete = false);
    int KillId(std::string_view id, bool complete = false);
    /// True while a tween with the id or the target is active (paused ones included).
    bool IsTweeningId(std::int64_t id) const;
    bool IsTweeningId(std::string_view id) const;
    bool IsTweeningTarget(ObjectRef target) const;
    /// Active tweens that are not paused (a sequence counts as one).
    int PlayingCount() const;
    /// Active tweens, paused ones included.
    int ActiveCount() const;

    // Settings.

    /// The ease of tweens made from now on (sequences and shakes excepted).
    void SetDefaultEase(Ease ease) { m_DefaultEase = ease; }
    Ease DefaultEase() const { return m_DefaultEase; }

    struct Impl;

private:
    friend class Tween;
    friend class Sequence;

    enum class ValueKind : std::uint8_t { Float, Vec2, Vec3, Color, Alpha };

    Tween MakeValue(ValueKind kind, detail::PackedGetter get, detail::PackedSetter set,
                    const detail::Packed& to, float duration, ObjectRef target);

    std::unique_ptr<Impl> m_Impl;
    Ease m_DefaultEase = kDefaultEase;
};

/// The world's tween library, made and registered on first use; it lives as long as the world.
TweenManager& Tweens(World& world);

}  // namespace engine::tween
