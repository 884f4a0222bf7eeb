// A booted test machine with the tables the 3D parts need, the keyboard handler and the
// frame timer running, for the part tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Fresh machine; sine table, colour cache, textures, the textured renderer's tables and
// the blend table as start-up makes them; keyboard handler and frame timer installed.
void boot_part_machine();

// Presses Esc `frames` frames from now.
void press_escape_in(std::int64_t frames);

// The DAC uploads seen on the bus: each begins with a write of the index port.
std::vector<std::vector<std::uint8_t>> dac_uploads(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& writes);

// A picture file in the stored layout: header, palette, pixels (any length given).
std::string picture_file_bytes(const std::vector<std::uint8_t>& palette, const std::vector<std::uint8_t>& pixels);
