// Routines and delayed calls: code of a component that runs later in the frame loop.
//
// - A routine runs at once up to its first wait, then resumes in the routine pass of the first
//   frame its wait is over: seconds of scaled or real time, a condition, or the next frame. It
//   ends when its owner is destroyed or deactivated, or when stopped; an error leaving it is
//   logged and ends it alone.
// - A delayed call runs in the pass of the first frame its time has come, calls due in one frame
//   by due time, then in the order they were made; a call may cancel one due after it in the
//   same pass. Calls of a destroyed component are dropped.
// - A wait of s seconds is due once the elapsed time reads as at least the float s (WaitTicks).
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/World.h"

namespace engine {

namespace {

// Waits come as float seconds and are due once the elapsed time reads as at least that float. The
// float lies up to half a step away from the decimal the caller wrote (0.3f is 0.30000001...), so
// the wait ends at the midpoint below it; taken literally, 0.3 s at 60 fps would end a frame late.
Ticks WaitTicks(float seconds) {
    if (!(seconds > 0)) return 0;
    double below = std::nextafter(seconds, 0.0f);
    return TicksFromSeconds((static_cast<double>(seconds) + below) / 2);
}

void LogRoutineError(Log& log, const Ref<Component>& owner, std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        log.Error("Routine on '" + (owner ? owner->Name() : std::string("?")) +
                  "' threw: " + e.what());
    } catch (...) {
        log.Error("Routine threw an unknown error");
    }
}

}  // namespace

// Routines -----------------------------------------------------------------------------------

RoutineId World::StartRoutine(Component& owner, Routine routine) {
    if (!routine) return 0;
    if (!owner.m_Object->ActiveInHierarchy() || owner.IsDestroyed()) {
        m_Log.Warning("Routine not started: '" + owner.Name() + "' is inactive");
        return 0;
    }
    auto state = std::make_unique<RoutineState>();
    state->id = m_NextRoutineId++;
    state->owner = Ref<Component>(&owner);
    state->handle = routine.Release();
    RoutineId id = state->id;
    m_Routines.push_back(std::move(state));
    ResumeRoutine(m_Routines.size() - 1);
    return id;
}

void World::ResumeRoutine(size_t index) {
    RoutineState* s = m_Routines[index].get();
    s->running = true;
    s->handle.resume();
    s->running = false;
    auto& promise = s->handle.promise();
    if (promise.error) {
        LogRoutineError(m_Log, s->owner, promise.error);
        s->finished = true;
        return;
    }
    if (s->handle.done()) {
        s->finished = true;
        return;
    }
    s->wait = std::move(promise.wait);
    promise.wait = {};
    switch (s->wait.kind) {
        case RoutineWait::Kind::Seconds:
            s->due = m_Clock.TimeTicks() + WaitTicks(s->wait.seconds);
            break;
        case RoutineWait::Kind::Realtime:
            s->due = m_Clock.UnscaledTimeTicks() + WaitTicks(s->wait.seconds);
            break;
        default:
            s->due = 0;
            break;
    }
    s->frameSet = m_Clock.FrameCount();
}

void World::RunRoutines() {
    size_t n = m_Routines.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState* s = m_Routines[i].get();
        if (s->finished) continue;
        if (!s->owner) {
            s->finished = true;
            continue;
        }
        bool due = false;
        switch (s->wait.kind) {
            case RoutineWait::Kind::Seconds:
                due = m_Clock.TimeTicks() >= s->due;
                break;
            case RoutineWait::Kind::Realtime:
                due = m_Clock.UnscaledTimeTicks() >= s->due;
                break;
            case RoutineWait::Kind::Until:
                try {
                    due = !s->wait.until || s->wait.until();
                } catch (...) {
                    // The condition is the routine's code: its failure ends the routine alone.
                    LogRoutineError(m_Log, s->owner, std::current_exception());
                    s->finished = true;
                }
                break;
            case RoutineWait::Kind::NextFrame:
            case RoutineWait::Kind::None:
                due = m_Clock.FrameCount() > s->frameSet;
                break;
        }
        if (due) ResumeRoutine(i);
    }
    std::erase_if(m_Routines, [](const std::unique_ptr<RoutineState>& s) {
        if (!s->finished || s->running) return false;
        s->handle.destroy();
        return true;
    });
}

void World::StopRoutine(RoutineId id) {
    for (auto& s : m_Routines)
        if (s->id == id) s->finished = true;
    // Suspended frames are freed at the end of the routine pass.
}

void World::StopRoutinesOf(const Component& owner) {
    Handle h = owner.GetHandle();
    for (auto& s : m_Routines)
        if (s->owner.GetHandle() == h) s->finished = true;
}

size_t World::RunningRoutineCount() const {
    size_t n = 0;
    for (auto& s : m_Routines)
        if (!s->finished) ++n;
    return n;
}

// Delayed calls ------------------------------------------------------------------------------

void World::ScheduleDelayed(Component& owner, DelayedKey key, std::function<void()> call,
                            float seconds) {
    static uint64_t sequence = 0;
    auto d = std::make_unique<DelayedCall>();
    d->owner = Ref<Component>(&owner);
    d->key = key;
    d->call = std::move(call);
    d->due = m_Clock.TimeTicks() + WaitTicks(seconds);
    d->sequence = sequence++;
    m_Delayed.push_back(std::move(d));
}

void World::CancelDelayed(const Component& owner, DelayedKey key) {
    for (auto& d : m_Delayed)
        if (d->owner.GetHandle() == owner.GetHandle() && d->key == key) d->cancelled = true;
}

void World::CancelDelayedOf(const Component& owner) {
    for (auto& d : m_Delayed)
        if (d->owner.GetHandle() == owner.GetHandle()) d->cancelled = true;
}

bool World::IsInvoking(const Component& owner, DelayedKey key) const {
    for (auto& d : m_Delayed)
        if (!d->cancelled && d->owner.GetHandle() == owner.GetHandle() && d->key == key)
            return true;
    return false;
}

size_t World::PendingDelayedCount() const {
    return static_cast<size_t>(std::count_if(m_Delayed.begin(), m_Delayed.end(), [](const auto& d) {
        return !d->cancelled && d->owner;
    }));
}

void World::RunDelayed() {
    std::vector<DelayedCall*> due;
    for (auto& d : m_Delayed) {
        if (!d->owner) d->cancelled = true;
        if (!d->cancelled && m_Clock.TimeTicks() >= d->due) due.push_back(d.get());
    }
    std::sort(due.begin(), due.end(), [](const DelayedCall* a, const DelayedCall* b) {
        return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
    });
    // The entries stay listed until every due call ran, so that a call can still cancel one due
    // after it in this pass.
    for (DelayedCall* d : due) {
        if (d->cancelled) continue;
        d->cancelled = true;
        Component* c = d->owner.Get();
        if (!c) continue;
        std::function<void()> call = std::move(d->call);
        Guard(*c, "delayed call", call);
    }
    std::erase_if(m_Delayed, [](const std::unique_ptr<DelayedCall>& d) { return d->cancelled; });
}

}  // namespace engine
