// The lines of a `--trace` file, and the show's parts found in them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TraceLine {
    std::int64_t frame = 0;
    unsigned mode = 0, position = 0, row = 0;
    std::uint32_t pixels = 0, dac = 0;
};

std::vector<TraceLine> parse_trace(const std::string& text);

// Where a part of the show begins: the first retrace that shows it.
struct PartStart {
    std::string name;
    std::int64_t first_frame = 0;
};

// Finds the parts of a run by the pictures and palettes they put up: start-up (before
// mode 13h), the intro, each effect by its palette, and each text page by its first
// picture, the bare background in the background's palette. `picture_palette` is the
// loaded picture's (768 bytes of 6-bit components). Reads the texture palettes the show
// computes, so the show's start-up must have run in this process.
std::vector<PartStart> find_parts(const std::vector<TraceLine>& trace, const std::uint8_t* picture_palette);
// The name of the part that `frame` falls in.
std::string part_of(const std::vector<PartStart>& parts, std::int64_t frame);
