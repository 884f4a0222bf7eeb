// The tick-driven sequencer: rows and effects of the module, tick by tick.
#pragma once

#include <cstdint>

extern std::uint16_t ticks_per_row;
extern std::uint16_t ticks_left;
extern std::uint16_t next_position;
// Row at which the next pattern starts.
extern std::uint8_t break_row;
// Offset in pattern_data of the next row to read.
extern std::uint32_t row_pointer;

// Back to the program's start: the counters as they start and every channel fresh.
void reset_sequencer_state();
void build_frequency_table();
// The first tick of a row: reads the row's four cells and applies the row effects.
void process_row();
// Every other tick: the continuous effects.
void process_tick_effects();
