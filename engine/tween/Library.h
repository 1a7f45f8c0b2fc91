#pragma once
// Inside the tween library: the state of one TweenManager and the steps that play it, grouped
// by the file that holds them. Not for use outside engine/tween.
//
// - SlotPool.cpp: where tweens live (SlotPool.h).
// - Values.cpp:   what each kind of tween reads at its start and writes as it plays, through
//                 the sampling kernel (Sample.h).
// - Update.cpp:   the frame's update and its short paths.
// - Play.cpp:     the general step of the tweens that are not sequences, callbacks, GoTo and
//                 kills.
// - Timeline.cpp: sequences (Timeline.h).
// - TweenManager.cpp and Tween.cpp: the public API, which reaches these steps only through the
//                 entry points that hold a SlotPool::Guard.

#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/tween/SlotPool.h"
#include "engine/tween/Timeline.h"
#include "engine/tween/TweenManager.h"

namespace engine::tween {

struct TweenManager::Impl {
    using Slot = detail::Slot;
    using SlotCold = detail::SlotCold;
    using SeqData = detail::SeqData;
    using SeqChild = detail::SeqChild;
    using Entry = detail::SlotPool::Entry;
    using Guard = detail::SlotPool::Guard;

    Impl(Log* l, std::uint32_t seed) : log(l), random(seed), pool(this) {}
    // From here on handles read inactive and no call plays anything, while the pool lets go of
    // the callbacks (whose destructors may call back in).
    ~Impl() {
        shuttingDown = true;
        pool.Unregister();
    }

    Log* log;
    Random random;  // the shake generator
    detail::SlotPool pool;
    bool updating = false;
    bool shuttingDown = false;

    Slot& At(std::uint32_t index) { return pool.At(index); }
    const Slot& At(std::uint32_t index) const { return pool.At(index); }
    SlotCold& Cold(std::uint32_t index) { return pool.Cold(index); }
    const SlotCold& Cold(std::uint32_t index) const { return pool.Cold(index); }

    void Warn(const std::string& text) {
        if (log) log->Warning("Tween: " + text);
    }

    // Values.cpp -----------------------------------------------------------------------------

    /// False when the target or the written transform died; `object` is the transform.
    static bool Resolve(const Slot& s, Object*& object);
    /// Reads the start values (and the shake's points) as the tween starts playing.
    void StartValues(std::uint32_t index, Object* object);
    /// Writes the value at the slot's position (the general path).
    void Apply(std::uint32_t index, Object* object);

    // Update.cpp and Play.cpp ----------------------------------------------------------------

    /// How a short path went: not taken (nothing changed), taken without running any other
    /// code, or taken with general steps that may have run callbacks.
    enum class Short { No, Clean, Mixed };
    /// A frame that passes more loop ends than this fires no more step callbacks for the rest.
    static constexpr std::int64_t kMaxStepCallbacksPerUpdate = 1000;

    void Update(float dt, float unscaledDt);
    void GoTo(std::uint32_t index, double seconds, bool andPlay);
    void KillOne(std::uint32_t index, bool complete);
    /// Ends a top-level tween; with `callbacks` its kill callbacks (and those inside) run.
    void Kill(std::uint32_t index, bool callbacks);
    /// Plays (or with `jump`, sets) a tween that is not a sequence to `pos`. False when it ended
    /// or died.
    bool PlayPlain(std::uint32_t index, double pos, bool jump, bool top, Object* object);
    void Invoke(Callback& fn);
    /// Runs one of the slot's callbacks; false when the tween died meanwhile.
    bool Fire(std::uint32_t index, std::uint32_t generation, Callback SlotCold::*member,
              detail::CallbackBit bit);

    template <class Match>
    int KillWhere(bool complete, Match&& match) {
        Guard guard(pool);
        int killed = 0;
        const std::size_t n = pool.active.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Entry e = pool.active[i];
            Slot& s = *e.slot;
            if (s.generation != e.generation || s.state != detail::SlotState::Alive ||
                !match(s, e.index))
                continue;
            KillOne(e.index, complete);
            ++killed;
        }
        return killed;
    }

    template <class Match>
    int CountWhere(Match&& match) const {
        int found = 0;
        for (const Entry& e : pool.active) {
            const Slot& s = *e.slot;
            if (s.generation == e.generation && s.state == detail::SlotState::Alive &&
                match(s, e.index))
                ++found;
        }
        return found;
    }

    // Timeline.cpp ---------------------------------------------------------------------------

    enum class Place { Append, Join, Insert };

    std::uint32_t NewSequence();
    void Add(const detail::TweenHandle& seqHandle, const detail::TweenHandle& childHandle,
             Place place, double at);
    void AddInterval(const detail::TweenHandle& seqHandle, float seconds);
    void AddCallback(const detail::TweenHandle& seqHandle, double at, Callback fn, bool append);
    /// Plays (or with `jump`, sets) a sequence to `pos`. False when it ended or died.
    bool PlaySequence(std::uint32_t index, double pos, bool jump, bool top);
    /// Moves a sequence's timeline to local time `to`: its tweens, then the callbacks passed.
    /// False when the sequence died or a callback moved it elsewhere.
    bool MoveTimeline(std::uint32_t index, double to, bool jump);
    /// The short path of a sequence handing over: with `fromChild` 0 the whole timeline moves,
    /// else the in-progress tweens from fromChild - 1 on take the general path.
    Short MoveOn(std::uint32_t index, SeqData& q, double rest, std::uint32_t fromChild);

private:
    // Update.cpp
    bool Step(const Entry& e, double step, Short done);

    // Play.cpp
    /// The general step of a top-level tween: its target, its delay, its start, then its play.
    void UpdateOne(std::uint32_t index, double step);
    bool Played(std::uint32_t index, bool jump, bool top, bool reachedEnd,
                std::int64_t loopsBefore);
    void RunKillCallbacks(std::uint32_t index);

    // Values.cpp
    void ReadStart(std::uint32_t index, Object* object);
    void MakeShakePoints(Slot& s, const SlotCold& cv);
    Vec3 RandomDirection();
    Vec3 Rebound(Vec3 dir, float maxDegrees);

    // Timeline.cpp
    Slot* BuildableSequence(const detail::TweenHandle& h);
    double MapLocal(std::uint32_t index, std::int64_t k, double u);
};

}  // namespace engine::tween
