/*
 * Checks and converts written values before a reader stores them: the Fits checks guard the
 * narrowing of a JSON number, and the other functions answer with nothing or null when the input
 * gives no value, which leaves the wording of the error to the caller.
 */
#include "engine/scene/FieldValues.h"

#include <cfloat>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/SceneObject.h"

namespace engine {

using nlohmann::json;

bool FitsInt64(const json& j) {
    // Only an unsigned value can exceed INT64_MAX, so -1 passes without the comparison. A fraction
    // passes too: callers test for an integer first.
    return !j.is_number_unsigned() || j.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX);
}

bool FitsFloat(const json& j) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    return std::isfinite(d) && std::abs(d) <= FLT_MAX;
}

std::optional<Color> ParseHexColor(std::string_view s) {
    if (s.size() != 7 && s.size() != 9) return std::nullopt;
    if (s[0] != '#') return std::nullopt;
    auto hex = [&](size_t i) -> int {
        int v = 0;
        for (size_t k = i; k < i + 2; ++k) {
            char c = s[k];
            v *= 16;
            if (c >= '0' && c <= '9')
                v += c - '0';
            else if (c >= 'a' && c <= 'f')
                v += c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v += c - 'A' + 10;
            else
                return -1;
        }
        return v;
    };
    // "#FF8000" gives 255, 128, 0 and alpha 255, so (1, 0.502, 0, 1).
    int r = hex(1), g = hex(3), b = hex(5), a = s.size() == 9 ? hex(7) : 255;
    if (r < 0 || g < 0 || b < 0 || a < 0) return std::nullopt;
    return Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

std::optional<Quat> RotationFromNumbers(const float* f, size_t count) {
    if (count == 3) return math::Euler({f[0], f[1], f[2]});
    Quat q(f[3], f[0], f[1], f[2]);
    float len2 = glm::dot(q, q);
    // Written as a negation so that NaN is refused too.
    if (!(len2 > 1e-12f) || !std::isfinite(len2)) return std::nullopt;
    return std::abs(len2 - 1.0f) > 1e-5f ? glm::normalize(q) : q;
}

Object* PickReferent(SceneObject& target, const RefType& type, std::string_view wanted, int index) {
    if (type.accepts(&target)) return &target;
    for (auto& c : target.Components()) {
        if (!type.accepts(c.get())) continue;
        if (!wanted.empty() && c->TypeName() != wanted) continue;
        // Only components that pass both tests count: index 1 skips the first match.
        if (index-- == 0) return c.get();
    }
    return nullptr;
}

}  // namespace engine
