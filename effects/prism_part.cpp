// The prism part's state, its elapsed-frame step and its frame loop.
#include <cstring>

#include "core/frame_timer.h"
#include "core/memory.h"
#include "core/palette.h"
#include "core/textures.h"
#include "core/video_mode.h"
#include "effects/effects.h"
#include "effects/prism.h"
#include "platform/platform.h"

namespace prism {

PrismState prism_state;

namespace {

constexpr std::uint16_t dac_data_port = 0x3C9;
constexpr std::uint32_t screen_bytes = 64000;

}  // namespace

void advance_prism_part()
{
    const std::uint32_t elapsed = frame_timer.frame_ticks.exchange(0);
    for (std::uint32_t n = 0; n < elapsed; ++n) {
        // A turn per 128 frames.
        prism_state.prism_angle = static_cast<std::uint16_t>(prism_state.prism_angle + 4);
        prism_state.prism_depth_offset = -20;
        if (frame_timer.frame_count.read() >= end_start_frame) {
            prism_state.end_counter += 2;
            if (prism_state.end_counter >= end_counter_limit) prism_state.part_done = true;
        }
        prism_state.floor_scroll = static_cast<std::uint8_t>(prism_state.floor_scroll + 5);
    }
}

}  // namespace prism

void run_prism_part()
{
    using namespace prism;
    prism_state = {};
    std::uint8_t* frame = high_alloc_or_exit(frame_buffer_size);
    std::memset(frame, 0, frame_buffer_size);
    wait_frame();
    // Black first, so that the mode set's default palette never shows.
    for (int i = 0; i < 768; ++i) out_port(dac_data_port, 0);
    set_video_mode(graphics_mode);
    set_palette(0, 256, textures.palette_a);
    frame_timer.frame_ticks.store(0);
    frame_timer.frame_count.store(0);
    advance_prism_part();

    for (;;) {
        wait_frame();
        // Each frame is made whole from the part's state and shown at the next retrace:
        // one nobody sees is left out.
        if (unseen_retraces() == 0) {
            draw_floor(frame);
            draw_prism(frame);
            std::memcpy(video_memory, frame, screen_bytes);
            // The next frame's floor covers the rows from floor_first_row on whole.
            std::memset(frame, 0, 320 * floor_first_row);
        }
        advance_prism_part();
        if (prism_state.part_done || keyboard.escape_pressed.read()) break;
    }
    std::memset(video_memory, 0, screen_bytes);
}
