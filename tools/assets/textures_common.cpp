#include "tools/assets/textures_common.h"

#include <array>

namespace texture_assets {

std::int64_t isqrt(std::int64_t n)
{
    if (n <= 0) return 0;
    std::int64_t r = 0;
    std::int64_t bit = std::int64_t{1} << 62;
    while (bit > n) bit >>= 2;
    while (bit != 0) {
        if (n >= r + bit) {
            n -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    return r;
}

std::uint32_t hash3(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

std::int64_t fade(std::int64_t t)
{
    const std::int64_t t3 = t * t / one * t / one;
    const std::int64_t inner = t * (6 * t - 15 * one) / one + 10 * one;
    return t3 * inner / one;
}

namespace {

// Sixteen unit directions in Q8.
constexpr std::array<std::array<int, 2>, 16> gradients = {{
    {256, 0},
    {237, 98},
    {181, 181},
    {98, 237},
    {0, 256},
    {-98, 237},
    {-181, 181},
    {-237, 98},
    {-256, 0},
    {-237, -98},
    {-181, -181},
    {-98, -237},
    {0, -256},
    {98, -237},
    {181, -181},
    {237, -98},
}};

}  // namespace

std::int64_t gradient_noise(int x, int y, int cell, std::uint32_t seed)
{
    const int period = size / cell;
    const int cx = x / cell, cy = y / cell;
    const std::int64_t fx = (x % cell) * one / cell;
    const std::int64_t fy = (y % cell) * one / cell;
    const auto corner = [&](int dx, int dy) {
        const auto& g = gradients[hash3(static_cast<std::uint32_t>((cx + dx) % period),
                                        static_cast<std::uint32_t>((cy + dy) % period), seed) &
                                  15];
        return (g[0] * (fx - dx * one) + g[1] * (fy - dy * one)) / 256;
    };
    const std::int64_t wx = fade(fx), wy = fade(fy);
    const std::int64_t top = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * wx / one;
    const std::int64_t bottom = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * wx / one;
    return top + (bottom - top) * wy / one;
}

void fill_ramp(std::vector<std::uint8_t>& palette, const std::vector<RampKey>& keys)
{
    for (std::size_t k = 0; k + 1 < keys.size(); ++k) {
        const RampKey& a = keys[k];
        const RampKey& b = keys[k + 1];
        const int span = b.index - a.index;
        for (int i = a.index; i <= b.index; ++i) {
            const int t = i - a.index;
            const auto mix = [&](int from, int to) {
                return static_cast<std::uint8_t>((from * (span - t) * 2 + to * t * 2 + span) / (2 * span));
            };
            palette[3 * i + 0] = mix(a.red, b.red);
            palette[3 * i + 1] = mix(a.green, b.green);
            palette[3 * i + 2] = mix(a.blue, b.blue);
        }
    }
}

}  // namespace texture_assets
