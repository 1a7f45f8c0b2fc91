#pragma once
// The layout of the content's JSON files: two-space indents, one member or element a line, and
// lists of plain values (vectors, colours, numbers) kept on one line as "[1, 2, 3]". Writing a
// file read in this layout gives back the same text, so a tool that changes one object leaves the
// rest of the file as it was.

#include <nlohmann/json.hpp>
#include <string>

namespace prebake {

std::string WriteSceneJson(const nlohmann::ordered_json& document);

}  // namespace prebake
