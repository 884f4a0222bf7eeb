// Integer helpers shared by the makers of the two texture sources: fixed-point 1.0 is
// 4096 (Q12) throughout, so every result is the same on every machine.
#pragma once

#include <cstdint>
#include <vector>

namespace texture_assets {

constexpr int size = 128;  // both sources are 128 x 128
constexpr std::int64_t one = 4096;

// Floor of the square root.
std::int64_t isqrt(std::int64_t n);

// A well-mixed 32-bit hash of three integers.
std::uint32_t hash3(std::uint32_t a, std::uint32_t b, std::uint32_t c);

// Gradient noise at pixel (x, y) with cells of `cell` pixels (a power of two up to 128),
// repeating every 128 pixels in both directions; about -1..1 in Q12.
std::int64_t gradient_noise(int x, int y, int cell, std::uint32_t seed);

// 6t^5 - 15t^4 + 10t^3 for t in 0..one.
std::int64_t fade(std::int64_t t);

// A colour ramp key: palette index and its 6-bit components.
struct RampKey {
    int index;
    int red, green, blue;
};
// Fills palette entries keys.front().index .. keys.back().index by straight lines between
// the keys (rounded to the nearest step); other entries stay as they were.
void fill_ramp(std::vector<std::uint8_t>& palette768, const std::vector<RampKey>& keys);

}  // namespace texture_assets
