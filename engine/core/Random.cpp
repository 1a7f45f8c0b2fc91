#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005ull;
// Stream 54 of the reference generator; any odd increment works, this one lets us check our
// output against the published reference sequence.
constexpr std::uint64_t kIncrement = (54ull << 1) | 1u;

std::uint64_t Step(std::uint64_t word) {
    return word * kMultiplier + kIncrement;
}

}  // namespace

Random::Random(std::uint32_t seed) {
    SetSeed(seed);
}

void Random::SetSeed(std::uint32_t seed) {
    // The reference seeding: advance once, add the seed, advance again.
    m_Seed = seed;
    m_Word = Step(Step(0) + seed);
}

void Random::SetState(const RandomState& state) {
    m_Seed = state.seed;
    m_Word = state.word;
}

std::uint32_t Random::NextU32() {
    const std::uint64_t old = m_Word;
    m_Word = Step(old);
    const auto shifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (shifted >> rot) | (shifted << ((32u - rot) & 31u));
}

float Random::Value() {
    // 24 bits fit a float exactly, and dividing by the largest one maps it onto exactly 1.
    const std::uint32_t bits = NextU32() >> 8u;
    return static_cast<float>(bits) / 16777215.0f;
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Multiply-and-shift with rejection of the few low products that would favour some values.
    std::uint64_t product = static_cast<std::uint64_t>(NextU32()) * span;
    auto low = static_cast<std::uint32_t>(product);
    if (low < span) {
        const std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(NextU32()) * span;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(min) +
                            static_cast<std::int64_t>(product >> 32u));
}

float Random::Range(float min, float maxInclusive) {
    const float t = Value();
    // Weighted form: t == 0 and t == 1 give the ends exactly, and it cannot overflow on a wide
    // span the way min + (max - min) * t can. Rounding may still step an ulp outside; clamp.
    const float v = min * (1.0f - t) + maxInclusive * t;
    return std::clamp(v, std::min(min, maxInclusive), std::max(min, maxInclusive));
}

Vec2 Random::InsideUnitCircle() {
    // Rejection from the square keeps the result free of library trigonometry.
    for (;;) {
        const Vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
}

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        const Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

Quat Random::Rotation() {
    // A point uniform in the 4-ball, pushed out to the sphere, is a uniform unit quaternion.
    // Points near the centre are rejected so that normalising loses no precision.
    for (;;) {
        const float w = Range(-1.0f, 1.0f);
        const float x = Range(-1.0f, 1.0f);
        const float y = Range(-1.0f, 1.0f);
        const float z = Range(-1.0f, 1.0f);
        const float lengthSq = w * w + x * x + y * y + z * z;
        if (lengthSq > 1.0f || lengthSq < 1e-4f) continue;
        const float length = std::sqrt(lengthSq);
        return Quat(w / length, x / length, y / length, z / length);
    }
}

}  // namespace engine
