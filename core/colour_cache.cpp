// Nearest-colour matching and its cache. The cache lives in the extended pool: a block of
// 32768 bucket heads, and entries of 12 bytes taken one by one as new colours are met.
// Links are 32-bit offsets from the start of the head block (0: none); every entry is
// taken after the head block, so an entry's offset is never 0.
#include <cstring>

#include "core/memory.h"
#include "core/palette.h"
#include "platform/platform.h"

namespace {

constexpr std::uint32_t bucket_count = 32768;
constexpr std::uint32_t head_block_size = bucket_count * 4;
// CacheEntry: next, colour (red | green << 8 | blue << 16), palette index.
constexpr std::uint32_t entry_size = 12;
constexpr std::uint32_t entry_next = 0;
constexpr std::uint32_t entry_colour = 4;
constexpr std::uint32_t entry_index = 8;

std::uint32_t load32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void store32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

std::uint32_t offset_of(const std::uint8_t* entry)
{
    const auto address = reinterpret_cast<std::uintptr_t>(entry);
    return static_cast<std::uint32_t>(address - reinterpret_cast<std::uintptr_t>(colour_tables.cache_heads));
}

std::uint32_t bucket_key(const std::uint8_t* rgb)
{
    return (rgb[2] & 31u) * 1024 + (rgb[1] & 31u) * 32 + (rgb[0] & 31u);
}

// Components are 6-bit, so the difference lies in -63..63; the mask keeps a stray
// out-of-range component from reading outside the table.
std::uint32_t square_of_difference(std::uint8_t palette_component, std::uint8_t wanted_component)
{
    const int d = palette_component - wanted_component;
    return static_cast<std::uint32_t>(colour_tables.difference_squares[static_cast<std::uint32_t>(d + 64) & 127]);
}

}  // namespace

ColourTablesState colour_tables;

void init_colour_cache()
{
    colour_tables.cache_heads = high_alloc_or_exit(head_block_size);
    clear_colour_cache();
    for (int d = -64; d < 64; ++d) colour_tables.difference_squares[static_cast<std::size_t>(d + 64)] = d * d;
}

void clear_colour_cache() { std::memset(colour_tables.cache_heads, 0, head_block_size); }

std::uint8_t search_nearest_colour(const std::uint8_t* wanted_rgb, const std::uint8_t* palette, int count)
{
    std::uint32_t best_distance = 0xFFFFFFFF;
    int best_index = 0;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* entry = palette + 3 * i;
        const std::uint32_t distance = square_of_difference(entry[0], wanted_rgb[0]) +
                                       square_of_difference(entry[1], wanted_rgb[1]) +
                                       square_of_difference(entry[2], wanted_rgb[2]);
        if (distance == 0) return static_cast<std::uint8_t>(i);  // first exact match wins
        if (distance <= best_distance) {                         // last of equal distances wins
            best_distance = distance;
            best_index = i;
        }
    }
    return static_cast<std::uint8_t>(best_index);
}

std::uint8_t nearest_colour(const std::uint8_t* wanted_rgb, const std::uint8_t* palette, int count)
{
    const std::uint32_t colour = wanted_rgb[0] | (wanted_rgb[1] << 8) | (wanted_rgb[2] << 16);
    std::uint8_t* head = colour_tables.cache_heads + 4 * bucket_key(wanted_rgb);
    for (std::uint32_t link = load32(head); link != 0;) {
        const std::uint8_t* entry = colour_tables.cache_heads + link;
        if (load32(entry + entry_colour) == colour) return static_cast<std::uint8_t>(load32(entry + entry_index));
        link = load32(entry + entry_next);
    }
    const std::uint8_t index = search_nearest_colour(wanted_rgb, palette, count);
    std::uint8_t* entry = high_alloc_or_exit(entry_size);
    store32(entry + entry_next, load32(head));
    store32(entry + entry_colour, colour);
    store32(entry + entry_index, index);
    store32(head, offset_of(entry));
    return index;
}
