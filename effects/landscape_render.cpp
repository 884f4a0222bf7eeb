// One landscape frame: the window copied out of the map, then its 16384 samples drawn as
// dots, nearest row first, each only where it rises above what its column already shows.
#include <cstring>

#include "core/fixed_math.h"
#include "effects/landscape.h"

namespace landscape {

LandscapeState landscape_state;

namespace {

constexpr int screen_width = 320;
constexpr std::uint32_t window_row_bytes = window_size * cell_bytes;
constexpr std::uint32_t map_row_bytes = map_size * cell_bytes;

}  // namespace

std::int32_t column_step(int r) { return 18432000 / (r + 110); }

void copy_view_window(std::uint8_t* window, const std::uint8_t* map, int row, int col)
{
    for (int r = 0; r < window_size; ++r)
        std::memcpy(window + r * window_row_bytes, map + (row + r) * map_row_bytes + col * cell_bytes,
                    window_row_bytes);
}

void render_landscape(std::uint8_t* frame, const std::uint8_t* window, const std::uint8_t* table)
{
    landscape_state.ybuffer.fill(horizon_start);
    for (int r = 0; r < window_size; ++r) {
        const std::int32_t step = column_step(r);
        std::int32_t x = 160 * 65536 - 64 * step;  // the row's middle on column 160
        const std::uint8_t* cells = window + r * window_row_bytes;
        const std::uint8_t* projection = table + r * 256;
        for (int k = 0; k < window_size; ++k, x += step) {
            const std::int32_t column = x >> 16;
            if (column < 0 || column >= screen_width) continue;
            const std::uint8_t y = projection[cells[k * cell_bytes]];
            if (y < landscape_state.ybuffer[column]) {
                landscape_state.ybuffer[column] = y;
                frame[y * screen_width + column] = cells[k * cell_bytes + 1];
            }
        }
    }
}

void advance_drift()
{
    landscape_state.window_phase_row += 15;
    landscape_state.window_phase_col += 18;
    landscape_state.window_row = 64 + mul_sin(64, landscape_state.window_phase_row);
    landscape_state.window_col = 64 + mul_sin(64, landscape_state.window_phase_col);
}

}  // namespace landscape
