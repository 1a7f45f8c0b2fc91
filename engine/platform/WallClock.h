#pragma once
// The wall clock: the device's local date and time, as a platform service so that tests can
// set it (a day passing between two starts is a call, not a wait).
//
//   world.Services().Set<engine::WallClock>(&manualClock);   // tests
//   engine::LocalDateTime now = engine::WallClockOf(world).Now();
//
// The frame clock (Time.h) is the game's time and stops when the game pauses; this one is the
// calendar and never does.

#include <chrono>

#include "engine/platform/DateTime.h"

namespace engine {

class World;

class WallClock {
public:
    virtual ~WallClock() = default;
    /// The local date and time now.
    virtual LocalDateTime Now() const = 0;
};

/// The operating system's clock in the process's time zone.
class SystemWallClock final : public WallClock {
public:
    LocalDateTime Now() const override;
};

/// A clock that shows what it is told; for tests.
class ManualWallClock final : public WallClock {
public:
    explicit ManualWallClock(LocalDateTime now) : m_Now(now) {}
    LocalDateTime Now() const override { return m_Now; }
    void Set(LocalDateTime now) { m_Now = now; }
    void Advance(std::chrono::milliseconds by) { m_Now += by; }

private:
    LocalDateTime m_Now;
};

/// The world's registered wall clock, or the system clock when none is registered.
WallClock& WallClockOf(World& world);

}  // namespace engine
