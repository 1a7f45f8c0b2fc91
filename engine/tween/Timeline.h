#pragma once
// Inside the tween library: a sequence's timeline. Not for use outside engine/tween.
//
// Rules:
// - A sequence is a slot of kind Sequence whose timeline (SeqData) lists its tweens, each at a
//   start with the span of all its loops, and its callbacks, ordered by time. The layout is
//   frozen when the sequence first plays.
// - Moving the timeline from one local time to another plays every tween whose part of the
//   timeline changes (in timeline order, in reverse order backwards), then runs the callbacks
//   crossed, in time order; a jump (GoTo, a restart rewind) runs none of them. A callback that
//   moves or kills the sequence stops the move it was called from (`serial`).
// - Between two moments where something begins or ends (a segment), only the tweens in progress
//   change, so the short path plays just those. It does not note how far it played them; every
//   general step first fills that in (SyncPlayed).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/tween/Callback.h"
#include "engine/tween/SlotPool.h"

namespace engine::tween::detail {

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
    // samples from the copies here alone, made from its slot when the segment began (its
    // entry's played time and its position are filled in before anything else looks at them,
    // see SyncPlayed); its slot is read only for the shape of a curve that has one. Else it takes
    // its own short path or the general one.
    struct FastChild {
        Ease ease;
        bool direct;
        float from, to;
        double start, invDuration;
        float* value;
        Slot* slot;
    };
    FastChild fast[kFastChildren]{};
    // After the 24 bytes above, the first one's copies end the first cache line and its slot
    // starts the second.
    static_assert(offsetof(FastChild, slot) == 40 && sizeof(FastChild) == 48);
    SeqChild* entries[kFastChildren]{};
    std::vector<std::uint32_t> inProgress;  // the same as indices into children, however many
    std::vector<SeqChild> children;
    std::vector<SeqCall> calls;  // ordered by time, ties in order of insertion
    double appendAt = 0;         // end of the tweens and intervals placed; callbacks do not move it
    double lastPlaced = 0;
};

}  // namespace engine::tween::detail
