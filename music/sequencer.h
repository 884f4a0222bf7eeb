// The tick-driven sequencer: rows and effects of the module, tick by tick.
#pragma once

#include <cstdint>

extern std::uint16_t ticks_per_row;
extern std::uint16_t ticks_left;
extern std::uint16_t next_position;

void build_frequency_table();
void process_row();
void process_tick_effects();
