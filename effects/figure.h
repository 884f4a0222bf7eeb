// The tumbling figure: the chrome figure flies in over the nebula, each frame blended into
// the screen so that it leaves trails, and the palette fades out at the end.
#pragma once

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
// Screen pixel = blend_table[frame pixel * 256 + screen pixel].
void blend_into_screen(const std::uint8_t* frame);

}  // namespace figure
