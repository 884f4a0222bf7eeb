// The end part: the logo over a hidden picture of four regions, each region giving the
// logo one of the four colour ramps of the end palette.
#pragma once

#include <cstdint>

#include "render3d/fillers.h"

namespace end_part {

constexpr std::uint32_t band_block_size = 64400;

// The band picture; at the program's start, none.
struct EndPartState {
    std::uint8_t* band_background = nullptr;
};
extern EndPartState end_part_state;

// Pixel i = 32 * ((picture[i] - 1) mod 4): the first, black, entry of a band.
void build_band_background(const std::uint8_t* picture, std::uint8_t* bands);
// Over the frame's `rows`: screen = frame OR bands, then the frame is cleared.
void show_and_clear(std::uint8_t* frame, const std::uint8_t* bands, RowSpan rows);

}  // namespace end_part
