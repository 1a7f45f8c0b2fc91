#pragma once
// Vectors, rotations and colours for the whole engine, over GLM.
//
// Conventions: y is up, z is forward, x is right. Angles are degrees at every public call. A
// positive turn about +y is clockwise seen from above (forward turns towards right). Euler angles
// apply z, then x, then y (a rotation of (x, y, z) is Ry * Rx * Rz).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;  // w, x, y, z; identity is Quat(1, 0, 0, 0)

/// Linear RGBA colour, components 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kRight{1, 0, 0};

inline Quat Identity() {
    return Quat(1, 0, 0, 0);
}
Quat AngleAxis(float degrees, Vec3 axis);
/// Rotation of (x, y, z) degrees: z first, then x, then y.
Quat Euler(Vec3 degrees);
/// Euler angles of a rotation, each in [0, 360).
Vec3 EulerAngles(Quat q);
/// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
Quat LookRotation(Vec3 forward, Vec3 up = kUp);
/// Angle in degrees between two rotations.
float Angle(Quat a, Quat b);

inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
inline Color LerpUnclamped(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

/// `top` laid over an opaque `below` by its alpha; the result is opaque.
Color Over(Color top, Color below);
/// Relative luminance of a colour whose channels are display (sRGB) values, 0 to 1.
float RelativeLuminance(Color c);
/// Contrast ratio of two opaque colours, 1 (none) to 21 (black on white); readable body text
/// needs at least 4.5.
float ContrastRatio(Color a, Color b);

}  // namespace math
}  // namespace engine
