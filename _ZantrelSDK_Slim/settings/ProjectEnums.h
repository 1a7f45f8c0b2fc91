#pragma once
// The project's own enumerations that kit components are keyed by. Each project fills in its
// members here; the kit reads them only through these types and their text forms.
//
// Text forms (used in tag tests, object names and log lines): a member's name, or the decimal
// number for a value without a member name.

#include <string>

/// Physics layer names of the project; none in this game.
enum class eLayers {};

/// Object tags of the project; none in this game. The game's own tag checks use literals.
enum class eTags {};

/// Keys of the kit's pooled-object lists.
enum class ePoolType { PerProject = 0 };

inline std::string ToString(eTags tag) {
    return std::to_string(static_cast<int>(tag));
}

inline std::string ToString(ePoolType type) {
    switch (type) {
        case ePoolType::PerProject:
            return "PerProject";
    }
    return std::to_string(static_cast<int>(type));
}
