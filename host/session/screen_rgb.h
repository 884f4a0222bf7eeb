// The screen as RGB bytes, for pictures a host writes: mode 13h's 320 x 200 palette
// indices through the DAC, each 6-bit component widened to 8 bits.
#pragma once

#include <array>
#include <cstdint>

constexpr int screen_width = 320;
constexpr int screen_height = 200;
using ScreenRgb = std::array<std::uint8_t, screen_width * screen_height * 3>;

// The screen as the DAC shows it now.
void current_screen_rgb(ScreenRgb& rgb);
// The same for a copy of the screen: 64000 pixels and the 768-byte DAC.
void screen_rgb(const std::uint8_t* pixels, const std::uint8_t* dac, ScreenRgb& rgb);
