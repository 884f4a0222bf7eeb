// The two 256 x 256 textures enlarged at start-up from their 128 x 128 sources.
#pragma once

#include <cstdint>

extern std::uint8_t* texture_a;        // 64 KB on a 64 KB boundary, texel at v * 256 + u
extern std::uint8_t* texture_b;
extern const std::uint8_t* palette_a;  // 768 bytes each
extern const std::uint8_t* palette_b;

void precalc_textures();
// Back to the program's start: no textures, the palettes those of the stored sources.
void reset_texture_state();
void generate_texture(const std::uint8_t* palette, const std::uint8_t* source, int width, int height,
                      std::uint8_t* destination);
