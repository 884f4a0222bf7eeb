// Integer maths shared by the effects and the 3D renderer: the sine table (16.16, 4096
// steps a turn, cosine 1024 entries on), multiply-by-sine and the integer square root.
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
