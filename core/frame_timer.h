// The retrace-locked frame timer and the keyboard's Esc flag.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The frame timer: the counters its interrupt advances, the period it loads and the
// system's vector it took the line from.
struct FrameTimerState {
    InterruptShared<std::uint32_t> frame_ticks{0};  // +1 per frame; taken by exchange with 0
    InterruptShared<std::uint32_t> frame_count{0};  // +1 per frame; parts store 0 at their start
    std::uint16_t timer_period = 0;                 // PIT ticks loaded once per frame
    RealModeVector saved_timer_vector{};
};
extern FrameTimerState frame_timer;

// The keyboard handler's one flag.
struct KeyboardState {
    InterruptShared<std::uint8_t> escape_pressed{0};  // 1 once Esc was pressed or released
};
extern KeyboardState keyboard;

constexpr std::uint16_t retrace_margin = 192;

void calibrate_frame_timer();
void frame_timer_irq();
void install_frame_timer();
void remove_frame_timer();
void wait_frame();
void install_keyboard_handler();
void keyboard_irq();
