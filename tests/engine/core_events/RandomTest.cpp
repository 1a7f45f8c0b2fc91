/*
 * Checks a seeded random generator in two ways: by exact values, which pin the raw sequence and
 * the mappings built on it, and by the bounds, coverage and spread of those mappings. Each test
 * builds its own generators from fixed seeds, so no state passes between tests and a result
 * repeats from run to run. Draw collects raw outputs for comparing sequences, and ChiSquare turns
 * bucket counts into one figure for skew. Integer ranges exclude their upper end while float
 * ranges can return both ends, and the tests hold the generator to that difference.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using engine::Random;

// Takes the generator by reference, so the caller's copy moves on by n outputs; a second call
// continues the sequence instead of repeating it.
std::vector<std::uint32_t> Draw(Random& r, int n) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < n; ++i)
        out.push_back(r.NextU32());
    return out;
}

// Pearson's statistic for equally likely buckets.
double ChiSquare(const std::vector<int>& counts, int total) {
    // Counts {12, 8} with a total of 20 expect 10 each and give 0.4 + 0.4 = 0.8; perfectly even
    // counts give 0.
    const double expected = static_cast<double>(total) / static_cast<double>(counts.size());
    double sum = 0;
    for (int c : counts)
        sum += (c - expected) * (c - expected) / expected;
    return sum;
}

TEST(RandomTest, MatchesThePublishedReferenceSequence) {
    // Seed 42 on stream 54 is the reference generator's demonstration run; matching it shows
    // the core is the standard algorithm and so the same on every machine.
    Random r(42);
    EXPECT_EQ(Draw(r, 6), (std::vector<std::uint32_t>{0xa15c02b7, 0x7b47f409, 0xba1d3330,
                                                      0x83d2f293, 0xbfa4784b, 0xcbed606e}));
}

TEST(RandomTest, MappingsOfAFixedSeedNeverChange) {
    // Recorded once; a change here breaks every stored replay.
    Random r(7);
    std::vector<int> ints;
    for (int i = 0; i < 8; ++i)
        ints.push_back(r.Range(0, 100));
    // All three mappings draw from one generator in turn, so a mapping that starts using more or
    // fewer raw outputs also shifts the values recorded after it.
    const float value = r.Value();
    const float range = r.Range(-2.0f, 3.0f);
    EXPECT_EQ(ints, (std::vector<int>{64, 42, 9, 71, 72, 49, 81, 76}));
    // Hex literals state the float exactly, so a difference in the last bit fails here, which a
    // rounded decimal could hide.
    EXPECT_EQ(value, 0x1.198724p-1f);
    EXPECT_EQ(range, 0x1.48797cp+0f);
}

TEST(RandomTest, SeedsDetermineTheSequence) {
    Random a(1234), b(1234);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(a.NextU32(), b.NextU32()) << i;

    const std::uint32_t seeds[] = {0, 1, 2, 0x80000000u, 0xffffffffu};
    std::vector<std::vector<std::uint32_t>> runs;
    for (std::uint32_t s : seeds) {
        Random r(s);
        runs.push_back(Draw(r, 4));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        for (std::size_t j = i + 1; j < runs.size(); ++j) {
            EXPECT_NE(runs[i], runs[j]) << seeds[i] << " vs " << seeds[j];
        }
    }

    // A default-constructed generator must behave as one seeded with 0, which the last check
    // confirms by reseeding with 0 after other draws.
    Random d;
    EXPECT_EQ(d.Seed(), 0u);
    const auto fromZero = Draw(d, 4);
    d.SetSeed(99);
    EXPECT_EQ(d.Seed(), 99u);
    const auto first = Draw(d, 16);
    d.SetSeed(99);
    EXPECT_EQ(Draw(d, 16), first);
    d.SetSeed(0);
    EXPECT_EQ(Draw(d, 4), fromZero);
}

TEST(RandomTest, StateSnapshotResumesTheSequence) {
    Random r(555);
    Draw(r, 37);
    const engine::RandomState snapshot = r.State();
    const auto next = Draw(r, 50);

    // Starts from a different seed so that SetState has to replace the reported seed as well as
    // the position in the sequence.
    Random other(1);
    other.SetState(snapshot);
    EXPECT_EQ(other.Seed(), 555u);
    EXPECT_EQ(other.State(), snapshot);
    EXPECT_EQ(Draw(other, 50), next);
}

TEST(RandomTest, IntRangeStaysInBoundsAndCoversEveryValue) {
    struct Case {
        int min, max;
    };
    const Case cases[] = {{0, 1}, {-3, 4}, {10, 17}, {INT_MIN, INT_MIN + 2}, {INT_MAX - 3, INT_MAX},
                          {-1, 1}};
    Random r(2024);
    for (const Case& c : cases) {
        // The spans here are at most 7, so this subtraction cannot overflow, and 2000 draws leave
        // practically no chance of missing a value.
        const int span = c.max - c.min;
        std::vector<int> seen(static_cast<std::size_t>(span), 0);
        for (int i = 0; i < 2000; ++i) {
            const int v = r.Range(c.min, c.max);
            ASSERT_GE(v, c.min) << c.min << ".." << c.max;
            ASSERT_LT(v, c.max) << c.min << ".." << c.max;
            ++seen[static_cast<std::size_t>(v - c.min)];
        }
        for (int k = 0; k < span; ++k)
            EXPECT_GT(seen[k], 0) << c.min + k << " never drawn";
    }

    // This span is 2^32 - 1, too wide for an int, so a range computed in signed arithmetic would
    // overflow. Every int is at least INT_MIN, which leaves only the excluded upper end to check.
    for (int i = 0; i < 1000; ++i) {
        const int v = r.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST(RandomTest, IntRangeWithMaxNotAboveMinReturnsMin) {
    struct Case {
        int min, max;
    };
    // Covers equal and reversed bounds, including pairs at the limits of int. An empty range
    // yields min, even where min is INT_MAX.
    const Case cases[] = {{5, 5}, {5, -5}, {0, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MAX, 0}};
    Random r(3);
    for (const Case& c : cases)
        EXPECT_EQ(r.Range(c.min, c.max), c.min) << c.min << ", " << c.max;
}

TEST(RandomTest, IntRangeIsUnbiasedOnAWideSpan) {
    // A span of 3 * 2^30 is where shortcuts show: plain modulo makes the lowest third twice as
    // likely, and multiply-shift without rejection makes every third value twice as likely.
    constexpr std::int64_t kSpan = 3ll << 30;
    // The range runs from -2^31 up to, but not including, 2^30, so both bounds fit in an int
    // although the span does not.
    const int min = INT_MIN;
    const int max = static_cast<int>(min + kSpan);
    Random r(77);
    constexpr int kDraws = 30000;
    int lowThird = 0;
    std::array<int, 3> residue{};
    for (int i = 0; i < kDraws; ++i) {
        // Widened before subtracting because offsets reach 3 * 2^30 - 1, beyond INT_MAX.
        const std::int64_t offset = static_cast<std::int64_t>(r.Range(min, max)) - min;
        ASSERT_GE(offset, 0);
        ASSERT_LT(offset, kSpan);
        // Catches the modulo bias: 2^32 inputs folded onto 3 * 2^30 values would put half the
        // draws in the lowest third. The residue counts catch the other one, where one residue
        // would take half.
        if (offset < kSpan / 3) ++lowThird;
        ++residue[static_cast<std::size_t>(offset % 3)];
    }
    EXPECT_NEAR(lowThird / double(kDraws), 1.0 / 3, 0.03);
    for (int n : residue)
        EXPECT_NEAR(n / double(kDraws), 1.0 / 3, 0.03);
}

TEST(RandomTest, DrawsAreRoughlyUniform) {
    // Fixed seed: the statistic is the same on every run. 9 degrees of freedom; 40 is far out
    // in the tail, so only a real skew fails.
    constexpr int kDraws = 200000;
    Random r(8);
    std::vector<int> ints(10, 0), floats(10, 0);
    double sum = 0;
    for (int i = 0; i < kDraws; ++i) {
        ++ints[static_cast<std::size_t>(r.Range(0, 10))];
        const float v = r.Value();
        sum += v;
        // Value can return exactly 1, which would give index 10, so the top end is counted in the
        // last bucket.
        ++floats[std::min<std::size_t>(static_cast<std::size_t>(v * 10), 9)];
    }
    EXPECT_LT(ChiSquare(ints, kDraws), 40.0);
    EXPECT_LT(ChiSquare(floats, kDraws), 40.0);
    EXPECT_NEAR(sum / kDraws, 0.5, 0.005);
}

TEST(RandomTest, FloatRangeStaysWithinItsBoundsEitherWayRound) {
    struct Case {
        float a, b;
    };
    // The bounds are given in both orders. The full float range has a width that overflows to
    // infinity when computed in float, and 1000 to 1000.001 holds only a handful of floats, so
    // rounding could step past an end.
    const Case cases[] = {{0.0f, 1.0f},        {-2.5f, 7.25f},   {5.0f, -2.0f},       {3.0f, 3.0f},
                          {-FLT_MAX, FLT_MAX}, {1e-30f, 2e-30f}, {1000.0f, 1000.001f}};
    Random r(31);
    for (const Case& c : cases) {
        const float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        for (int i = 0; i < 5000; ++i) {
            const float v = r.Range(c.a, c.b);
            ASSERT_TRUE(std::isfinite(v)) << c.a << ".." << c.b;
            ASSERT_GE(v, lo) << c.a << ".." << c.b;
            ASSERT_LE(v, hi) << c.a << ".." << c.b;
        }
    }
    for (int i = 0; i < 1000; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(RandomTest, BothEndsOfTheUnitAndFloatRangesAreReached) {
    // Each end has a chance of 2^-24 per draw; this seed reaches both well within the bound.
    Random values(2), ranges(2);
    bool zero = false, one = false;
    // The bound is 16 times 2^24, so about 16 hits on each end are expected if it runs out; the
    // loop stops once both have been seen.
    for (std::int64_t i = 0; i < (1ll << 28) && !(zero && one); ++i) {
        const float v = values.Value();
        const float w = ranges.Range(-3.5f, 9.0f);  // one draw, same as Value
        // Both generators share a seed and advance one draw per pass, so an end of the unit range
        // must map exactly to the same end of the other range.
        if (v == 0.0f) {
            zero = true;
            ASSERT_EQ(w, -3.5f);
        } else if (v == 1.0f) {
            one = true;
            ASSERT_EQ(w, 9.0f);
        }
    }
    EXPECT_TRUE(zero);
    EXPECT_TRUE(one);
}

TEST(RandomTest, ShapesAreFilledUniformly) {
    // The share of points within half the radius is 1/4 in a disc and 1/8 in a ball; sampling
    // a direction and a uniform radius would give 1/2 for both.
    constexpr int kDraws = 40000;
    Random r(4);
    int innerCircle = 0, innerSphere = 0;
    double sumX = 0, sumY = 0, sumZ = 0;
    std::array<double, 4> squares{};
    for (int i = 0; i < kDraws; ++i) {
        const engine::Vec2 p = r.InsideUnitCircle();
        const float lc = p.x * p.x + p.y * p.y;
        ASSERT_LE(lc, 1.0f);
        // Compares squared lengths, so half the radius becomes 0.25 and no square root is needed.
        if (lc < 0.25f) ++innerCircle;

        const engine::Vec3 s = r.InsideUnitSphere();
        const float ls = s.x * s.x + s.y * s.y + s.z * s.z;
        ASSERT_LE(ls, 1.0f);
        if (ls < 0.25f) ++innerSphere;
        sumX += s.x;
        // The circle's two coordinates are added to the sphere's y and z sums, so three totals
        // check the centring of both shapes.
        sumY += s.y + p.y;
        sumZ += s.z + p.x;

        const engine::Quat q = r.Rotation();
        const float lq = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
        ASSERT_NEAR(lq, 1.0f, 1e-5f);
        squares[0] += q.w * q.w;
        squares[1] += q.x * q.x;
        squares[2] += q.y * q.y;
        squares[3] += q.z * q.z;
    }
    EXPECT_NEAR(innerCircle / double(kDraws), 0.25, 0.015);
    EXPECT_NEAR(innerSphere / double(kDraws), 0.125, 0.015);
    EXPECT_NEAR(sumX / kDraws, 0.0, 0.02);
    EXPECT_NEAR(sumY / kDraws, 0.0, 0.02);
    EXPECT_NEAR(sumZ / kDraws, 0.0, 0.02);
    // Uniform unit quaternions spread their length evenly: each component squared averages 1/4.
    for (double s : squares)
        EXPECT_NEAR(s / kDraws, 0.25, 0.01);
}

}  // namespace
