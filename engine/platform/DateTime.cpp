/*
 * Builds wall-clock readings from calendar fields and turns them into fixed-width text and back.
 * MakeLocalDateTime does pure calendar arithmetic and lets out-of-range fields roll over.
 * ParseTimeStamp therefore checks shape, digits and ranges itself before handing the fields to it.
 * No state is kept between calls.
 */
#include "engine/platform/DateTime.h"

#include <cstdio>

namespace engine {

namespace {

using namespace std::chrono;

// Does no bounds check of its own, so the caller must know that `at + count` fits in the text.
// `out` is written only on success.
bool ReadDigits(std::string_view text, size_t at, size_t count, int& out) {
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

}  // namespace

LocalDateTime MakeLocalDateTime(int year, int month, int day, int hour, int minute, int second,
                                int millisecond) {
    // Normalise the month first so that year_month_day sees a valid month.
    const int monthIndex = month - 1;
    // Division truncates towards zero, so negative indices are shifted by 11 to round down. Month
    // 0 has index -1, which gives a carry of -1 and month 12 of the year before.
    const int yearCarry = monthIndex >= 0 ? monthIndex / 12 : (monthIndex - 11) / 12;
    const int normalisedMonth = monthIndex - yearCarry * 12 + 1;
    const local_days firstOfMonth{std::chrono::year{year + yearCarry} /
                                  static_cast<unsigned>(normalisedMonth) / 1};
    // The day is an offset from the first of the month, so 30 February 2023 becomes 2 March and
    // day 0 is the last day of the month before.
    return time_point_cast<milliseconds>(firstOfMonth + days{day - 1}) + hours{hour} +
           minutes{minute} + seconds{second} + milliseconds{millisecond};
}

LocalDateTime MinLocalDateTime() {
    return MakeLocalDateTime(1, 1, 1);
}

std::string FormatTimeStamp(LocalDateTime time) {
    // Rounding down, not towards zero, keeps the time of day non-negative for readings before
    // 1970.
    const local_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss<milliseconds> clock{time - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

std::optional<LocalDateTime> ParseTimeStamp(std::string_view text) {
    // yyyy-MM-dd HH:mm:ss
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    int y, mo, d, h, mi, s;
    if (!ReadDigits(text, 0, 4, y) || !ReadDigits(text, 5, 2, mo) || !ReadDigits(text, 8, 2, d) ||
        !ReadDigits(text, 11, 2, h) || !ReadDigits(text, 14, 2, mi) || !ReadDigits(text, 17, 2, s))
        return std::nullopt;
    const year_month_day date{std::chrono::year{y}, month{static_cast<unsigned>(mo)},
                              day{static_cast<unsigned>(d)}};
    // Year 0 is valid to chrono, so it needs its own test. ok() rejects dates such as 2023-02-29,
    // which MakeLocalDateTime would roll into March.
    if (y < 1 || !date.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    return MakeLocalDateTime(y, mo, d, h, mi, s);
}

}  // namespace engine
