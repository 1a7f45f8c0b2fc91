#pragma once
// Keyboard keys by name. Names are what scripts and settings write: "A".."Z", "0".."9",
// "Escape", "Space", "Return", "Backspace", "Tab", "LeftShift", "RightShift", "LeftControl",
// "RightControl", "LeftAlt", "RightAlt", "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
// "F1".."F12". Lookup ignores case.

#include <optional>
#include <string_view>

namespace engine {

enum class Key {
    // clang-format off
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Escape, Space, Return, Backspace, Tab,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    // clang-format on
    Count
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

std::string_view KeyName(Key key);
std::optional<Key> KeyFromName(std::string_view name);

}  // namespace engine
