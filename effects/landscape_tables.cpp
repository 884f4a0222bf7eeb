// The landscape's two tables, built once when the part starts.
#include "core/palette.h"
#include "effects/landscape.h"

namespace landscape {

void build_projection_table(std::uint8_t* table)
{
    for (std::uint32_t r = 0; r < 256; ++r)
        for (std::uint32_t h = 0; h < 256; ++h) {
            const std::uint32_t row = 200 * h / (r + 110);
            table[r * 256 + h] = static_cast<std::uint8_t>(row >= 200 ? 199 : row);
        }
}

void build_height_map(std::uint8_t* map, const std::uint8_t* texture, const std::uint8_t* palette)
{
    for (std::uint32_t i = 0; i < map_size * map_size; ++i) {
        const std::uint8_t colour = texture[i];
        const std::uint8_t* rgb = palette + colour * 3;
        map[i * cell_bytes] = static_cast<std::uint8_t>((rgb[0] + rgb[1] + rgb[2]) / 2 + 30);
        map[i * cell_bytes + 1] = colour;
    }
}

}  // namespace landscape
