// Palette upload through the DAC, nearest-colour matching with its cache, and the blend
// table built at start-up.
#pragma once

#include <array>
#include <cstdint>

// 256 entries of red, green, blue, each 0..63.
using Palette = std::array<std::uint8_t, 768>;

void set_palette(int first, int count, const std::uint8_t* rgb);

// The colour tables: the cache's bucket heads and square table, and the blend table.
struct ColourTablesState {
    // 32768 heads of 32-bit offsets from the block's start (0: empty), in the extended pool.
    std::uint8_t* cache_heads = nullptr;
    // d * d for d = -64..63, read at d + 64.
    std::array<std::int32_t, 128> difference_squares{};
    // 64 KB on a 64 KB boundary: index second * 256 + first.
    std::uint8_t* blend_table = nullptr;
};
extern ColourTablesState colour_tables;

void init_colour_cache();
void clear_colour_cache();
std::uint8_t nearest_colour(const std::uint8_t* wanted_rgb, const std::uint8_t* palette, int count);
std::uint8_t search_nearest_colour(const std::uint8_t* wanted_rgb, const std::uint8_t* palette, int count);

void build_blend_table();
