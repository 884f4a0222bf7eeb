// The retrace-locked frame timer and the keyboard's Esc flag.
#pragma once

#include <cstdint>

#include "show/platform.h"

extern InterruptShared<std::uint32_t> frame_ticks;  // +1 per frame; taken by exchange with 0
extern InterruptShared<std::uint32_t> frame_count;  // +1 per frame; parts store 0 at their start
extern InterruptShared<std::uint8_t> escape_pressed;  // 1 once Esc was pressed or released
extern std::uint16_t timer_period;                  // PIT ticks loaded once per frame
constexpr std::uint16_t retrace_margin = 192;

// Back to the program's start: counters and Esc flag clear, no period, no saved vector.
void reset_frame_timer_state();
void calibrate_frame_timer();
void frame_timer_irq();
void install_frame_timer();
void remove_frame_timer();
void wait_frame();
void install_keyboard_handler();
void keyboard_irq();
