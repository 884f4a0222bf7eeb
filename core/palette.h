// Palette upload through the DAC, nearest-colour matching with its cache, and the blend
// table built at start-up.
#pragma once

#include <array>
#include <cstdint>

// 256 entries of red, green, blue, each 0..63.
using Palette = std::array<std::uint8_t, 768>;

void set_palette(int first, int count, const std::uint8_t* rgb);

void init_colour_cache();
// Back to the program's start: no cache yet, its square table empty.
void reset_colour_cache_state();
void clear_colour_cache();
std::uint8_t nearest_colour(const std::uint8_t* wanted_rgb, const std::uint8_t* palette, int count);
std::uint8_t search_nearest_colour(const std::uint8_t* wanted_rgb, const std::uint8_t* palette, int count);

// 64 KB on a 64 KB boundary: index second * 256 + first.
extern std::uint8_t* blend_table;
void build_blend_table();
void reset_blend_table_state();
