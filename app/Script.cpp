/*
 * Turns script text into a time-ordered list of actions, or into one error and no actions.
 * LoadScript fetches the text for ParseScript, which cuts it into lines, drops comments and hands
 * what remains to ParseLine; that fills a ScriptAction or returns a message. Action names are
 * matched through ScriptActionName, so reading and printing share one spelling. The helpers pass
 * views into the caller's text, which must stay alive until the parse returns.
 */
#include "app/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/io/FileOpener.h"

namespace {

// Newline is left out because ParseScript has already cut there; '\r' is in, so files with CRLF
// endings parse the same.
constexpr std::string_view kSpaces = " \t\r";

std::string_view Trim(std::string_view s) {
    size_t begin = s.find_first_not_of(kSpaces);
    if (begin == std::string_view::npos) return {};
    // Cannot be npos, since a non-space was found above. For "  2 tap\r" begin is 2 and end is 6,
    // which gives the five characters "2 tap".
    size_t end = s.find_last_not_of(kSpaces);
    return s.substr(begin, end - begin + 1);
}

/// Splits off the first word; `rest` is what follows it, trimmed.
std::string_view NextWord(std::string_view s, std::string_view& rest) {
    // Expects trimmed input: a leading space would give an empty first word. ParseLine passes
    // trimmed text both times.
    size_t end = s.find_first_of(kSpaces);
    if (end == std::string_view::npos) {
        rest = {};
        return s;
    }
    rest = Trim(s.substr(end));
    return s.substr(0, end);
}

// Only plain decimals: from_chars alone would also take "inf", "nan" and exponents.
std::optional<double> ParseDecimal(std::string_view word) {
    if (word.empty()) return std::nullopt;
    bool digit = false, point = false;
    for (char c : word) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    // A lone "." gets through the loop and is refused here.
    if (!digit) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // Catches digit strings too large for a double. The loop has already refused signs, so a
    // returned value is never negative.
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Matching is case-sensitive. A new kind must be added to this list as well as to
// ScriptActionName, or scripts cannot use it.
std::optional<ScriptActionKind> ActionFromName(std::string_view name) {
    for (ScriptActionKind kind :
         {ScriptActionKind::Tap, ScriptActionKind::Down, ScriptActionKind::Up,
          ScriptActionKind::Key, ScriptActionKind::Click, ScriptActionKind::Pause,
          ScriptActionKind::Resume, ScriptActionKind::Quit})
        if (ScriptActionName(kind) == name) return kind;
    return std::nullopt;
}

// Appends the keys in written order, which makes the last one the key to tap. For "LeftShift+R"
// the first pass finds '+' at 9 and takes "LeftShift"; the second finds none, takes "R" and ends.
std::optional<std::string> ParseKeys(std::string_view combo, std::vector<engine::Key>& keys) {
    if (combo.empty()) return "'key' needs a key name";
    while (true) {
        size_t plus = combo.find('+');
        std::string_view name = combo.substr(0, plus);
        auto key = engine::KeyFromName(name);
        if (!key) return "unknown key '" + std::string(name) + "'";
        // ScriptPlayer presses every key but the last and taps the last, so a repeated key would
        // be pressed twice in one frame.
        if (std::find(keys.begin(), keys.end(), *key) != keys.end())
            return "key '" + std::string(name) + "' named twice";
        keys.push_back(*key);
        // Must come before the substr below: npos + 1 wraps to 0, and the same name would be read
        // again.
        if (plus == std::string_view::npos) return std::nullopt;
        combo = combo.substr(plus + 1);
    }
}

/// Nothing on success, else the message.
std::optional<std::string> ParseLine(std::string_view content, ScriptAction& action) {
    std::string_view rest;
    std::string_view time = NextWord(content, rest);
    auto seconds = ParseDecimal(time);
    if (!seconds)
        return "expected a time in seconds (a plain decimal number), got '" + std::string(time) +
               "'";
    if (*seconds > kMaxRunSeconds)
        return "time '" + std::string(time) + "' is beyond the longest run (1000000000 s)";
    action.seconds = *seconds;
    if (rest.empty()) return "missing action after the time";

    std::string_view argument;
    std::string_view name = NextWord(rest, argument);
    auto kind = ActionFromName(name);
    if (!kind) return "unknown action '" + std::string(name) + "'";
    action.kind = *kind;
    switch (*kind) {
        case ScriptActionKind::Key:
            // The argument is already trimmed, so a space found here lies inside it, as in
            // "LeftShift + R".
            if (argument.find_first_of(kSpaces) != std::string_view::npos)
                return "'key' takes one key or one combination like LeftShift+R, got '" +
                       std::string(argument) + "'";
            return ParseKeys(argument, action.keys);
        case ScriptActionKind::Click:
            if (argument.empty()) return "'click' needs an object path";
            action.path = std::string(argument);
            return std::nullopt;
        // The other kinds refuse trailing text, so "tap 3" is an error and the 3 is not silently
        // dropped.
        default:
            if (!argument.empty())
                return "'" + std::string(name) + "' takes no argument, got '" +
                       std::string(argument) + "'";
            return std::nullopt;
    }
}

}  // namespace

std::optional<double> ParsePlainSeconds(std::string_view word) {
    // ParseLine makes the same two checks separately, to give each its own message.
    auto seconds = ParseDecimal(word);
    if (!seconds || *seconds > kMaxRunSeconds) return std::nullopt;
    return seconds;
}

std::string ScriptError::ToString() const {
    return "line " + std::to_string(line) + ": " + message;
}

std::string_view ScriptActionName(ScriptActionKind kind) {
    switch (kind) {
        case ScriptActionKind::Tap:
            return "tap";
        case ScriptActionKind::Down:
            return "down";
        case ScriptActionKind::Up:
            return "up";
        case ScriptActionKind::Key:
            return "key";
        case ScriptActionKind::Click:
            return "click";
        case ScriptActionKind::Pause:
            return "pause";
        case ScriptActionKind::Resume:
            return "resume";
        case ScriptActionKind::Quit:
            return "quit";
    }
    // Reached only by a value outside the enumerators. With no default label, a compiler can warn
    // about a kind that has no name.
    return "?";
}

ParsedScript ParseScript(std::string_view text) {
    ParsedScript out;
    int lineNumber = 0;
    // Empty text still gets one pass and yields no actions and no error. A newline at the very end
    // does not start another line.
    while (!text.empty() || lineNumber == 0) {
        ++lineNumber;
        size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);

        // With no '#', find gives npos and the whole line is kept. The cut comes before any
        // parsing, so a click path cannot contain '#'.
        std::string_view content = Trim(line.substr(0, line.find('#')));
        if (content.empty()) continue;
        ScriptAction action;
        action.line = lineNumber;
        if (auto message = ParseLine(content, action)) {
            // Drops the lines already parsed, so a caller never gets half a script along with an
            // error.
            out.actions.clear();
            out.error = ScriptError{lineNumber, *message};
            return out;
        }
        out.actions.push_back(std::move(action));
    }
    // ScriptPlayer stops at the first action not yet due, so it relies on this order. Stability
    // keeps "1 down" before a later line "1 up".
    std::stable_sort(
        out.actions.begin(), out.actions.end(),
        [](const ScriptAction& a, const ScriptAction& b) { return a.seconds < b.seconds; });
    return out;
}

ParsedScript LoadScript(const std::filesystem::path& file) {
    // Through the opener: a folder opens as an empty stream, a FIFO may never end.
    std::string why;
    auto text = engine::ReadWholeFile(file, engine::FileKind::Script, why);
    if (!text) {
        ParsedScript out;
        out.error = ScriptError{
            0, "cannot read the script file '" + engine::InputExcerpt(file.string()) + "': " + why};
        return out;
    }
    return ParseScript(*text);
}
