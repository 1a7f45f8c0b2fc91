/*
 * Checks names and ids against the services' limits and measures or cuts UTF-8 text by characters.
 */
#include "engine/services/delivery/PublishedRules.h"

namespace engine::services::rules {

namespace {

bool IsLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Counting bytes is enough here, because the accepted characters are all ASCII.
bool IsGameAnalyticsPart(std::string_view part) {
    if (part.empty() || part.size() > 64) return false;
    for (char c : part)
        if (!IsLetterOrDigit(c) && std::string_view(" -_.()!?").find(c) == std::string_view::npos)
            return false;
    return true;
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

// Takes one part off the front per round: "a:b" checks "a", then "b", and ends there. An empty id,
// "a:" and "a::b" fail on their empty part.
bool IsGameAnalyticsId(std::string_view id, int maxParts) {
    int parts = 0;
    for (;;) {
        const size_t colon = id.find(':');
        if (!IsGameAnalyticsPart(id.substr(0, colon)) || ++parts > maxParts) return false;
        if (colon == std::string_view::npos) return true;
        id.remove_prefix(colon + 1);
    }
}

bool IsFacebookName(std::string_view name) {
    if (name.size() < 2 || name.size() > 40 || name[0] == '-' || name[0] == ' ') return false;
    for (char c : name)
        if (!IsLetterOrDigit(c) && c != '_' && c != '-' && c != ' ') return false;
    return true;
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (!IsContinuation(static_cast<unsigned char>(text[i])) || i == 0) ++count;
    return count;
}

// Cuts only where a new character begins: "aéb" with count 2 stops at byte 3 and returns "aé". The
// first byte counts as a character whatever it is, as in CharacterCount.
std::string FirstCharacters(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && IsContinuation(static_cast<unsigned char>(text[i]))) continue;
        if (seen == count) return std::string(text.substr(0, i));
        ++seen;
    }
    return std::string(text);
}

}  // namespace engine::services::rules
