/*
 * Converts between Key values and their names through one table indexed by the enum value. KeyName
 * indexes it directly, while KeyFromName scans it, ignoring case, and turns the matching index
 * back into a Key.
 */
#include "engine/input/Keys.h"

#include <array>
#include <cctype>

namespace engine {

namespace {
// The order must follow enum Key: Digit0 has value 26, so "0" is entry 26. Too many names fail to
// compile, but too few would leave empty entries at the end.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "A",          "B",         "C",          "D",           "E",
    "F",          "G",         "H",          "I",           "J",
    "K",          "L",         "M",          "N",           "O",
    "P",          "Q",         "R",          "S",           "T",
    "U",          "V",         "W",          "X",           "Y",
    "Z",          "0",         "1",          "2",           "3",
    "4",          "5",         "6",          "7",           "8",
    "9",          "Escape",    "Space",      "Return",      "Backspace",
    "Tab",        "LeftShift", "RightShift", "LeftControl", "RightControl",
    "LeftAlt",    "RightAlt",  "UpArrow",    "DownArrow",   "LeftArrow",
    "RightArrow", "F1",        "F2",         "F3",          "F4",
    "F5",         "F6",        "F7",         "F8",          "F9",
    "F10",        "F11",       "F12",
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter because std::tolower is undefined for negative char values other than EOF.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace

std::string_view KeyName(Key key) {
    int i = static_cast<int>(key);
    return i >= 0 && i < kKeyCount ? kNames[static_cast<size_t>(i)] : std::string_view();
}

// The whole name must match: "space" gives Key::Space, while "Digit5" gives nullopt because that
// key is named "5".
std::optional<Key> KeyFromName(std::string_view name) {
    for (int i = 0; i < kKeyCount; ++i)
        if (SameIgnoringCase(kNames[static_cast<size_t>(i)], name)) return static_cast<Key>(i);
    return std::nullopt;
}

}  // namespace engine
