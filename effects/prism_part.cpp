// The prism part's state, its elapsed-frame step and its frame loop.
#include <cstring>

#include "core/frame_timer.h"
#include "core/palette.h"
#include "core/textures.h"
#include "effects/effects.h"
#include "effects/prism.h"
#include "show/platform.h"
#include "show/show_main.h"

namespace prism {

std::array<ScreenPoint, vertex_count> screen_points{};
std::array<FaceEdge, face_edge_rows> face_edges{};
std::uint16_t prism_angle = 0;
std::uint16_t prism_beta = 0;
std::uint16_t prism_gamma = 0;
std::int16_t prism_depth_offset = 0;
std::uint8_t floor_scroll = 0;
std::uint16_t floor_angle = 0;
std::uint32_t end_counter = 0;
bool part_done = false;

namespace {

constexpr std::uint16_t dac_data_port = 0x3C9;
constexpr std::uint32_t screen_bytes = 64000;

void set_mode_13h()
{
    RealModeRegisters regs;
    regs.ax = 0x0013;  // AH = 00h: set mode 13h
    real_mode_int(0x10, regs);
}

}  // namespace

void reset_prism_state()
{
    screen_points = {};
    face_edges = {};
    prism_angle = 0;
    prism_beta = 0;
    prism_gamma = 0;
    prism_depth_offset = 0;
    floor_scroll = 0;
    floor_angle = 0;
    end_counter = 0;
    part_done = false;
}

void advance_prism_part()
{
    const std::uint32_t elapsed = frame_ticks.exchange(0);
    for (std::uint32_t n = 0; n < elapsed; ++n) {
        prism_angle = static_cast<std::uint16_t>(prism_angle + 4);  // a turn per 128 frames
        prism_depth_offset = -20;
        if (frame_count.read() >= end_start_frame) {
            end_counter += 2;
            if (end_counter >= end_counter_limit) part_done = true;
        }
        floor_scroll = static_cast<std::uint8_t>(floor_scroll + 5);
    }
}

}  // namespace prism

void run_prism_part()
{
    using namespace prism;
    reset_prism_state();
    std::uint8_t* frame = high_alloc_or_exit(frame_buffer_size);
    std::memset(frame, 0, frame_buffer_size);
    wait_frame();
    // Black first, so that the mode set's default palette never shows.
    for (int i = 0; i < 768; ++i) out_port(dac_data_port, 0);
    set_mode_13h();
    set_palette(0, 256, palette_a);
    frame_ticks.store(0);
    frame_count.store(0);
    advance_prism_part();

    for (;;) {
        wait_frame();
        draw_floor(frame);
        draw_prism(frame);
        std::memcpy(video_memory, frame, screen_bytes);
        std::memset(frame, 0, screen_bytes);
        advance_prism_part();
        if (part_done || escape_pressed.read()) break;
    }
    std::memset(video_memory, 0, screen_bytes);
}
