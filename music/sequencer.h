// The tick-driven sequencer: rows and effects of the module, tick by tick.
#pragma once

#include <array>
#include <cstdint>

#include "music/channels.h"

// The sequencer's counters and its four channels; start_music sets the counters again.
struct Sequencer {
    std::uint16_t ticks_per_row = 6;
    std::uint16_t ticks_left = 1;
    std::uint16_t next_position = 0;
    // Row at which the next pattern starts.
    std::uint8_t break_row = 0;
    // Offset in pattern_data of the next row to read.
    std::uint32_t row_pointer = 0;
    std::array<ChannelState, channels_played> channels{};
};

extern Sequencer sequencer;

void build_frequency_table();
// The first tick of a row: reads the row's four cells and applies the row effects.
void process_row();
// Every other tick: the continuous effects.
void process_tick_effects();
