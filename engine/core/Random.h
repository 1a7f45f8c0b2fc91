#pragma once
// Seedable random numbers that replay bit for bit on every machine and standard library.
//
// The generator is PCG32 (XSH-RR, 64-bit state, fixed stream), and every mapping to ints,
// floats and shapes is our own integer or plain IEEE arithmetic: no std:: distributions and no
// trigonometry, whose results differ between libraries.

#include "engine/math/Math.h"

#include <cstdint>

namespace engine {

/// Everything needed to continue a sequence where it was.
struct RandomState {
    std::uint32_t seed = 0;
    std::uint64_t word = 0;
    friend bool operator==(const RandomState&, const RandomState&) = default;
};

class Random {
public:
    explicit Random(std::uint32_t seed = 0);

    /// The seed last set, by SetSeed or SetState.
    std::uint32_t Seed() const { return m_Seed; }
    /// Restarts the sequence: the same seed always gives the same sequence.
    void SetSeed(std::uint32_t seed);

    RandomState State() const { return {m_Seed, m_Word}; }
    void SetState(const RandomState& state);

    std::uint32_t NextU32();
    /// In [0, 1], both ends included; 2^24 evenly spaced values.
    float Value();
    /// In [min, maxExclusive), without bias; min when maxExclusive <= min.
    int Range(int min, int maxExclusive);
    /// Between min and maxInclusive, both reachable; the order of the two does not matter.
    float Range(float min, float maxInclusive);

    /// Uniform in the disc of radius 1.
    Vec2 InsideUnitCircle();
    /// Uniform in the ball of radius 1.
    Vec3 InsideUnitSphere();
    /// Uniform over all rotations; unit length.
    Quat Rotation();

private:
    std::uint32_t m_Seed = 0;
    std::uint64_t m_Word = 0;
};

}  // namespace engine
