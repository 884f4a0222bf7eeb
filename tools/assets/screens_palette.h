// The palette shared by the background picture and the intro's logo overlay, and the
// index ranges the two pictures use.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assets/textures_common.h"

namespace screens_palette {

constexpr int picture_width = 320;
constexpr int picture_height = 200;

// The background's four regions.
constexpr std::uint8_t first_region = 1;
constexpr int regions = 4;
// The text pen.
constexpr std::uint8_t pen = 16;
// The logo's own shades.
constexpr std::uint8_t logo_outline = 5;
constexpr std::uint8_t logo_shadow = 6;
constexpr std::uint8_t logo_side = 7;  // the letters' depth, near and far
constexpr std::uint8_t logo_side_far = 8;
constexpr std::uint8_t face_first = 32;  // 64 entries: the letter faces, top to bottom
constexpr int face_shades = 64;
constexpr std::uint8_t bevel_first = 96;  // 64 entries: the bevels, darkest to brightest
constexpr int bevel_shades = 64;

// 768 bytes of 6-bit components.
std::vector<std::uint8_t> make_palette();

// The background's pixels (made by the background's maker; the logo's preview lays the
// logo over them).
std::vector<std::uint8_t> make_background_pixels();

// The logo's first letter alone, in the middle of a picture of the screen's size, with
// its depth, shadow and a glint (index 0 elsewhere).
std::vector<std::uint8_t> make_logo_initial_pixels();

// Integer square root (floor).
using texture_assets::isqrt;

}  // namespace screens_palette
