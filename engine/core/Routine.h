#pragma once
// Routines: C++20 coroutines run by the world's frame loop.
//
//   Routine Blink() {
//       co_await WaitSeconds{0.5f};   // scaled game time: held while the time scale is 0
//       co_await NextFrame{};
//       co_await WaitRealtime{1.0f};  // unscaled time
//       co_await WaitUntil{[this] { return m_Ready; }};
//   }
//   StartRoutine(Blink());
//
// A routine runs at once inside StartRoutine up to its first wait. A wait of s seconds resumes in
// the first frame whose time is at least the time of the wait plus s, compared at the precision
// of s (WaitSeconds{0.3f} is 0.3 s: 18 frames at 60 fps); NextFrame resumes in the next frame.
// Resumption happens after the frame's per-frame hooks. An exception leaving a routine is logged as
// an error and ends that routine.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

using RoutineId = uint64_t;

struct RoutineWait {
    enum class Kind { None, NextFrame, Seconds, Realtime, Until };
    Kind kind = Kind::None;
    float seconds = 0;
    std::function<bool()> until;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_Handle(h) {}
    Routine(Routine&& o) noexcept : m_Handle(std::exchange(o.m_Handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            m_Handle = std::exchange(o.m_Handle, {});
        }
        return *this;
    }
    ~Routine() { Destroy(); }

    /// Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(m_Handle, {}); }
    explicit operator bool() const { return static_cast<bool>(m_Handle); }

private:
    void Destroy() {
        if (m_Handle) m_Handle.destroy();
        m_Handle = {};
    }
    Handle m_Handle;
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
}  // namespace detail

struct NextFrame {
    detail::WaitAwaiter operator co_await() const { return {{RoutineWait::Kind::NextFrame}}; }
};
struct WaitSeconds {
    float seconds;
    detail::WaitAwaiter operator co_await() const {
        return {{RoutineWait::Kind::Seconds, seconds}};
    }
};
struct WaitRealtime {
    float seconds;
    detail::WaitAwaiter operator co_await() const {
        return {{RoutineWait::Kind::Realtime, seconds}};
    }
};
struct WaitUntil {
    std::function<bool()> condition;
    detail::WaitAwaiter operator co_await() const {
        return {{RoutineWait::Kind::Until, 0, condition}};
    }
};

}  // namespace engine
