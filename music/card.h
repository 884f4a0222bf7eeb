// Finding the sound card through ULTRASND, starting and stopping it, and its interrupt.
#pragma once

#include <cstdint>

extern std::uint8_t card_present;
extern std::uint16_t card_base_port;
extern std::uint16_t card_irq;
extern std::uint8_t last_selected_register;

bool detect_sound_card();
void report_no_card();
void reset_card();
void start_music();
void stop_music();
void set_tick_rate(std::uint32_t ticks_per_second);
void music_interrupt();
