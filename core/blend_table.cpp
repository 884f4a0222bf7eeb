#include <array>

#include "core/memory.h"
#include "core/palette.h"
#include "core/textures.h"
#include "platform/platform.h"

void build_blend_table()
{
    clear_colour_cache();
    colour_tables.blend_table = align_to_64k(high_alloc_or_exit(131072));
    for (std::uint32_t index = 0; index < 65536; ++index) {
        const std::uint8_t* first = textures.palette_b + 3 * (index & 255);
        const std::uint8_t* second = textures.palette_b + 3 * (index >> 8);
        // 180/256 of the first plus 75/256 of the second; the weights sum to 255.
        std::array<std::uint8_t, 3> mix{};
        for (int c = 0; c < 3; ++c) mix[c] = static_cast<std::uint8_t>((180 * first[c] + 75 * second[c]) / 256);
        colour_tables.blend_table[index] = nearest_colour(mix.data(), textures.palette_b, 256);
    }
}
