// The tumbling figure: the chrome figure flies in over the nebula, each frame blended into
// the screen so that it leaves trails, and the palette fades out at the end.
#pragma once

#include <array>
#include <cstdint>

namespace figure {

constexpr std::uint32_t fade_start_frame = 1150;
constexpr std::uint16_t cue_position = 8;  // the music cue: order position 8, then row 35
constexpr std::uint16_t cue_row = 35;

// The fade; at the program's start, full brightness.
struct FigureState {
    // 255: full brightness (the DAC is left alone); 0..254 scale the palette by level / 256;
    // negative ends the part.
    std::int32_t fade_level = 255;
};
extern FigureState figure_state;

// Once per elapsed frame, after the motion step: the fade runs from frame 1150 on.
void figure_step();
// Writes palette_b scaled by level / 256 (rounded down) to the DAC from entry 0.
void write_faded_palette(std::int32_t level);
// Puts the figure into the textured renderer as its one object, at its script's start,
// with its buffers, decoded faces and normals.
void prepare_figure_object();
// One flag for each group of 8 screen pixels: set when the last blend left the group as it
// was while the frame showed only the background there.
using SettledGroups = std::array<std::uint8_t, 64000 / 8>;
// Screen pixel = blend_table[frame pixel * 256 + screen pixel]. A settled group whose frame
// pixels are the background's again is left alone: the same pixels through the same table
// would leave it as it is once more. `settled` starts all clear and is kept up to date.
void blend_into_screen(const std::uint8_t* frame, const std::uint8_t* background, SettledGroups& settled);

}  // namespace figure
