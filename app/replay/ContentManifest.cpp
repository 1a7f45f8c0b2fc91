/*
 * Reduces a content folder to a sorted list of path, size and hash, and puts the difference
 * between two such lists into words. ReadManifest hashes each regular file through HashBytes, and
 * any failure gives up the whole list. ManifestDifference only compares the stamps and touches no
 * file.
 */
#include "app/replay/ContentManifest.h"

#include <algorithm>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace replay {

uint64_t HashBytes(std::string_view bytes) {
    uint64_t h = 14695981039346656037ull;
    // Read as unsigned char, so bytes from 0x80 up are not sign-extended into the upper bits of
    // the hash.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::optional<std::vector<ContentStamp>> ReadManifest(const fs::path& contentDir,
                                                      std::string& error) {
    std::vector<ContentStamp> files;
    std::error_code ec;
    fs::recursive_directory_iterator it(contentDir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc)) continue;
        // The generic form has forward slashes on every platform, so recorded paths compare equal.
        const std::string rel = it->path().lexically_relative(contentDir).generic_string();
        std::ifstream in(it->path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        if (!in.good() && !in.eof()) {
            error = "cannot read the content file '" + rel + "'";
            return std::nullopt;
        }
        files.push_back({rel, bytes.size(), HashBytes(bytes)});
    }
    // An error also ends the loop, so without this test a broken walk would pass for a short but
    // complete folder.
    if (ec) {
        error = "cannot walk the content folder '" + contentDir.string() + "': " + ec.message();
        return std::nullopt;
    }
    // Directory order is unspecified; sorting makes equal folders give equal lists.
    std::sort(files.begin(), files.end(),
              [](const ContentStamp& a, const ContentStamp& b) { return a.path < b.path; });
    return files;
}

std::string ManifestDifference(const std::vector<ContentStamp>& recorded,
                               const std::vector<ContentStamp>& current) {
    std::map<std::string, const ContentStamp*> now;
    for (const ContentStamp& s : current)
        now[s.path] = &s;
    std::vector<std::string> found;
    for (const ContentStamp& s : recorded) {
        auto it = now.find(s.path);
        if (it == now.end())
            found.push_back(s.path + " is missing");
        else if (it->second->size != s.size || it->second->hash != s.hash)
            found.push_back(s.path + " differs");
        // Matched paths are struck out, so whatever is left in the map was not recorded. With
        // three differences the text is the first one and " and 2 more".
        if (it != now.end()) now.erase(it);
    }
    for (const auto& [path, stamp] : now)
        found.push_back(path + " is new");
    if (found.empty()) return {};
    std::string text = found.front();
    if (found.size() > 1) text += " and " + std::to_string(found.size() - 1) + " more";
    return text;
}

}  // namespace replay
