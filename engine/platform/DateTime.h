#pragma once
// Local calendar time as the device's clock shows it, and its one text form.
//
// Rules:
// - A LocalDateTime is a wall-clock reading (no time zone attached), to the millisecond.
//   Differences are differences of wall-clock readings: a daylight-saving shift between two
//   readings is not corrected for, just as the values read back from text cannot be.
// - The text form is "yyyy-MM-dd HH:mm:ss" (24-hour clock, zero-padded, always this pattern,
//   no locale involved). Formatting drops the milliseconds; parsing accepts exactly that pattern
//   with a real calendar date and nothing else, so what is written reads back unchanged.
// - Representable dates run from 0001-01-01 to 9999-12-31.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using LocalDateTime = std::chrono::local_time<std::chrono::milliseconds>;

/// A reading from calendar fields; fields out of their ranges are normalised by the calendar
/// (month 13 is January of the next year), so callers that need a check use ParseTimeStamp.
LocalDateTime MakeLocalDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                                int second = 0, int millisecond = 0);

/// 0001-01-01 00:00:00.000, the earliest representable reading.
LocalDateTime MinLocalDateTime();

/// "yyyy-MM-dd HH:mm:ss".
std::string FormatTimeStamp(LocalDateTime time);

/// The reading written by FormatTimeStamp, or nothing when `text` is not exactly that pattern
/// with a valid date and time of day.
std::optional<LocalDateTime> ParseTimeStamp(std::string_view text);

}  // namespace engine
