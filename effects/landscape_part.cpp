// The landscape part's set-up and frame loop. It neither sets the video mode nor clears
// the screen: the text page before it stays up, in the new palette, until the first copy.
#include <cstring>

#include "core/frame_timer.h"
#include "core/memory.h"
#include "core/palette.h"
#include "core/textures.h"
#include "effects/effects.h"
#include "effects/landscape.h"
#include "platform/platform.h"

void run_landscape_part()
{
    using namespace landscape;
    LandscapeState& s = landscape_state;
    s.projection_table = align_to_64k(any_alloc_or_exit(projection_block_bytes));
    build_projection_table(s.projection_table);
    s.height_map = any_alloc_or_exit(map_bytes);
    s.view_window = any_alloc_or_exit(window_bytes);
    build_height_map(s.height_map, textures.texture_a, textures.palette_a);
    std::uint8_t* frame = any_alloc_or_exit(frame_bytes);
    std::memset(frame, 0, frame_bytes);
    set_palette(0, 256, textures.palette_a);
    s.window_phase_row = 0;
    s.window_phase_col = 0;
    s.window_row = 0;
    s.window_col = 0;
    constexpr std::array<std::uint8_t, 3> black{};
    set_palette(0, 1, black.data());
    frame_timer.frame_count.store(0);

    for (;;) {
        wait_frame();
        // A frame drawn now is copied at the next step and seen at the retrace after that;
        // each is made whole from the drift alone, so one nobody sees is left out.
        const std::uint32_t unseen = unseen_retraces();
        if (unseen == 0) std::memcpy(video_memory, frame, frame_bytes);
        if (unseen <= 1) {
            std::memset(frame, 0, frame_bytes);
            copy_view_window(s.view_window, s.height_map, s.window_row, s.window_col);
            render_landscape(frame, s.view_window, s.projection_table);
        }
        advance_drift();
        if (frame_timer.frame_count.read() >= part_frames) break;
        if (keyboard.escape_pressed.read()) break;
    }
}
