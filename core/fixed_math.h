// Integer maths shared by the effects and the 3D renderer: the sine table (16.16, 4096
// steps a turn, cosine 1024 entries on), multiply-by-sine, the integer square root and a
// quotient in 32 bits where it fits them.
#pragma once

#include <array>
#include <cstdint>

// The maths' one table, built once at start-up.
struct FixedMathState {
    std::array<std::int32_t, 5120> sine_table{};
};
extern FixedMathState fixed_math;

void build_sine_table();
std::int32_t taylor_term(int n, std::int32_t x);
std::int32_t mul_sin(std::int32_t value, std::uint32_t angle);
std::uint32_t isqrt(std::uint32_t n);

// n / d truncated toward zero, for d > 0. When n fits 32 bits the division is a 32-bit
// one: the same quotient, and the quicker division.
constexpr std::int64_t truncated_quotient(std::int64_t n, std::int32_t d)
{
    if (n == static_cast<std::int32_t>(n)) return static_cast<std::int32_t>(n) / d;
    return n / d;
}
