#include "engine/io/JsonText.h"

#include <algorithm>
#include <vector>

namespace engine {

using nlohmann::json;

namespace {

/// The deepest nesting of arrays and objects in `text`, stopping early past `limit`.
int NestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

std::string Dumped(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

/// The parser's message, which ends with the token it last read (a whole string, however
/// long), cut to a line's worth; the parser writes control characters as <U+XXXX> already.
std::string ParserSays(const char* what) {
    constexpr size_t kLongest = 300;
    std::string text = what;
    if (text.size() <= kLongest) return text;
    size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut) + "...";
}

}  // namespace

std::optional<json> ParseJsonBounded(std::string_view text, std::string& error) {
    if (NestingDepth(text, kMaxJsonDepth) > kMaxJsonDepth) {
        error = "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return std::nullopt;
    }
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        error = "JSON syntax error: " + ParserSays(e.what());
    } catch (const json::exception& e) {
        // A number beyond a double's range (out_of_range 406) and the like.
        error = "JSON value error: " + ParserSays(e.what());
    }
    return std::nullopt;
}

std::string JsonExcerpt(const json& value, size_t maxChars) {
    // Containers are written element by element from an explicit stack and the walk stops once
    // the excerpt is long enough: a huge or deep value costs no more than a small one.
    struct Open {
        const json* container;
        json::const_iterator next;
    };
    std::vector<Open> open;
    std::string out;
    auto write = [&](const json& v) {
        if (v.is_array() || v.is_object()) {
            out += v.is_array() ? '[' : '{';
            open.push_back({&v, v.cbegin()});
        } else if (v.is_string() && v.get_ref<const std::string&>().size() > maxChars) {
            // Enough of it to be cut below, no more.
            out += Dumped(json(v.get_ref<const std::string&>().substr(0, maxChars + 4)));
        } else {
            out += Dumped(v);
        }
    };
    write(value);
    while (!open.empty() && out.size() <= maxChars + 3) {
        Open& top = open.back();
        const json& container = *top.container;
        if (top.next == container.cend()) {
            out += container.is_array() ? ']' : '}';
            open.pop_back();
            continue;
        }
        if (top.next != container.cbegin()) out += ", ";
        if (container.is_object()) out += Dumped(json(top.next.key())) + ": ";
        const json& element = *top.next++;
        write(element);
    }
    if (out.size() > maxChars + 3) {
        size_t cut = maxChars;
        // Not inside a UTF-8 character.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out = out.substr(0, cut) + "...";
    }
    return out;
}

}  // namespace engine
