#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "core/fixed_math.h"

namespace {

class SineTable : public ::testing::Test {
protected:
    void SetUp() override { build_sine_table(); }
};

TEST_F(SineTable, ListedEntries)
{
    struct Case {
        int index;
        std::int32_t value;
    };
    const Case cases[] = {{0, 0},         {1, 100},       {2, 201},      {100, 10013},  {256, 25079}, {511, 46269},
                          {512, 46341},   {1023, 65535},  {1024, 65536}, {1536, 46340}, {2048, 0},    {2560, -46340},
                          {3072, -65536}, {3584, -46341}, {4095, -100},  {4096, 0},     {5119, 65535}};
    for (const Case& c : cases) EXPECT_EQ(fixed_math.sine_table[c.index], c.value) << "entry " << c.index;
}

TEST_F(SineTable, OddSymmetryAndCosineCopy)
{
    for (int k = 1; k <= 2047; ++k) EXPECT_EQ(fixed_math.sine_table[4096 - k], -fixed_math.sine_table[k]) << "k " << k;
    for (int k = 0; k < 1024; ++k) EXPECT_EQ(fixed_math.sine_table[4096 + k], fixed_math.sine_table[k]) << "k " << k;
}

TEST_F(SineTable, WithinOneOfTheRoundedTrueSine)
{
    const double pi = std::acos(-1.0);
    for (int k = 0; k < 5120; ++k) {
        const double exact = std::round(std::sin(2.0 * pi * k / 4096.0) * 65536.0);
        EXPECT_LE(std::abs(fixed_math.sine_table[k] - exact), 1.0) << "entry " << k;
    }
}

TEST(TaylorTerm, TruncatedPowerOverFactorial)
{
    // x = 0.5 in 2.30: 0.5^2 / 2 = 1/8 and 0.5^3 / 6 = 1/48, both truncated.
    const std::int32_t half = 1 << 29;
    EXPECT_EQ(taylor_term(2, half), (1 << 30) / 8);
    EXPECT_EQ(taylor_term(3, half), (1 << 27) / 6);
    // The two highest terms vanish at the largest argument the table uses.
    EXPECT_EQ(taylor_term(12, 512 * 1647094), 0);
    EXPECT_EQ(taylor_term(13, 512 * 1647094), 0);
}

TEST_F(SineTable, MulSin)
{
    struct Case {
        std::int32_t value;
        std::uint32_t angle;
        std::int32_t expected;
    };
    const Case cases[] = {
        {64, 1024, 64},
        {64, 3072, -64},
        {64, 512, 45},
        {64, 4096 + 1024, 64},  // angles keep their low 12 bits
        {64, 0xFFFFF000u + 3072, -64},
        {-64, 1024, -64},
        {64, 4095, -1},            // -100 * 64 / 65536 rounds towards minus infinity
        {1 << 20, 1024, 1 << 20},  // a product beyond 32 bits before the shift
    };
    for (const Case& c : cases) EXPECT_EQ(mul_sin(c.value, c.angle), c.expected) << c.value << ", " << c.angle;
}

TEST(Isqrt, ListedValuesAndEdges)
{
    struct Case {
        std::uint32_t n, root;
    };
    const Case cases[] = {{0, 0},
                          {1, 1},
                          {2, 1},
                          {3, 1},
                          {4, 2},
                          {255, 15},
                          {256, 16},
                          {257, 16},
                          {65535, 255},
                          {65536, 256},
                          {225, 15},
                          {226, 15},
                          {224, 14},             // leading byte at a table entry
                          {0xE0FFFFFFu, 61439},  // leading byte 224, just below 15^2
                          {0xFFFE0001u, 65535},  // 65535^2
                          {0xFFFE0000u, 65534},
                          {4294967295u, 65535}};
    for (const Case& c : cases) EXPECT_EQ(isqrt(c.n), c.root) << c.n;
}

TEST(Isqrt, FloorOfTheRootForRandomInputs)
{
    std::mt19937 rng(12345);
    for (int i = 0; i < 1'000'000; ++i) {
        // Spread the inputs over every byte length, not only over large numbers.
        const std::uint32_t n = rng() >> (rng() % 32);
        const std::uint64_t r = isqrt(n);
        ASSERT_LE(r * r, n) << n;
        ASSERT_GT((r + 1) * (r + 1), n) << n;
    }
}

TEST(Isqrt, PerfectSquaresAndTheirNeighbours)
{
    for (std::uint64_t r = 1; r < 65536; r += 97) {
        const auto square = static_cast<std::uint32_t>(r * r);
        EXPECT_EQ(isqrt(square), r);
        EXPECT_EQ(isqrt(square - 1), r - 1);
    }
}

// Around the edges of the 32-bit range and far beyond it, with divisors from 1 to the
// largest, the quotient is the plain 64-bit division's.
TEST(TruncatedQuotient, EqualsThe64BitDivision)
{
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    const std::int64_t dividends[] = {0,
                                      1,
                                      -1,
                                      39,
                                      -39,
                                      high - 1,
                                      high,
                                      high + 1,
                                      low + 1,
                                      low,
                                      low - 1,
                                      1LL << 40,
                                      -(1LL << 40),
                                      (1LL << 47) - 1,
                                      -(1LL << 47) + 1,
                                      std::numeric_limits<std::int64_t>::max(),
                                      std::numeric_limits<std::int64_t>::min() + 1};
    const std::int32_t divisors[] = {1, 2, 3, 7, 39, 256, 65535, 65536, std::numeric_limits<std::int32_t>::max()};
    for (const std::int64_t n : dividends)
        for (const std::int32_t d : divisors) EXPECT_EQ(truncated_quotient(n, d), n / d) << n << " / " << d;
}

}  // namespace
