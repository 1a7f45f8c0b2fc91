#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtx/quaternion.hpp>

namespace engine::math {

Quat AngleAxis(float degrees, Vec3 axis) {
    float len = glm::length(axis);
    // A zero axis has no direction, and dividing by its length would give NaN, so it means no
    // turn.
    if (len < 1e-12f) return Identity();
    return glm::angleAxis(degrees * kDegToRad, axis / len);
}

Quat Euler(Vec3 d) {
    return AngleAxis(d.y, kUp) * AngleAxis(d.x, kRight) * AngleAxis(d.z, kForward);
}

static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative angle plus 360 rounds to 360 itself, which lies outside the range; -90
    // simply becomes 270.
    if (r >= 360.0f - 1e-4f) r = 0.0f;
    return r;
}

Vec3 EulerAngles(Quat q) {
    // Decomposition of R = Ry * Rx * Rz.
    q = glm::normalize(q);
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    float sinX = 2.0f * (w * x - y * z);
    // Rounding can push the sine just past 1, where asin returns NaN.
    sinX = std::clamp(sinX, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::abs(sinX) > 0.99999f) {
        // Gimbal lock: fold z into y.
        ex = std::copysign(90.0f, sinX);
        ey = std::atan2(2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * kRadToDeg;
        ey = -ey;
        ez = 0.0f;
    } else {
        ex = std::asin(sinX) * kRadToDeg;
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * kRadToDeg;
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRadToDeg;
    }
    return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    float len = glm::length(forward);
    if (len < 1e-12f) return Identity();
    Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    // An `up` parallel to forward gives no right vector. For forward (0, 1, 0) with the default
    // up, |f.y| is 1, so kRight stands in.
    if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.y) < 0.9f ? kUp : kRight, f);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

float Angle(Quat a, Quat b) {
    // q and -q are the same rotation, hence the absolute value. Angles below about 0.16 degrees
    // come out as 0.
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kRadToDeg;
}

Color Over(Color top, Color below) {
    const float a = std::clamp(top.a, 0.0f, 1.0f);
    return {top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a),
            top.b * a + below.b * (1 - a), 1};
}

float RelativeLuminance(Color c) {
    auto linear = [](float v) {
        v = std::clamp(v, 0.0f, 1.0f);
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float ContrastRatio(Color a, Color b) {
    const float la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

}  // namespace engine::math
