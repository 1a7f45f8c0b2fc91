/*
 * Turns a parsed JSON document into text with a recursive walk that appends to one string.
 * Non-empty objects, and lists holding at least one object or list, are spread over lines; lists
 * of plain values stay on one line, and whatever remains, empty containers included, uses the
 * library's compact dump.
 */
#include "tools/prebake/SceneJsonStyle.h"

#include <algorithm>

namespace prebake {

namespace {
using json = nlohmann::ordered_json;

bool IsFlat(const json& list) {
    return std::none_of(list.begin(), list.end(), [](const json& e) { return e.is_structured(); });
}

// `depth` is the level of the line on which the value starts. The caller has already written that
// line's indent and key, so only inner lines and the closing bracket are indented here: at depth
// 1, members get four spaces and the bracket two.
void Write(const json& value, int depth, std::string& out) {
    const std::string indent(static_cast<size_t>(depth + 1) * 2, ' ');
    const std::string closing(static_cast<size_t>(depth) * 2, ' ');
    if (value.is_object() && !value.empty()) {
        out += "{\n";
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out += ",\n";
            first = false;
            // Dumping the key as a JSON string adds its quotes and escapes.
            out += indent + json(it.key()).dump() + ": ";
            Write(it.value(), depth + 1, out);
        }
        out += "\n" + closing + "}";
    } else if (value.is_array() && !value.empty() && !IsFlat(value)) {
        out += "[\n";
        for (size_t i = 0; i < value.size(); ++i) {
            if (i) out += ",\n";
            out += indent;
            Write(value[i], depth + 1, out);
        }
        out += "\n" + closing + "]";
    } else if (value.is_array() && !value.empty()) {
        out += "[";
        for (size_t i = 0; i < value.size(); ++i)
            out += (i ? ", " : "") + value[i].dump();
        out += "]";
    } else {
        out += value.dump();
    }
}
}  // namespace

std::string WriteSceneJson(const json& document) {
    std::string out;
    Write(document, 0, out);
    return out + "\n";
}

}  // namespace prebake
