/*
 * Turns a content-relative path into parsed JSON in two stages: the path is resolved and checked
 * against the content folder, then the file behind it is measured, read and parsed. Each stage
 * returns an empty optional and fills `error` when it refuses, and the next stage does not run.
 * The limits are applied before the work they bound: size before the buffer is allocated, nesting
 * before the parser runs. JsonExcerpt stands apart and shortens values for error messages.
 */
#include "engine/scene/ContentFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

/// The deepest nesting of arrays and objects in `text`, stopping early past `limit`.
int NestingDepth(std::string_view text, int limit) {
    // Brackets inside strings are not nesting, so the scan tracks quotes and skips a character
    // after a backslash: in "a\"[" the bracket still belongs to the string.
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
            // With a limit of 256 the scan ends at the 257th open bracket, so a caller tests for a
            // result above the limit, not for the true depth.
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            // May go below zero on a stray closing bracket; the count after it no longer matters,
            // since the parser stops with a syntax error at that bracket.
            --depth;
        }
    }
    return deepest;
}

}  // namespace

std::optional<fs::path> ResolveContentPath(const fs::path& root, std::string_view relative,
                                           std::string& error) {
    fs::path rel{std::string(relative)};
    // Joining a rooted path to the base would replace the base, and an empty one would name the
    // folder itself.
    if (relative.empty() || rel.has_root_path()) {
        error = "not a path inside the content folder";
        return std::nullopt;
    }
    for (const fs::path& step : rel)
        if (step == "..") {
            error = "not a path inside the content folder ('..' is not allowed)";
            return std::nullopt;
        }
    std::error_code ec;
    fs::path base = fs::weakly_canonical(root, ec);
    if (ec) {
        error = "cannot open the file (content folder: " + ec.message() + ")";
        return std::nullopt;
    }
    // Follows links in the part that exists and accepts a missing tail, so a file that does not
    // exist passes here and is reported by ReadJsonFile.
    fs::path full = fs::weakly_canonical(base / rel, ec);
    if (ec) {
        error = "cannot open the file (" + ec.message() + ")";
        return std::nullopt;
    }
    // Compares whole path steps, not characters: for the base /data/content, the file
    // /data/content2/a differs at the last base step, though its text begins with the base's.
    auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    if (b != base.end()) {
        error = "not a path inside the content folder (a link leads out of it)";
        return std::nullopt;
    }
    return full;
}

std::optional<json> ParseJsonBounded(std::string_view text, std::string& error) {
    if (NestingDepth(text, kMaxJsonDepth) > kMaxJsonDepth) {
        error = "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return std::nullopt;
    }
    try {
        // parse_error derives from json::exception, so its handler has to come first.
        return json::parse(text);
    } catch (const json::parse_error& e) {
        error = std::string("JSON syntax error: ") + e.what();
    } catch (const json::exception& e) {
        // A number beyond a double's range (out_of_range 406) and the like.
        error = std::string("JSON value error: ") + e.what();
    }
    return std::nullopt;
}

std::optional<json> ReadJsonFile(const fs::path& file, std::string& error) {
    std::error_code ec;
    fs::file_status status = fs::status(file, ec);
    if (ec || !fs::exists(status)) {
        error = "cannot open the file";
        return std::nullopt;
    }
    // Tested before the stream is opened, because merely opening a FIFO can block.
    if (!fs::is_regular_file(status)) {
        error = "cannot open the file (not a regular file)";
        return std::nullopt;
    }
    std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size > kMaxContentFileBytes) {
        error = "file too large (" + std::to_string(size) + " bytes, at most " +
                std::to_string(kMaxContentFileBytes) + ")";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return std::nullopt;
    }
    // Bounded read: the file may have grown since it was measured.
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // A file that shrank gives fewer bytes than measured; the unread zero bytes are cut off.
    text.resize(static_cast<size_t>(in.gcount()));
    // A byte left after `size` bytes means growth; parsing the part already read could accept a
    // truncated document.
    if (in.peek() != std::char_traits<char>::eof()) {
        error = "file too large (it grew while being read)";
        return std::nullopt;
    }
    return ParseJsonBounded(text, error);
}

std::optional<json> ReadContentJson(const fs::path& root, std::string_view relative,
                                    std::string& error) {
    auto file = ResolveContentPath(root, relative, error);
    if (!file) return std::nullopt;
    // Opens the resolved path that was checked, not `root` and `relative` joined anew.
    return ReadJsonFile(*file, error);
}

std::string JsonExcerpt(const json& value, size_t maxChars) {
    // Containers are cut before they are written: a huge or deep value costs no more than a small
    // one. Their first elements are enough to recognise the value.
    std::string out;
    if (value.is_array() || value.is_object()) {
        out = value.is_array() ? "[" : "{";
        bool first = true;
        // Stops once the text passes `maxChars`, and each element gets only the room left: with 80
        // allowed and 30 written, it gets 50. The std::min keeps the unsigned subtraction from
        // wrapping when a long key has used up the room.
        for (auto it = value.begin(); it != value.end() && out.size() <= maxChars; ++it) {
            if (!first) out += ", ";
            first = false;
            if (value.is_object())
                out += json(it.key()).dump(-1, ' ', false, json::error_handler_t::replace) + ": ";
            out += JsonExcerpt(*it, maxChars - std::min(maxChars, out.size()));
        }
        out += value.is_array() ? "]" : "}";
    } else {
        // The `replace` handler substitutes invalid UTF-8, where the default one would throw.
        out = value.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    // The dots take three characters, so cutting a text of up to maxChars + 3 would not shorten
    // it.
    if (out.size() > maxChars + 3) out = out.substr(0, maxChars) + "...";
    return out;
}

}  // namespace engine
