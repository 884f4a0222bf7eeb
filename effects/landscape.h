// The voxel landscape: a height map made from texture_a, a 128 x 128 window of it that
// drifts along a closed path, drawn as single dots in perspective behind a per-column
// horizon.
#pragma once

#include <array>
#include <cstdint>

namespace landscape {

// A MapCell is two bytes: height, then colour (a palette index).
constexpr std::uint32_t cell_bytes = 2;
constexpr int map_size = 256;
constexpr int window_size = 128;
constexpr std::uint32_t map_bytes = map_size * map_size * cell_bytes;           // 131072
constexpr std::uint32_t window_bytes = window_size * window_size * cell_bytes;  // 32768
constexpr std::uint32_t projection_block_bytes = 131072;                        // room to move up to 64 KB
constexpr std::uint32_t frame_bytes = 64000;
constexpr std::uint32_t part_frames = 560;
constexpr std::uint8_t horizon_start = 199;

// Entry r * 256 + h: min(199, floor(200 h / (r + 110))).
void build_projection_table(std::uint8_t* table);
// One cell per texel of `texture`: height floor((R + G + B) / 2) + 30 from its colour in
// `palette`, colour the texel.
void build_height_map(std::uint8_t* map, const std::uint8_t* texture, const std::uint8_t* palette);
void copy_view_window(std::uint8_t* window, const std::uint8_t* map, int row, int col);
// Draws the window, nearest row first, into a cleared FrameBuffer.
void render_landscape(std::uint8_t* frame, const std::uint8_t* window, const std::uint8_t* table);
// One step of the window's drift (once per drawn frame).
void advance_drift();
// Column step of window row r, in screen columns with a 16-bit fraction.
std::int32_t column_step(int r);

// The part's tables and the window's drift; at the program's start, no tables and the
// window at the start of its path.
struct LandscapeState {
    std::uint8_t* projection_table = nullptr;
    std::uint8_t* height_map = nullptr;
    std::uint8_t* view_window = nullptr;
    std::array<std::uint8_t, 320> ybuffer{};
    std::uint32_t window_phase_row = 0;
    std::uint32_t window_phase_col = 0;
    std::int32_t window_row = 0;
    std::int32_t window_col = 0;
};
extern LandscapeState landscape_state;

}  // namespace landscape
