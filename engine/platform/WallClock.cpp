/*
 * Supplies the local time from the system, unless the world has a clock registered, which then
 * takes precedence.
 */
#include "engine/platform/WallClock.h"

#include <ctime>

#include "engine/core/World.h"

namespace engine {

LocalDateTime SystemWallClock::Now() const {
    using namespace std::chrono;
    // Seconds and milliseconds both come from this one reading, so they belong to the same moment.
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // tm_year counts from 1900 and tm_mon from 0.
    return MakeLocalDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                             local.tm_min, local.tm_sec,
                             static_cast<int>(millis < 0 ? millis + 1000 : millis));
}

WallClock& WallClockOf(World& world) {
    if (WallClock* registered = world.Services().Get<WallClock>()) return *registered;
    static SystemWallClock system;
    return system;
}

}  // namespace engine
