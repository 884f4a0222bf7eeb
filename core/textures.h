// The two 256 x 256 textures enlarged at start-up from their 128 x 128 sources.
#pragma once

#include <cstdint>

#include "data/assets.h"

// The two textures and their palettes; before precalc_textures, no textures.
struct TextureState {
    std::uint8_t* texture_a = nullptr;  // 64 KB on a 64 KB boundary, texel at v * 256 + u
    std::uint8_t* texture_b = nullptr;
    const std::uint8_t* palette_a = stored_picture(asset_texture_source_a).palette;  // 768 bytes each
    const std::uint8_t* palette_b = stored_picture(asset_texture_source_b).palette;
};
extern TextureState textures;

void precalc_textures();
void generate_texture(const std::uint8_t* palette, const std::uint8_t* source, int width, int height,
                      std::uint8_t* destination);
