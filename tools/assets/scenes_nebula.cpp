// The nebula behind the tumbling figure, in the colours of texture source B. That palette
// climbs from black through deep blues and violets to white, so a pixel's index is its
// brightness: the picture is made as a brightness field. Drifting clouds of gas (warped
// fractal noise) glow around a few bright cores, thin dark lanes cut through them, and
// stars are scattered over everything. The middle, where the figure settles, stays dark
// under a cloud of dust, so the chrome figure reads clearly in front of it. Arithmetic
// is in Q12 (4096 = 1.0).
#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>

#include "tools/assets/asset.h"
#include "tools/assets/textures_common.h"

namespace {

using namespace texture_assets;

constexpr int width = 320, height = 200;

// Smooth value noise on a lattice of one unit, 0..one; x and y in Q12 lattice units.
std::int64_t value_noise(std::int64_t x, std::int64_t y, std::uint32_t seed)
{
    const std::int64_t ix = x >> 12, iy = y >> 12;
    const std::int64_t fx = fade(x & (one - 1)), fy = fade(y & (one - 1));
    const auto corner = [&](std::int64_t cx, std::int64_t cy) {
        return static_cast<std::int64_t>(hash3(static_cast<std::uint32_t>(cx), static_cast<std::uint32_t>(cy), seed) >>
                                         20);
    };
    const std::int64_t top = corner(ix, iy) * (one - fx) + corner(ix + 1, iy) * fx;
    const std::int64_t bottom = corner(ix, iy + 1) * (one - fx) + corner(ix + 1, iy + 1) * fx;
    return (top * (one - fy) + bottom * fy) / one / one;
}

// Five octaves, each half the size and half the weight of the one before; 0..one.
std::int64_t fractal(std::int64_t x, std::int64_t y, std::uint32_t seed)
{
    std::int64_t sum = 0, weight = one / 2, total = 0;
    for (int octave = 0; octave < 5; ++octave) {
        sum += value_noise(x, y, seed + static_cast<std::uint32_t>(octave) * 101) * weight;
        total += weight;
        weight /= 2;
        // Each octave is also shifted so that the lattices do not line up.
        x = x * 2 + 1733 * one / 1000;
        y = y * 2 + 2917 * one / 1000;
    }
    return sum / total;
}

struct Core {
    int x, y;      // pixels
    int radius;    // pixels
    int strength;  // brightness added at the centre, 0..255
};
constexpr std::array<Core, 4> cores{{
    {92, 70, 60, 190},
    {238, 132, 70, 170},
    {178, 52, 30, 110},
    {40, 168, 36, 90},
}};

std::vector<std::uint8_t> texture_b_palette()
{
    for (const RegisteredAsset& asset : registered_assets())
        if (asset.file_name == "texture_source_b.rix") {
            const Bytes file = asset.maker().bytes;
            return {file.begin() + 10, file.begin() + 778};
        }
    throw std::runtime_error("texture_source_b.rix has no maker");
}

// Brightness of the gas at a pixel, in Q12 brightness units (0..255 * one).
std::int64_t gas(int px, int py)
{
    // Lattice units: about 80 pixels per cell for the broad shapes.
    const std::int64_t x = static_cast<std::int64_t>(px) * one / 80;
    const std::int64_t y = static_cast<std::int64_t>(py) * one / 80;
    // Domain warp: the clouds swirl along a second noise field.
    const std::int64_t wx = x + (fractal(x, y, 11) - one / 2) * 3;
    const std::int64_t wy = y + (fractal(x + 5 * one, y + 3 * one, 23) - one / 2) * 3;
    const std::int64_t cloud = fractal(wx, wy, 37);
    // Only the denser part of the field glows; squared for soft edges and bright folds.
    const std::int64_t dense = std::max<std::int64_t>(0, cloud - one * 40 / 100) * one / (one * 60 / 100);
    std::int64_t light = dense * 140 + cloud * 24;
    // Glowing cores light the gas around them.
    std::int64_t glow = 0;
    for (const Core& c : cores) {
        const std::int64_t dx = px - c.x, dy = py - c.y;
        const std::int64_t r2 = (dx * dx + dy * dy) * one / (static_cast<std::int64_t>(c.radius) * c.radius);
        const std::int64_t falloff = one * one / (one + r2 * 3);  // 1 / (1 + 3 r^2)
        glow += falloff * c.strength;
    }
    light += glow * (one / 3 + dense * 2) / one;
    // Dark lanes of dust: thin ridges of another noise field absorb the light.
    const std::int64_t lane = fractal(wx * 2 + 7 * one, wy * 2, 59);
    const std::int64_t ridge = one - std::min<std::int64_t>(one, std::abs(lane - one / 2) * 5);
    light = light * (one - ridge * 6 / 10) / one;
    // A dark cloud of dust fills the middle, where the figure comes to rest, so that its
    // chrome reads against it; the glowing gas keeps to the sides.
    const std::int64_t cx = (px - 160) * one / 130, cy = (py - 100) * one / 95;
    const std::int64_t r2 = (cx * cx + cy * cy) / one;
    const std::int64_t clear = std::min<std::int64_t>(one, r2 * r2 / one);
    light = light * (one / 4 + clear * 3 / 4) / one;
    return std::min<std::int64_t>(light, 230 * one);
}

AssetOutput make_nebula()
{
    constexpr std::array<std::array<int, 4>, 4> bayer{{{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            std::int64_t light = gas(px, py);
            // Stars: one pixel in about 90, most faint, a few bright with a small halo.
            const std::uint32_t h = hash3(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py), 71);
            if (h % 90 == 0) light += static_cast<std::int64_t>(40 + (h >> 24) % 120) * one;
            for (const auto [sx, sy] :
                 {std::array<int, 2>{52, 22}, {131, 160}, {280, 38}, {300, 180}, {18, 110}, {205, 95}}) {
                const int d = std::abs(px - sx) + std::abs(py - sy);
                if (d == 0) light += 255 * one;
                else if (d == 1) light += 120 * one;
                else if ((px == sx || py == sy) && d <= 4) light += (70 - 15 * d) * one;
            }
            // Ordered dithering keeps the soft gradients free of bands.
            const std::int64_t level = (light + bayer[py & 3][px & 3] * one / 16) / one;
            pixels[static_cast<std::size_t>(py) * width + px] =
                static_cast<std::uint8_t>(std::min<std::int64_t>(level, 255));
        }
    const std::vector<std::uint8_t> palette = texture_b_palette();
    AssetOutput out{make_rix(width, height, palette, pixels), {}};
    out.previews.push_back(preview_indexed("nebula.png", width, height, palette, pixels, 2));
    return out;
}

const bool registered = register_asset("nebula.rix", make_nebula);

}  // namespace
