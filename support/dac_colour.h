// The VGA DAC's colours on today's screens: a 6-bit component (0..63) as the 8 bits
// (0..255) of a picture. Every picture made from a palette (the hosts' screens, the
// screenshots and recordings, the asset makers' previews and dithering) widens it so.
#pragma once

#include <cstdint>

// round(v * 255 / 63); only the low 6 bits of v count, as in the DAC.
constexpr std::uint8_t dac_to_8bit(std::uint8_t v) { return static_cast<std::uint8_t>(((v & 63) * 255 + 31) / 63); }
