// Texture source A: a seamlessly tiling terrain relief. Fractal gradient noise on a
// 128 x 128 torus gives the height; the palette climbs from deep water through sand,
// grass and rock to snow, with the sum of the components rising with the index, so that
// a brighter pixel is always a higher one. Index 0 is black and unused by the relief.
#include <algorithm>
#include <array>

#include "tools/assets/asset.h"
#include "tools/assets/textures_common.h"

namespace {

using namespace texture_assets;

constexpr std::uint32_t seed = 0x7E5A11u;

std::vector<std::int64_t> relief()
{
    // Cell sizes from a quarter of the tile down to two pixels.
    constexpr std::array<std::array<int, 2>, 6> octaves = {{{64, 36}, {32, 28}, {16, 14}, {8, 6}, {4, 3}, {2, 1}}};
    std::vector<std::int64_t> height(size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::int64_t h = 0;
            for (std::uint32_t o = 0; o < octaves.size(); ++o)
                h += gradient_noise(x, y, octaves[o][0], seed + o) * octaves[o][1];
            height[static_cast<std::size_t>(y) * size + x] = h;
        }
    return height;
}

std::vector<std::uint8_t> terrain_palette()
{
    std::vector<std::uint8_t> palette(768, 0);
    fill_ramp(palette, {
                           {1, 0, 1, 9},  // deep water
                           {46, 2, 9, 26},
                           {60, 8, 20, 33},  // shallows
                           {63, 11, 23, 30},
                           {65, 28, 25, 12},  // wet sand
                           {72, 31, 28, 13},  // dry sand
                           {75, 20, 40, 14},  // lowland grass
                           {96, 24, 42, 14},
                           {112, 30, 42, 16},  // upland grass
                           {120, 34, 32, 26},  // rock
                           {150, 40, 38, 33},
                           {180, 49, 47, 44},
                           {190, 56, 57, 60},  // snow
                           {255, 63, 63, 63},
                       });
    return palette;
}

AssetOutput make_texture_source_a()
{
    const std::vector<std::int64_t> height = relief();
    const auto [low, high] = std::minmax_element(height.begin(), height.end());
    std::vector<std::uint8_t> pixels(height.size());
    for (std::size_t i = 0; i < height.size(); ++i) {
        // 0..one, then bent (between t and t^1.5) so that valleys widen and peaks sharpen.
        const std::int64_t t = (height[i] - *low) * one / (*high - *low);
        const std::int64_t bent = (t + t * isqrt(t * one) / one) / 2;
        pixels[i] = static_cast<std::uint8_t>(1 + bent * 254 / one);
    }
    const std::vector<std::uint8_t> palette = terrain_palette();

    AssetOutput out{make_rix(size, size, palette, pixels), {}};
    out.previews.push_back(preview_indexed("texture_source_a.png", size, size, palette, pixels, 2));
    // Four copies side by side, to check that the edges meet.
    std::vector<std::uint8_t> tiled(4 * pixels.size());
    for (int y = 0; y < 2 * size; ++y)
        for (int x = 0; x < 2 * size; ++x)
            tiled[static_cast<std::size_t>(y) * 2 * size + x] =
                pixels[static_cast<std::size_t>(y % size) * size + x % size];
    out.previews.push_back(preview_indexed("texture_source_a_tiled.png", 2 * size, 2 * size, palette, tiled, 2));
    return out;
}

const bool registered = register_asset("texture_source_a.rix", make_texture_source_a);

}  // namespace
