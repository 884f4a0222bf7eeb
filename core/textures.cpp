#include "core/textures.h"

#include <array>
#include <cstring>

#include "core/memory.h"
#include "core/palette.h"
#include "data/assets.h"
#include "platform/platform.h"

TextureState textures;

namespace {

// The successor of the very last source pixel, which lies outside the picture.
constexpr std::uint8_t colour_after_last_pixel = 82;

// The palette colour nearest to the average of two palette colours.
std::uint8_t match_between(const std::uint8_t* palette, std::uint8_t a, std::uint8_t b)
{
    std::array<std::uint8_t, 3> average{};
    for (int c = 0; c < 3; ++c) average[c] = static_cast<std::uint8_t>((palette[3 * a + c] + palette[3 * b + c]) / 2);
    return nearest_colour(average.data(), palette, 256);
}

std::uint8_t* enlarge(const std::uint8_t* palette, const std::uint8_t* source)
{
    std::uint8_t* texture = align_to_64k(high_alloc_or_exit(131072));
    std::uint8_t* const saved_top = get_high_pool_top();
    generate_texture(palette, source, 128, 128, texture);
    set_high_pool_top(saved_top);  // gives back the cache entries of this palette
    clear_colour_cache();
    return texture;
}

}  // namespace

void generate_texture(const std::uint8_t* palette, const std::uint8_t* source, int width, int height,
                      std::uint8_t* destination)
{
    clear_colour_cache();
    const int stride = 2 * width;
    const int last_pixel = width * height - 1;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = destination + 2 * y * stride;
        for (int x = 0; x < width; ++x) {
            const int i = y * width + x;
            const std::uint8_t a = source[i];
            // The next byte in storage order: the last pixel of a row pairs with the first
            // of the next.
            const std::uint8_t b = i == last_pixel ? colour_after_last_pixel : source[i + 1];
            row[2 * x] = a;
            row[2 * x + 1] = match_between(palette, a, b);
        }
    }
    for (int y = 0; y + 1 < height; ++y) {
        std::uint8_t* row = destination + (2 * y + 1) * stride;
        const std::uint8_t* above = row - stride;
        const std::uint8_t* below = row + stride;
        for (int x = 0; x < stride; ++x) row[x] = match_between(palette, above[x], below[x]);
    }
    std::uint8_t* last_row = destination + (2 * height - 1) * stride;
    std::memcpy(last_row, last_row - stride, static_cast<std::size_t>(stride));
}

void precalc_textures()
{
    textures.texture_a = enlarge(textures.palette_a, stored_picture(asset_texture_source_a).pixels);
    textures.texture_b = enlarge(textures.palette_b, stored_picture(asset_texture_source_b).pixels);
}
