// The picture part: the file "chin" full screen, seen through a spinning logo that
// recolours whatever lies behind it.
#pragma once

#include <cstdint>

namespace picture {

// "chin": a 10-byte header, 768 bytes of palette, 64000 pixels.
constexpr std::uint32_t picture_file_size = 64778;
constexpr std::uint32_t palette_offset = 10;
constexpr std::uint32_t pixel_offset = 778;
constexpr int blend_levels = 32;  // face colours 0..31 are the rows of the table

// "chin" as read; at the program's start, not read.
struct PictureState {
    std::uint8_t* picture_buffer = nullptr;
};
extern PictureState picture_state;

// True when "chin" opens and holds at least the picture's 64778 bytes. Reads through the
// file layer's transfer buffer, so it takes no memory of its own.
bool picture_file_ready();
// Reads "chin" into `destination` (64778 bytes; what the file lacks stays 0) and keeps
// the low 6 bits of each palette component, as the DAC does.
void read_picture_file(std::uint8_t* destination);
// Fills span_blend_table rows 0..31: entry [L][p] is the colour of `palette` nearest to
// (63 - B, max(0, 63 - G - L), min(63, B + L)) of entry p. Takes the table's 64 KB
// aligned block; the colour cache entries made on the way are given back.
void build_span_blend_table(const std::uint8_t* palette);

}  // namespace picture
