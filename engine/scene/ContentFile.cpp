/*
 * Turns a file into JSON in two steps, a bounded read and then a bounded parse, with one `error`
 * passed through both so that whichever step fails leaves its reason there.
 */
#include "engine/scene/ContentFile.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

std::optional<json> ReadJsonFile(const fs::path& file, std::string& error) {
    auto text = ReadWholeFile(file, FileKind::Content, error);
    if (!text) return std::nullopt;
    return ParseJsonBounded(*text, error);
}

std::optional<json> ReadContentJson(const fs::path& root, std::string_view relative,
                                    std::string& error) {
    auto text = ReadInFolder(root, relative, FileKind::Content, error);
    if (!text) return std::nullopt;
    return ParseJsonBounded(*text, error);
}

}  // namespace engine
