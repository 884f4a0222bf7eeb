// One landscape frame: the window copied out of the map, then its 16384 samples drawn as
// dots, nearest row first, each only where it rises above what its column already shows.
#include <cstring>

#include "core/fixed_math.h"
#include "effects/landscape.h"

namespace landscape {

std::uint8_t* projection_table = nullptr;
std::uint8_t* height_map = nullptr;
std::uint8_t* view_window = nullptr;
std::array<std::uint8_t, 320> ybuffer{};
std::uint32_t window_phase_row = 0;
std::uint32_t window_phase_col = 0;
std::int32_t window_row = 0;
std::int32_t window_col = 0;

void reset_landscape_state()
{
    projection_table = nullptr;
    height_map = nullptr;
    view_window = nullptr;
    ybuffer = {};
    window_phase_row = 0;
    window_phase_col = 0;
    window_row = 0;
    window_col = 0;
}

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
    ybuffer.fill(horizon_start);
    for (int r = 0; r < window_size; ++r) {
        const std::int32_t step = column_step(r);
        std::int32_t x = 160 * 65536 - 64 * step;  // the row's middle on column 160
        const std::uint8_t* cells = window + r * window_row_bytes;
        const std::uint8_t* projection = table + r * 256;
        for (int k = 0; k < window_size; ++k, x += step) {
            const std::int32_t column = x >> 16;
            if (column < 0 || column >= screen_width) continue;
            const std::uint8_t y = projection[cells[k * cell_bytes]];
            if (y < ybuffer[column]) {
                ybuffer[column] = y;
                frame[y * screen_width + column] = cells[k * cell_bytes + 1];
            }
        }
    }
}

void advance_drift()
{
    window_phase_row += 15;
    window_phase_col += 18;
    window_row = 64 + mul_sin(64, window_phase_row);
    window_col = 64 + mul_sin(64, window_phase_col);
}

}  // namespace landscape
