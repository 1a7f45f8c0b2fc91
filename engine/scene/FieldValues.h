#pragma once
// How a field's value is taken from its written form: each conversion written once, for every
// reader of descriptions (JsonFieldReader and the prepared templates' reader).

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>

#include "engine/core/Reflect.h"
#include "engine/math/Math.h"

namespace engine {

class SceneObject;

/// An integer a 64-bit signed field holds (an unsigned one above INT64_MAX does not).
bool FitsInt64(const nlohmann::json& j);
/// A number a float holds without turning infinite (1e39 would).
bool FitsFloat(const nlohmann::json& j);
/// "#RRGGBB" or "#RRGGBBAA"; nothing for any other text.
std::optional<Color> ParseHexColor(std::string_view s);
/// A rotation from Euler degrees [x, y, z] or a quaternion [x, y, z, w]; nothing for a quaternion
/// of length 0. A unit quaternion as the engine writes it is kept bit for bit: normalizing it
/// again could move the last bit and make copies and dumps drift.
std::optional<Quat> RotationFromNumbers(const float* f, size_t count);
/// What a reference to the object `target` gives a field of type `type`: the object itself when
/// it fits, else its `index`-th component that fits (of the type named `wanted`, when given).
Object* PickReferent(SceneObject& target, const RefType& type, std::string_view wanted, int index);

}  // namespace engine
